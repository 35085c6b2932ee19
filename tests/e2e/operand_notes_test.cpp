// Operands as numbers or as the symbol file writes them, inline data and
// addresses never entered, on real ROMs and on small programs: what the
// trace decides, what one statement changes, and that /sym writes every
// statement back as it reads it.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {
constexpr const char* CBIOS = "/usr/share/cbios/cbios_main_msx1.rom";
constexpr const char* SE_BASIC = "/usr/share/spectrum-roms/opense.rom";

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The statement of the listing line at the address (its mnemonic and
// operands, behind the character column), or empty.
std::string statementAt(const std::vector<std::string>& lines, const std::string& address) {
  for (const std::string& line : lines) {
    if (line.rfind(address + ": ", 0) != 0) continue;
    const std::size_t tabs = line.find("\t\t");
    if (tabs != std::string::npos && line.size() > tabs + 2 && line[tabs + 2] != '\t') return line.substr(tabs + 2);
  }
  return std::string();
}

// Disassembles the ROM at 0000H with /t and the symbol file (none when
// empty); the listing's lines.
std::vector<std::string> tracedListing(const ScratchDir& dir, const std::string& symbols) {
  std::filesystem::remove(dir.path() / "symbol.h");
  if (!symbols.empty()) dir.write("symbol.h", symbols);
  const RunResult run = runTorvdis(dir.path(), {"r.bin", "/adr", "0", "0", "/t"});
  EXPECT_EQ(run.status, 0) << run.output;
  return linesOf(dir.read("r.lst"));
}

struct Constant {
  const char* address;
  const char* statement;
};

// Counts, sizes and table offsets that the code never uses as an address
// are numbers; a message the code prints through the pair keeps its label.
const Constant CBIOS_CONSTANTS[] = {
    {"0340", "LD\tBC,0800H"},     // a count of bytes to fill
    {"074F", "LD\tBC,0000H"},     // an index into a table
    {"05BA", "LD\tHL,0000H"},     // stored in a variable that no code reads through
    {"0846", "LD\tHL,DAT084F"},   // the text a routine prints
};

TEST(OperandNotes, CbiosConstantsAreNumbersUnlessUsedAsAddresses) {
  if (!std::filesystem::exists(CBIOS)) GTEST_SKIP() << CBIOS << " is not installed";
  ScratchDir dir;
  dir.write("r.bin", fileBytes(CBIOS));
  const std::vector<std::string> lines = tracedListing(dir, "");
  for (const Constant& c : CBIOS_CONSTANTS) EXPECT_EQ(statementAt(lines, c.address), c.statement) << c.address;
}

// One OPERAND statement changes its own line and no other: a number as a
// sum, and a label (that other lines name too) as a number.
TEST(OperandNotes, CbiosOperandStatementChangesExactlyThatLine) {
  if (!std::filesystem::exists(CBIOS)) GTEST_SKIP() << CBIOS << " is not installed";
  ScratchDir dir;
  dir.write("r.bin", fileBytes(CBIOS));
  const std::vector<std::string> plain = tracedListing(dir, "");
  struct Change {
    const char* symbols;
    const char* address;
    const char* statement;
  };
  for (const Change& change : {Change{"OPERAND 0340H,400H+400H\n", "0340", "LD\tBC,0400H+0400H"},
                               Change{"OPERAND 079AH,1BBFH\n", "079A", "LD\tHL,1BBFH"}}) {
    const std::vector<std::string> noted = tracedListing(dir, change.symbols);
    ASSERT_EQ(noted.size(), plain.size()) << change.symbols;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) differing += plain[i] != noted[i] ? 1 : 0;
    EXPECT_EQ(differing, 1u) << change.symbols;
    EXPECT_EQ(statementAt(noted, change.address), change.statement);
  }
}

// SE BASIC's error restart reads the error code behind each RST 08H and
// sets the stack anew: the trace sees that it never returns behind the
// byte, and declared so, no instruction is decoded from an error byte
// either.
TEST(OperandNotes, SeBasicErrorCodesAreData) {
  if (!std::filesystem::exists(SE_BASIC)) GTEST_SKIP() << SE_BASIC << " is not installed";
  ScratchDir dir;
  dir.write("r.bin", fileBytes(SE_BASIC));
  const auto errorBytes = [](const std::vector<std::string>& lines, std::size_t& decoded) {
    std::size_t restarts = 0;
    decoded = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i].find("\tRST\t08H") == std::string::npos) continue;
      ++restarts;
      decoded += lines[i + 1].find("\tDB\t") == std::string::npos ? 1 : 0;
    }
    return restarts;
  };
  std::size_t decoded = 0;
  EXPECT_GT(errorBytes(tracedListing(dir, ""), decoded), 20u);
  EXPECT_EQ(decoded, 0u);
  EXPECT_GT(errorBytes(tracedListing(dir, "INLINE 0008H,1\n"), decoded), 20u);
  EXPECT_EQ(decoded, 0u);
}

// A program with a message, an error restart with its code byte behind it
// and a vector nothing may enter, written to NAME.sym and read back: the
// statements come back unchanged, with and without /t.
//   0000 LD HL,MSG+1 / LD BC,0003H / RST 08H / DB 07H / CALL 000EH / HALT
//   000C DB 3EH,01H (LD A,1, which nothing may enter)
//   000E RET
//   000F MSG: "HELLO"
TEST(OperandNotes, EveryStatementReadsBackFromSymUnchanged) {
  ScratchDir dir;
  dir.write("p.bin", hexBytes("21 10 00 01 03 00 CF 07 CD 0E 00 76 3E 01 C9 48 45 4C 4C 4F"));
  const std::string symbols =
      "MSG SAS 000FH,0013H\n"
      "OPERAND 0000H,MSG+1\n"
      "INLINE 8,1\n"
      "NOENTRY 0CH\n";
  dir.write("symbol.h", symbols);
  for (const std::vector<std::string>& mode : {std::vector<std::string>{"/t"}, std::vector<std::string>{}}) {
    std::vector<std::string> args{"p.bin", "/adr", "0", "0", "/sym", "/nc"};
    args.insert(args.end(), mode.begin(), mode.end());
    dir.write("symbol.h", symbols);
    RunResult run = runTorvdis(dir.path(), args);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string first = dir.read("p.sym");
    for (const char* statement : {"\tOPERAND\t0000H,MSG+1\n", "\tINLINE\t0008H,1\n", "\tNOENTRY\t000CH\n"}) {
      EXPECT_NE(first.find(statement), std::string::npos) << statement << first;
    }
    const std::string source = dir.read("p.s");
    EXPECT_NE(source.find("LD\tHL,MSG+1"), std::string::npos) << source;
    dir.write("symbol.h", first);
    run = runTorvdis(dir.path(), args);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(dir.read("p.sym"), first);
    EXPECT_EQ(dir.read("p.s"), source);
  }
}

// A statement that does not fit its instruction is shown and changes nothing.
TEST(OperandNotes, StatementThatDoesNotFitIsShown) {
  ScratchDir dir;
  dir.write("p.bin", hexBytes("21 03 00 C9"));
  dir.write("symbol.h", "OPERAND 0000H,0011H\nOPERAND 0003H,5\n");
  const RunResult run = runTorvdis(dir.path(), {"p.bin", "/adr", "0", "0"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("WARNING: an OPERAND statement does not fit its instruction and changes nothing:\n"
                            "  0000H: the operand there is 0003H, the statement's 0011H\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("  0003H: no instruction with an address operand there\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(statementAt(linesOf(dir.read("p.lst")), "0000"), "LD\tHL,DAT0003");
}
}  // namespace
