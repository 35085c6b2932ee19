// OPERAND, INLINE and NOENTRY: read from the symbol file, written back in
// the same form.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "symbols/note_statements.h"
#include "symbols/status.h"
#include "symbols/symbol_file.h"

namespace fs = std::filesystem;

namespace {
// Runs each test in a fresh temporary directory, named with the process id and made the current
// path, so the reader finds symbol.h there; TearDown returns to the earlier path before removing
// the directory.
class NoteStatements : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("torvdis_notes_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  // Reads the text as symbol.h into fresh lists; the reader's result.
  int read(const std::string& text) {
    // Written in binary so that the file holds exactly the line ends of the text.
    std::ofstream("symbol.h", std::ios::binary) << text;
    // Every list, both note sets and the console are reset here, so each case in a loop starts
    // empty; without this, a label such as MSG from an earlier case would still be defined.
    state_.reset();
    labels_.clear();
    areas_.clear();
    operands_ = OperandNotes{};
    flow_ = FlowNotes{};
    console_.str("");
    SymbolReading reading{state_, labels_, areas_, filesRead_, console, comments_};
    // The note pointers are set after construction so that the reader fills this fixture's operand
    // and flow notes.
    reading.operandNotes = &operands_;
    reading.flowNotes = &flow_;
    return readSymbolFile(reading);
  }
  std::string written() const { return noteStatementsText(labels_, operands_, flow_); }

  fs::path previous_;
  fs::path dir_;
  SymbolReaderState state_;
  LabelTable labels_;
  DataAreaList areas_;
  std::vector<FileRead> filesRead_;
  std::ostringstream console_;
  Console console{console_};
  OperandNotes operands_;
  FlowNotes flow_;
  LineComments comments_;
};

struct Reads {
  const char* name;
  const char* text;      // the symbol file
  const char* written;   // what the notes write back
};

// Every form, as read and as written: numbers as addresses are written,
// small terms in decimal, keywords in any letter case.
const Reads READS[] = {
    {"OperandLabelPlusOne", "MSG EQU 8010H\nOPERAND 8003H,MSG+1\n", "\tOPERAND\t8003H,MSG+1\n"},
    {"OperandNumber", "operand 8003h,17\n", "\tOPERAND\t8003H,0011H\n"},
    {"OperandLabelAlone", "MSG EQU 0A010H\nOPERAND 8003H , MSG\n", "\tOPERAND\t8003H,MSG\n"},
    {"OperandSum", "MSG EQU 8010H\nOPERAND 8003H,MSG-2+10H\n", "\tOPERAND\t8003H,MSG-2+0010H\n"},
    {"InlineCount", "inline 8,1 ; the error code\n", "\tINLINE\t0008H,1\n"},
    {"InlineText", "INLINE 0008H,text\n", "\tINLINE\t0008H,TEXT\n"},
    {"InlineZeroAndBit7", "INLINE 9000H,ZERO\nINLINE 8000H,Bit7\n", "\tINLINE\t8000H,BIT7\n\tINLINE\t9000H,ZERO\n"},
    {"NoEntry", "NOENTRY 0A000H\nNOENTRY 38H\n", "\tNOENTRY\t0038H\n\tNOENTRY\t0A000H\n"},
    {"LaterStatementWins", "INLINE 8,1\nINLINE 8,2\n", "\tINLINE\t0008H,2\n"},
};

// A result of 1 is the reader's success. The expected texts show notes written in ascending
// address order, with a later statement at the same address replacing the earlier one.
TEST_F(NoteStatements, FormsReadAndWriteBack) {
  for (const Reads& c : READS) {
    EXPECT_EQ(read(c.text), 1) << c.name << "\n" << console_.str();
    EXPECT_EQ(written(), c.written) << c.name;
  }
}

// What is written reads back into the same notes, whose text is the same.
TEST_F(NoteStatements, WrittenTextReadsBackUnchanged) {
  ASSERT_EQ(read("MSG EQU 8010H\nOPERAND 8003H,MSG+1\nOPERAND 8006H,5\nINLINE 8,1\nINLINE 10H,TEXT\nNOENTRY 38H\n"), 1);
  const std::string first = written();
  // The written text holds no EQU, and read clears the labels, so MSG has to be defined again
  // ahead of it.
  ASSERT_EQ(read("MSG EQU 8010H\n" + first), 1) << console_.str();
  EXPECT_EQ(written(), first);
  // MSG+1 resolves to 8011H, the value asked for here, and the note read back from the written
  // text still has declared set.
  const OperandNote* note = operands_.applying(0x8003, 0x8011);
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->declared);
  EXPECT_EQ(operands_.applying(0x8003, 0x8010), nullptr);  // a note applies to its own value only
}

struct Fault {
  const char* name;
  const char* text;
  int code;
};

const Fault FAULTS[] = {
    {"OperandWithoutText", "OPERAND 8003H\n", STATUS_ILLEGAL_OPERAND},
    {"OperandWithThreeValues", "OPERAND 8003H,1,2\n", STATUS_ILLEGAL_OPERAND},
    {"OperandUndefinedLabel", "OPERAND 8003H,MSG+1\n", STATUS_UNDEFINED_LABEL},
    {"OperandProduct", "MSG EQU 10H\nOPERAND 8003H,MSG*2\n", STATUS_ILLEGAL_OPERAND},
    {"OperandSuffix", "MSG EQU 1010H\nOPERAND 8003H,MSG.H\n", STATUS_ILLEGAL_OPERAND},
    {"InlineWithoutKind", "INLINE 8\n", STATUS_ILLEGAL_OPERAND},
    {"InlineCountZero", "INLINE 8,0\n", STATUS_ILLEGAL_OPERAND},
    {"InlineCountTooLarge", "INLINE 8,256\n", STATUS_ILLEGAL_OPERAND},
    {"InlineUnknownWord", "INLINE 8,WORDS\n", STATUS_UNDEFINED_LABEL},
    {"NoEntryWithoutAddress", "NOENTRY\n", STATUS_ILLEGAL_OPERAND},
    {"NoEntryTwoValues", "NOENTRY 1,2\n", STATUS_ILLEGAL_OPERAND},
    {"LabelBeforeNoEntry", "X: NOENTRY 5\n", STATUS_OPERATION_TYPE_MISMATCH},
};

TEST_F(NoteStatements, FaultsStopTheReadingWithTheirCode) {
  for (const Fault& c : FAULTS) {
    // A fault stops the reading: its code is the result, the console shows it after ERROR CODE as
    // three zero-padded digits, and no note is left to write.
    EXPECT_EQ(read(c.text), c.code) << c.name;
    // 32 bytes hold the prefix, three digits, the space and the terminator.
    char error[32];
    std::snprintf(error, sizeof error, "ERROR CODE:%03d ", c.code);
    EXPECT_NE(console_.str().find(error), std::string::npos) << c.name << "\n" << console_.str();
    EXPECT_EQ(written(), "") << c.name;
  }
}
}  // namespace
