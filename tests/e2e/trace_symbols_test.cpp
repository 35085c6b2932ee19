// What a traced run writes into NAME.sym brings a later run without /t to the
// very same listing and source.
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {
// A main loop that prints a message through a subroutine and dispatches
// through a table of two handlers; between the routines lie bytes that would
// decode as instructions, a message and the table.
//   8000 LD HL,MSG / CALL PRINT / LD A,1 / CALL DISPATCH / JR 8000
//   800D DB 12H,34H,0C3H (never reached)
//   8010 PRINT: LD A,(HL) / OR A / RET Z / INC HL / JR PRINT
//   8016 MSG: "HELLO",0
//   801C DISPATCH: LD HL,TABLE / ADD A,A / LD E,A / LD D,0 / ADD HL,DE /
//        LD A,(HL) / INC HL / LD H,(HL) / LD L,A / JP (HL)
//   8029 TABLE: DW H0,H1
//   802D H0: XOR A / RET
//   802F H1: LD A,2 / RET
const std::string PROGRAM = hexBytes(
    "21 16 80 CD 10 80 3E 01 CD 1C 80 18 F3 "
    "12 34 C3 "
    "7E B7 C8 23 18 FA "
    "48 45 4C 4C 4F 00 "
    "21 29 80 87 5F 16 00 19 7E 23 66 6F E9 "
    "2D 80 2F 80 "
    "AF C9 "
    "3E 02 C9");

struct Outputs {
  std::string listing;
  std::string source;
};

// The listing and the source of two runs with the same extra arguments.
Outputs disassemble(const ScratchDir& dir, const std::vector<std::string>& extra) {
  Outputs out;
  for (const char* mode : {"", "/nc"}) {
    std::vector<std::string> args{"p.bin", "/adr", "8000H", "8000H"};
    if (*mode) args.push_back(mode);
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult run = runTorvdis(dir.path(), args);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("DISASSEMBLY COMPLETE\n"), std::string::npos) << run.output;
    (*mode ? out.source : out.listing) = dir.read(*mode ? "p.s" : "p.lst");
  }
  return out;
}

struct RoundTripCase {
  const char* name;
  std::string userSymbols;  // symbol.h of the traced run; empty: none
};

inline void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class SymbolRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(SymbolRoundTrip, SymFileReproducesTheTracedOutput) {
  ScratchDir dir;
  dir.write("p.bin", PROGRAM);
  if (!GetParam().userSymbols.empty()) dir.write("symbol.h", GetParam().userSymbols);
  const Outputs traced = disassemble(dir, {"/t", "/sym"});
  ASSERT_TRUE(dir.exists("p.sym"));
  const std::string symbols = dir.read("p.sym");
  // The trace found the message and the bytes nobody reaches.
  EXPECT_NE(traced.listing.find("DB\t\"HELLO\""), std::string::npos) << traced.listing;
  EXPECT_NE(traced.listing.find("DB\t012H,034H,0C3H"), std::string::npos) << traced.listing;

  for (const std::string& symbolH : {std::string("#INCLUDE(p.sym)\n"), symbols}) {
    SCOPED_TRACE(symbolH);
    dir.write("symbol.h", symbolH);
    const Outputs again = disassemble(dir, {});
    EXPECT_EQ(again.listing, traced.listing);
    EXPECT_EQ(again.source, traced.source);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Trace, SymbolRoundTrip,
    testing::Values(RoundTripCase{"NoSymbolFile", ""},
                    RoundTripCase{"UserLabelsAndAreas",
                                  "PRINT EQU 8010H ; prints a message\n"
                                  "SPARE: SA 800DH,800FH ; never used\n"
                                  "OUTSIDE EQU 0F000H\n"}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });
}  // namespace
