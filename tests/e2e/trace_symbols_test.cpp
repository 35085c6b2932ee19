// What a traced run writes into NAME.sym brings a later run without /t to the
// very same listing and source.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "listing_frame.h"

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

// A cartridge: the header names INIT 4010H and STATEMENT 4017H.
const std::string CARTRIDGE = hexBytes(
    "41 42 10 40 17 40 00 00 00 00 00 00 00 00 00 00 "
    "CD 14 40 C9 3E 01 C9 AF C9");

// What the trace of PROGRAM reports.
const std::string PROGRAM_TRACE = "TRACE: 37 code bytes, 13 data bytes, 1 entry points\n"
                                  "TRACE: entries found: 2 word table\n";

const std::vector<E2ECase> traceCases = {
    // Only traced instructions are decoded: the three bytes nobody reaches,
    // the message and the table are data; the table names the handlers it
    // leads to, and the areas keep their first labels.
    {.name = "TracedSourceAndSymbolFile",
     .inputs = {{"p.bin", PROGRAM}},
     .args = {"p.bin", "/adr", "8000H", "8000H", "/t", "/sym", "/nc"},
     .expectedStdout = passConsole("p.bin", 2, {.afterInput = PROGRAM_TRACE, .afterFinalPass = "Symbol File Created.\n"}),
     .expectedFiles = {{"p.s", sourceFile("p.bin", {.org = 0x8000, .start = true},
                                          "START:\t\n"
                                          "\tLD\tHL,DAT8016\n"
                                          "\tCALL\tMDL8010\n"
                                          "\tLD\tA,001H\n"
                                          "\tCALL\tMDL801C\n"
                                          "\tJR\tSTART\n"
                                          "\tDB\t012H,034H,0C3H\n"
                                          "MDL8010:\n"
                                          "\tLD\tA,(HL)\n"
                                          "\tOR\tA\n"
                                          "\tRET\tZ\n"
                                          "\tINC\tHL\n"
                                          "\tJR\tMDL8010\n"
                                          "DAT8016:\n"
                                          "\tDB\t\"HELLO\"\n"
                                          "\tDB\t000H\n"
                                          "MDL801C:\n"
                                          "\tLD\tHL,DAT8029\n"
                                          "\tADD\tA,A\n"
                                          "\tLD\tE,A\n"
                                          "\tLD\tD,000H\n"
                                          "\tADD\tHL,DE\n"
                                          "\tLD\tA,(HL)\n"
                                          "\tINC\tHL\n"
                                          "\tLD\tH,(HL)\n"
                                          "\tLD\tL,A\n"
                                          "\tJP\t(HL)\n"
                                          "DAT8029:\n"
                                          "\tDW\tLBL802D\t\t\t; entry: word table at 8029H\n"
                                          "\tDW\tLBL802F\t\t\t; entry: word table at 8029H\n"
                                          "LBL802D:\t\t\t\t; entry: word table at 8029H\n"
                                          "\tXOR\tA\n"
                                          "\tRET\t\n"
                                          "LBL802F:\t\t\t\t; entry: word table at 8029H\n"
                                          "\tLD\tA,002H\n"
                                          "\tRET\t\n")},
                       {"p.sym",
                        ";[TORV] Z80 DISASSEMBLER Rev 0.15 - SYMBOLS OF [p.bin]\n"
                        "START\tEQU\t8000H\n"
                        "\tSA\t800DH,800FH\n"
                        "MDL8010\tEQU\t8010H\n"
                        "DAT8016:\tSAS\t8016H,801AH\n"
                        "\tSA\t801BH\n"
                        "MDL801C\tEQU\t801CH\n"
                        "DAT8029:\tSAW\t8029H,802CH\n"
                        "LBL802D\tEQU\t802DH\t;entry: word table at 8029H\n"
                        "LBL802F\tEQU\t802FH\t;entry: word table at 8029H\n"}}},
    // A label of the symbol file is an entry point; an automatic data name
    // is not.
    {.name = "SymbolLabelsAreEntryPoints",
     .inputs = {{"e.bin", hexBytes("C9 3C C9 3C C9")}, {"symbol.h", "ROUTINE EQU 8001H ;called\nDAT8003 EQU 8003H\n"}},
     .args = {"e.bin", "/adr", "8000H", "8000H", "/t", "/nc"},
     .expectedStdout = passConsole("e.bin", 2,
                                   {.beforeInput = "Read Symbol file.\n",
                                    .afterInput = "TRACE: 3 code bytes, 2 data bytes, 2 entry points\n"}),
     .expectedFiles = {{"e.s", sourceFile("e.bin", {.org = 0x8000, .start = true},
                                          "START:\t\n"
                                          "\tRET\t\n"
                                          "ROUTINE:\t\t\t\t; called\n"
                                          "\tINC\tA\n"
                                          "\tRET\t\n"
                                          "DAT8003:\n"
                                          "\tDB\t03CH,0C9H\n")}}},
    // Where the trace goes on behind the text that a called routine reads
    // after its CALL is a found entry: the symbol file says which routine
    // read the text.
    //   8000 CALL 8008 / "HI",0 / RET / DB FF
    //   8008 EX (SP),HL / LD A,(HL) / INC HL / OR A / JR NZ,8009 / EX (SP),HL / RET
    {.name = "InlineDataEntryInSymbolFile",
     .inputs = {{"i.bin", hexBytes("CD 08 80 48 49 00 C9 FF E3 7E 23 B7 20 FB E3 C9")}},
     .args = {"i.bin", "/adr", "8000H", "8000H", "/t", "/sym", "/nc"},
     .expectedStdout = passConsole("i.bin", 2,
                                   {.afterInput = "TRACE: 12 code bytes, 4 data bytes, 1 entry points\n"
                                                  "TRACE: entries found: 1 inline data after CALL\n",
                                    .afterFinalPass = "Symbol File Created.\n"}),
     .expectedFiles = {{"i.sym",
                        ";[TORV] Z80 DISASSEMBLER Rev 0.15 - SYMBOLS OF [i.bin]\n"
                        "START\tEQU\t8000H\n"
                        "\tSA\t8003H,8005H\n"
                        "LBL8006\tEQU\t8006H\t;entry: inline data after CALL 8008H\n"
                        "\tSA\t8007H\n"
                        "MDL8008\tEQU\t8008H\n"
                        "LBL8009\tEQU\t8009H\n"
                        "\tINLINE\t8008H,TEXT\n"}}},
    // A cartridge header at the image start and no execute address: the
    // header is data ("AB", its four words, the reserved bytes), the trace
    // enters where its handler words point and not at its first byte, and
    // the handlers' labels say where they were found.
    //   4000 "AB" / DW 4010H (INIT), 4017H (STATEMENT), 0, 0 / DB 0 x6
    //   4010 CALL 4014 / RET / 4014 LD A,1 / RET / 4017 XOR A / RET
    {.name = "CartridgeHeaderEntries",
     .inputs = {{"c.bin", CARTRIDGE}},
     .args = {"c.bin", "/adr", "4000H", "/t", "/sym", "/nc"},
     .expectedStdout = passConsole("c.bin", 2,
                                   {.afterInput = "TRACE: 9 code bytes, 16 data bytes, 2 entry points\n"
                                                  "TRACE: entries found: 2 cartridge header\n",
                                    .afterFinalPass = "Symbol File Created.\n"}),
     .expectedFiles = {{"c.s", sourceFile("c.bin", {.org = 0x4000},
                                          "\tDB\t\"AB\"\n"
                                          "\tDW\tLBL4010\t\t\t; entry: cartridge header at 4000H\n"
                                          "\tDW\tLBL4017\t\t\t; entry: cartridge header at 4000H\n"
                                          "\tDW\t00000H\n"
                                          "\tDW\t00000H\n"
                                          "\tDB\t000H,000H,000H,000H\n"
                                          "\tDB\t000H,000H\n"
                                          "LBL4010:\t\t\t\t; entry: cartridge header at 4000H\n"
                                          "\tCALL\tMDL4014\n"
                                          "\tRET\t\n"
                                          "MDL4014:\n"
                                          "\tLD\tA,001H\n"
                                          "\tRET\t\n"
                                          "LBL4017:\t\t\t\t; entry: cartridge header at 4000H\n"
                                          "\tXOR\tA\n"
                                          "\tRET\t\n")},
                       {"c.sym",
                        ";[TORV] Z80 DISASSEMBLER Rev 0.15 - SYMBOLS OF [c.bin]\n"
                        "\tSAS\t4000H,4001H\n"
                        "\tSAW\t4002H,4009H\n"
                        "\tSA\t400AH,400FH\n"
                        "LBL4010\tEQU\t4010H\t;entry: cartridge header at 4000H\n"
                        "MDL4014\tEQU\t4014H\n"
                        "LBL4017\tEQU\t4017H\t;entry: cartridge header at 4000H\n"}}},
    // A header whose words are all 0000H names no handler: it is data, and
    // the trace does not enter at its first byte for want of one; the
    // routines behind it, reached from nowhere, are left to the code model.
    //   4000 "AB" / DW 0, 0, 0, 0 / DB 0 x6 / 4010 CALL 4014 / RET ...
    {.name = "CartridgeHeaderWithoutHandlers",
     .inputs = {{"e.bin", hexBytes("41 42 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                   "CD 14 40 C9 3E 01 C9 AF C9")}},
     .args = {"e.bin", "/adr", "4000H", "/t", "/sym", "/nc"},
     .expectedStdout = passConsole("e.bin", 2,
                                   {.afterInput = "TRACE: 7 code bytes, 18 data bytes, 0 entry points\n"
                                                  "TRACE: entries found: 2 code model\n",
                                    .afterFinalPass = "Symbol File Created.\n"}),
     .expectedFiles = {{"e.sym",
                        ";[TORV] Z80 DISASSEMBLER Rev 0.15 - SYMBOLS OF [e.bin]\n"
                        "\tSAS\t4000H,4001H\n"
                        "\tSAW\t4002H,4009H\n"
                        "\tSA\t400AH,400FH\n"
                        "LBL4010\tEQU\t4010H\t;entry: unreached, read as code by the code model up to 4013H\n"
                        "MDL4014\tEQU\t4014H\t;entry: unreached, read as code by the code model up to 4016H\n"
                        "\tSA\t4017H,4018H\n"}}},
    // With an execute address the header is data all the same and its
    // handlers are entries beside it.
    {.name = "CartridgeHeaderBesideExecuteAddress",
     .inputs = {{"c.bin", CARTRIDGE}},
     .args = {"c.bin", "/adr", "4000H", "4014H", "/t", "/nc"},
     .expectedStdout = passConsole("c.bin", 2,
                                   {.afterInput = "TRACE: 9 code bytes, 16 data bytes, 3 entry points\n"
                                                  "TRACE: entries found: 2 cartridge header\n"})},
    // "AB" whose word points outside the image is no header: the trace
    // enters at the first byte as before.
    {.name = "NoCartridgeHeaderWithoutItsWords",
     .inputs = {{"n.bin", hexBytes("41 42 00 90 00 00 00 00 00 00 00 00 00 00 00 00 C9")}},
     .args = {"n.bin", "/adr", "4000H", "/t", "/nc"},
     .expectedStdout = passConsole("n.bin", 2, {.afterInput = "TRACE: 17 code bytes, 0 data bytes, 1 entry points\n"})},
    // A conversion makes no passes: /t and /sym change nothing.
    {.name = "ConversionIgnoresTraceAndSymbols",
     .inputs = {{"p.bin", hexBytes("00 C9")}},
     .args = {"p.bin", "/adr", "8000H", "/t", "/sym", "/hex"},
     .expectedStdout = BANNER + "Input : p.bin \n" "INTEL HEX format File Created.\n",
     .expectedFiles = {{"p.ihx", ":0280000000C9B5\n:00000001FF\n"}},
     .absentFiles = {"p.sym"}},
    // The symbol file's name is no file: refused before any work.
    {.name = "SymbolFileCannotBeCreated",
     .inputs = {{"p.bin", PROGRAM}, {"p.sym/keep", ""}},
     .args = {"p.bin", "/adr", "8000H", "8000H", "/t", "/sym"},
     .expectedStdout = BANNER + "File Create Error.\n" "  p.sym: Is a directory\n",
     .exitStatus = 1,
     .absentFiles = {"p.lst"}},
    // An input named NAME.sym is never overwritten by its own symbol file.
    {.name = "SymbolFileWouldBeTheInput",
     .inputs = {{"p.sym", PROGRAM}},
     .args = {"p.sym", "/adr", "8000H", "8000H", "/t", "/sym"},
     .expectedStdout = BANNER + "Invalid Source File Name.\n"
                                "  p.sym: the output would be the input file\n",
     .expectedFiles = {{"p.sym", PROGRAM}},
     .exitStatus = 1,
     .absentFiles = {"p.lst"}},
    // Every write to the symbol file fails.
    {.name = "SymbolFileWriteFails",
     .inputs = {{"p.bin", PROGRAM}},
     .args = {"p.bin", "/adr", "8000H", "8000H", "/t", "/sym"},
     .expectedStdout = BANNER + "Input : p.bin \n" + PROGRAM_TRACE + " PASS 1 END \n PASS 2 END\n"
                                "File Write Error.\n" "  p.sym: No space left on device\n",
     .exitStatus = 1,
     .links = {{"p.sym", "/dev/full"}}},
};
INSTANTIATE_E2E(Trace, traceCases);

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

// The listing up to its map list, and the map list's entries in address
// order: a symbol file lists its labels by address, so the map list of a run
// that reads one lists them in that order.
struct ListingParts {
  std::string body;
  std::vector<std::string> mapEntries;
};

ListingParts partsOf(const std::string& listing) {
  const std::size_t map = listing.find("MAP LIST OF [");
  ListingParts parts{listing.substr(0, map), {}};
  if (map == std::string::npos) return parts;
  static const std::regex ENTRY(" (\\S+) +:   ([0-9A-F]{5})h");
  const std::string list = listing.substr(map);
  for (std::sregex_iterator it(list.begin(), list.end(), ENTRY), end; it != end; ++it)
    parts.mapEntries.push_back((*it)[2].str() + " " + (*it)[1].str());
  std::stable_sort(parts.mapEntries.begin(), parts.mapEntries.end());
  return parts;
}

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
  const ListingParts tracedParts = partsOf(traced.listing);
  ASSERT_FALSE(tracedParts.mapEntries.empty()) << traced.listing;

  for (const std::string& symbolH : {std::string("#INCLUDE(p.sym)\n"), symbols}) {
    SCOPED_TRACE(symbolH);
    dir.write("symbol.h", symbolH);
    const Outputs again = disassemble(dir, {});
    const ListingParts againParts = partsOf(again.listing);
    EXPECT_EQ(againParts.body, tracedParts.body);
    EXPECT_EQ(againParts.mapEntries, tracedParts.mapEntries);
    EXPECT_EQ(again.source, traced.source);
  }
}

// A run that starts from its own symbol file and learns nothing new writes
// the same symbol file and the same listing: the files of two runs differ
// only where the runs know different things.
TEST_P(SymbolRoundTrip, SymFileOfARunFromItIsTheSame) {
  ScratchDir dir;
  dir.write("p.bin", PROGRAM);
  if (!GetParam().userSymbols.empty()) dir.write("symbol.h", GetParam().userSymbols);
  disassemble(dir, {"/t", "/sym"});
  const std::string first = dir.read("p.sym");
  dir.write("symbol.h", first);
  const Outputs second = disassemble(dir, {"/t", "/sym"});
  const std::string secondSymbols = dir.read("p.sym");
  EXPECT_EQ(secondSymbols, first);
  dir.write("symbol.h", secondSymbols);
  const Outputs third = disassemble(dir, {"/t", "/sym"});
  EXPECT_EQ(dir.read("p.sym"), first);
  EXPECT_EQ(third.listing, second.listing);
  EXPECT_EQ(third.source, second.source);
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
