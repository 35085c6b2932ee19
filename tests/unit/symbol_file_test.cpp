/*
 * These tests cover the symbol-file reader. tokenizeLine splits a line into a label, four
 * operands, a comment and a status code, and directiveCode maps conditional directives to codes.
 * readSymbolFile is run on real files in a scratch directory, where it fills the label table, the
 * data areas and the line comments and reports progress and faults on the console. The fixture
 * makes that directory the current one, because the reader finds symbol.h and the files it
 * includes by relative name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/text_format.h"
#include "labels/label_table.h"
#include "symbols/status.h"
#include "symbols/symbol_file.h"

namespace fs = std::filesystem;

namespace {
// These cases show that a label exists only when a name ends in ':', and that otherwise the first
// word is operand1. Blanks after the first word vanish, so "EQU 4000H" becomes one operand,
// "EQU4000H". Commas split the operands and an empty field is skipped. The ';' is dropped from the
// comment.
TEST(SymbolFile, TokenizeLine) {
  const struct {
    const char* text;
    int result;
    const char* label;
    const char* op1;
    const char* op2;
    const char* op3;
    const char* op4;
    const char* comment;
  } cases[] = {
      {"ENTRY EQU 4000H ; main entry", 0, "", "ENTRY", "EQU4000H", "", "", " main entry"},
      {"ENTRY:\tEQU 4000H", 0, "ENTRY", "EQU", "4000H", "", "", ""},
      {"  BUF SAB 8000H , 80FFH,,16", 0, "", "BUF", "SAB8000H", "80FFH", "16", ""},
      {"#IF(A+1)", 0, "", "#IF", "(A+1)", "", "", ""},
      {"#INCLUDE (sub.h)", 0, "", "#INCLUDE", "(sub.h)", "", "", ""},
      {"X SA (1,2)", 0, "", "X", "SA(1", "2)", "", ""},
      {"A B C,D,E ;kept", 0, "", "A", "BC", "D", "E", "kept"},  // later blanks vanish
      {"A B,C,D,E,F:)", 0, "", "A", "B", "C", "D", ""},    // a fifth slot ends the line
      {"A::", STATUS_LABEL_ALREADY_DEFINED, "A", "", "", "", "", ""},
      {"X EQU 1:", STATUS_ILLEGAL_OPERAND, "", "X", "EQU1", "", "", ""},
      {"X EQU 1)", STATUS_ILLEGAL_BRACKET, "", "X", "EQU1)", "", "", ""},
      {"ABCDEFGHIJKLMNOPQ:", STATUS_LABEL_TOO_LONG, "", "ABCDEFGHIJKLMNOPQ", "", "", "", ""},
      {"X EQU 12345678901234567890123456789", STATUS_OPERAND_TOO_LONG, "", "X",
       "EQU12345678901234567890123456789", "", "", ""},
      // Runs of plain characters between the characters taken apart.
      {"L1:SAW\t8000H+2*(N-1),8010H ,2;w", 0, "L1", "SAW", "8000H+2*(N-1)", "8010H", "2", "w"},
      {"X EQU 1+(23456789012345678901234567890)", STATUS_OPERAND_TOO_LONG, "", "X",
       "EQU1+(23456789012345678901234567", "", "", ""},
  };
  for (const auto& c : cases) {
    SymbolLine line;
    EXPECT_EQ(tokenizeLine(c.text, line), c.result) << c.text;
    EXPECT_EQ(line.label, c.label) << c.text;
    EXPECT_EQ(line.operand1, c.op1) << c.text;
    EXPECT_EQ(line.operand2, c.op2) << c.text;
    EXPECT_EQ(line.operand3, c.op3) << c.text;
    EXPECT_EQ(line.operand4, c.op4) << c.text;
    EXPECT_EQ(line.comment, c.comment) << c.text;
  }
}

TEST(SymbolFile, CommentIsCutTo79) {
  SymbolLine line;
  EXPECT_EQ(tokenizeLine("X EQU 1;" + std::string(100, 'c'), line), 0);
  // Of the 100 comment characters, only the first 79 are kept.
  EXPECT_EQ(line.comment, std::string(79, 'c'));
}

TEST(SymbolFile, DirectiveCode) {
  EXPECT_EQ(directiveCode("#IF"), 0);
  EXPECT_EQ(directiveCode("#ELSE"), 1);
  EXPECT_EQ(directiveCode("#ENDIF"), 2);
  EXPECT_EQ(directiveCode("#IFDEF"), STATUS_OPERATION_TYPE_MISMATCH);
  // The match is case-sensitive, so the lower-case form is not a directive.
  EXPECT_EQ(directiveCode("#if"), STATUS_OPERATION_TYPE_MISMATCH);  // callers pass upper case
}

// Runs the reader in a scratch directory holding the given files.
class SymbolFileRead : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    // The directory is named by process id; TearDown restores the old current directory before
    // removing this one.
    dir_ = fs::temp_directory_path() / ("torvdis_symbols_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::uint32_t value(const std::string& name) {
    const Label* label = labelNamed(labels_, name);
    EXPECT_NE(label, nullptr) << name;
    // A missing label has already failed the EXPECT_NE above; returning a value no test expects
    // avoids dereferencing null.
    return label ? label->address : 0xDEAD;
  }
  // This counts the entries in /proc/self/fd. Comparing the count before and after a read shows
  // whether any file was left open, because the iterator's own descriptor is counted both times.
  static std::size_t openFiles() {
    std::size_t n = 0;
    for (auto& entry : fs::directory_iterator("/proc/self/fd")) {
      (void)entry;
      ++n;
    }
    return n;
  }

  fs::path previous_;
  fs::path dir_;
  SymbolReaderState state_;
  LabelTable labels_;
  DataAreaList areas_;
  std::vector<FileRead> filesRead_;
  std::ostringstream console_;
  Console console{console_};
  LineComments comments_;
  // reading_ holds references to the members above, so it must stay declared after them, since
  // members are built in declaration order.
  SymbolReading reading_{state_, labels_, areas_, filesRead_, console, comments_};
};

TEST_F(SymbolFileRead, ConditionalSectionsChooseTheDefinitions) {
  write("symbol.h",
        "#IF 0\nX EQU 1\n#ELSE\nX EQU 2\n#ENDIF\n"
        "#IF 0\n#IF 1\nA EQU 1\n#ELSE\nB EQU 1\n#ENDIF\n#ELSE\nC EQU 3\n#ELSE\nD EQU 4\n#ELSE\nE EQU 5\n#ENDIF\n"
        "#IF X=2\n#IF X=3\nF EQU 6\n#ENDIF\nG EQU 7\n#ENDIF\n");
  // Trace: the first #IF 0 takes X=2 from its #ELSE. Under the second #IF 0, the nested #IF 1 is
  // skipped whole, so neither A nor B is defined. Each later #ELSE flips the section, so C is
  // taken, D is skipped and E is taken. X=2 holds but X=3 does not, so F is skipped and G is
  // taken. A result of 1 means success.
  EXPECT_EQ(readSymbolFile(reading_), 1);
  EXPECT_EQ(console_.str(), "Read Symbol file.\n");
  EXPECT_EQ(value("X"), 2u);
  EXPECT_EQ(value("C"), 3u);
  EXPECT_EQ(value("E"), 5u);
  EXPECT_EQ(value("G"), 7u);
  for (const char* name : {"A", "B", "D", "F"}) EXPECT_EQ(labelNamed(labels_, name), nullptr) << name;
  EXPECT_EQ(state_.conditionDepth, 0u);
}

TEST_F(SymbolFileRead, StatementsFillLabelsAndAreas) {
  write("symbol.h",
        "ENTRY EQU 4000H ; main entry\n"
        "BUF SAB 8000H,80FFH,16\n"
        "SAW 9000H\n"
        "TXT: sas 9100H,910FH ; text\n"
        // W right behind SA is taken as the kind letter, so the start is the
        // undefined label IDE.
        "SAWTOOTH SA WIDE\n");
  // The last line fails, yet every definition before it stays in the tables.
  EXPECT_EQ(readSymbolFile(reading_), STATUS_UNDEFINED_LABEL);
  EXPECT_EQ(value("ENTRY"), 0x4000u);
  EXPECT_EQ(labels_.entries[0].comment, " main entry");
  EXPECT_EQ(value("BUF"), 0x8000u);
  EXPECT_EQ(value("TXT"), 0x9100u);
  EXPECT_EQ(labels_.entries[2].comment, " text");
  ASSERT_EQ(areas_.entries.size(), 3u);
  const DataArea& bits = areas_.entries[0];
  EXPECT_EQ(bits.kind, AREA_BITS);
  // 80FFH-8000H+1 gives 0x100, so the end address is inclusive; SAW without an end gives one word
  // of 2 bytes.
  EXPECT_EQ(bits.length, 0x100u);
  EXPECT_EQ(bits.elementSize, 16u);
  const DataArea& words = areas_.entries[1];
  EXPECT_EQ(words.kind, AREA_WORDS);
  EXPECT_EQ(words.start, 0x9000u);
  EXPECT_EQ(words.length, 2u);
  EXPECT_EQ(areas_.entries[2].kind, AREA_STRING);
  EXPECT_EQ(areas_.entries[2].length, 0x10u);
  // "SAW 9000H" names no label, so only ENTRY, BUF and TXT count, and TXT is entries[2].
  // Lower-case "sas" is read as SAS.
  EXPECT_EQ(labels_.labelCount, 3u);
}

TEST_F(SymbolFileRead, CommentStatementsCommentAnyAddress) {
  write("symbol.h",
        "MSG EQU 8010H\n"
        "comment 8003H ; count down\n"
        "BLOCK MSG ; The message.\n"
        "BLOCK MSG ;\n"
        "Block MSG+0 ; Ends at 0.\n"
        "COMMENT MSG+5 ;end\n"
        "COMMENT 8003H ; again\n"
        "FILL SAF 8020H,802FH\n");
  EXPECT_EQ(readSymbolFile(reading_), 1) << console_.str();
  // End-of-line comments for one address are joined with ';'. Block comments collect in order per
  // address, even empty ones, and "Block MSG+0" lands on MSG's own address.
  EXPECT_EQ(comments_.endOfLine, (std::map<std::uint32_t, std::string>{{0x8003, " count down; again"}, {0x8015, "end"}}));
  EXPECT_EQ(comments_.blocks,
            (std::map<std::uint32_t, std::vector<std::string>>{{0x8010, {" The message.", "", " Ends at 0."}}}));
  ASSERT_EQ(areas_.entries.size(), 1u);
  EXPECT_EQ(areas_.entries[0].kind, AREA_FILL);
  EXPECT_EQ(areas_.entries[0].length, 16u);
}

TEST_F(SymbolFileRead, CommentStatementsReportTheirFaults) {
  const struct {
    const char* line;
    int code;
  } cases[] = {
      {"COMMENT ; no address", STATUS_ILLEGAL_OPERAND},
      {"BLOCK 8000H,8001H ; two", STATUS_ILLEGAL_OPERAND},
      {"COMMENT NOWHERE ; undefined", STATUS_UNDEFINED_LABEL},
      {"HERE: BLOCK 8000H ; a label", STATUS_OPERATION_TYPE_MISMATCH},
      {"COMMENT 8000H+ ; a bad value", STATUS_LABEL_TYPE_MISMATCH},
  };
  for (const auto& c : cases) {
    write("symbol.h", std::string(c.line) + "\n");
    console_.str("");
    comments_.clear();
    EXPECT_EQ(readSymbolFile(reading_), c.code) << c.line;
    // A fault prints its code as three digits, then the line after a blank, then the file and its
    // line; nothing is stored in comments_.
    EXPECT_NE(console_.str().find(format("ERROR CODE:%03d", c.code)), std::string::npos) << console_.str();
    EXPECT_NE(console_.str().find(std::string(" ") + c.line + "\n  symbol.h line 1\n"), std::string::npos)
        << console_.str();
    EXPECT_TRUE(comments_.empty()) << c.line;
  }
}

TEST_F(SymbolFileRead, IncludeCycleClosesEveryFile) {
  write("symbol.h", "A EQU 1\n#INCLUDE(loop.h)\n");
  write("loop.h", "#INCLUDE(loop.h)\n");
  const std::size_t before = openFiles();
  // loop.h includes itself until the nesting limit. The error must still close every file, empty
  // the include stack and clear symbolFile.
  EXPECT_EQ(readSymbolFile(reading_), STATUS_INCLUDE_TOO_DEEP);
  EXPECT_EQ(openFiles(), before);
  EXPECT_TRUE(state_.includeStack.empty());
  EXPECT_EQ(state_.symbolFile, nullptr);
  EXPECT_EQ(value("A"), 1u);  // what was defined before the error stays
  const std::string tail = "Could Not Nest Include.\nERROR CODE:018 Could Not Nest Include\n #INCLUDE(loop.h)\n  loop.h line 1\n";
  const std::string text = console_.str();
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(SymbolFileRead, IncludedFileEndsAndReadingGoesOn) {
  write("symbol.h", "#INCLUDE(a.h)\nC EQU A+B\n");
  write("a.h", "A EQU 1\n#INCLUDE(b.h)\n");
  write("b.h", "B EQU 2\nNOT READ EQU 5");
  // Includes nest two deep and reading returns to symbol.h, where A and B are both defined, so
  // C=1+2=3 and the depth is back to 0.
  EXPECT_EQ(readSymbolFile(reading_), 1);
  // The last line, read although it has no line end, is no statement.
  EXPECT_EQ(console_.str(), "Read Symbol file.\n#INCLUDE(a.h)\n#INCLUDE(b.h)\n"
                            "WARNING: 1 line is no statement and was ignored:\n NOT READ EQU 5\n  b.h line 2\n");
  EXPECT_EQ(value("C"), 3u);
  EXPECT_EQ(state_.includeDepth, 0u);
}
}  // namespace
