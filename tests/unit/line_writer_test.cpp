// Layout of listing and source lines, from hand-filled line records.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "front/run.h"
#include "labels/label_table.h"
#include "listing/final_pass.h"
#include "listing/line_writer.h"
#include "listing/source_sink.h"
#include "output_run_fixture.h"

namespace {
// The worked lines of the layouts, filled by hand.
class LineWriterTest : public OutputRunTest {
 protected:
  // Hands run_.line to the text sink of the run's layout as an instruction,
  // with its label line in front when it has a label.
  void writeLine() {
    // nullptr stands where the reference tests pass a CrossReference.
    SourceSink sink(run_.outputFile, textLayoutOf(run_), nullptr);
    // false here, where the reference tests pass true and get a reference line after the label;
    // the layouts here expect none.
    LineEmitter emitter(sink, run_.labels, false);
    emitter.emit(LINE_INSTRUCTION, DATA_NONE, run_.line);
    // end comes before written() is read; the reference test shows the text completed only at this
    // point.
    sink.end();
    // Only source layouts record labels, and only those the sink reports it wrote.
    if (run_.options.sourceMode != 0 && sink.wroteLabel(run_.line.label)) sourceLabels_.insert(run_.line.label);
  }
  // Labels a source layout wrote as line labels.
  std::set<std::string> sourceLabels_;

  // Writes the line at 8000H: 3E 41, LD A,041H, label START, comment A=41h.
  void fillLoadLine() {
    LineRecord& line = run_.line;
    line.clear();
    line.address = 0x8000;
    line.length = 2;
    // Only the first length bytes appear, so the code column shows 3E41.
    line.code = {0x3E, 0x41, 0, 0};
    line.label = "START";
    // The mnemonic carries its tab and A, so in the blank layout it is padded to 8 columns as five
    // characters, giving three blanks before 041H.
    line.mnemonic = "LD\tA,";
    line.operand1 = "041H";
    line.comment = "A=41h";
  }

  void fillNop() {
    LineRecord& line = run_.line;
    line.clear();
    line.address = 0x8002;
    line.length = 1;
    line.mnemonic = "NOP";
    line.comment = "NO OPERATION";
  }
};

struct LayoutCase {
  const char* name;
  std::uint32_t sourceMode;
  std::uint32_t useTabs;
  const char* expected;
};

// The blank layouts indent statements by 10 and pad the statement to 30 before the semicolon: LD,
// tab, A and comma padded to 8, plus 041H, make 12, so 18 blanks follow. Address comments move
// address, code and characters behind the semicolon, with the line's comment after a colon.
TEST_F(LineWriterTest, LoadLineInEveryLayout) {
  const LayoutCase cases[] = {
      {"listing, tabs", 0, 1,
       "8000: \t\t\tSTART:\t\n"
       "8000: 3E41\t\">A\"\t\tLD\tA,041H\t\t\t; A=41h\n"},
      {"listing, blanks", 0, 0,
       "8000:               START:    \n"
       "8000: 3E41      \">A    \"\t          LD\tA,   041H                  ; A=41h\n"},
      {"source, tabs", 1, 1,
       "START:\t\n"
       "\tLD\tA,041H\t\t\t; A=41h\n"},
      {"source, blanks", 1, 0,
       "START:    \n"
       "          LD\tA,   041H                  ; A=41h\n"},
      {"address comments, tabs", 2, 1,
       "START:\t\t\t\t\t;8000: \n"
       "\tLD\tA,041H\t\t\t;8000: 3E41\t\">A\"\t: A=41h\n"},
  };
  for (const LayoutCase& c : cases) {
    run_.options.sourceMode = c.sourceMode;
    run_.options.useTabs = c.useTabs;
    fillLoadLine();
    writeLine();
  }
  std::string expected;
  for (const LayoutCase& c : cases) expected += c.expected;
  EXPECT_EQ(written(), expected);
}

// With tabs, NOP's own tab ends at column 8 and three more reach 32; with blanks, NOP is padded to
// 8 and 22 more blanks reach 30, the 27 below.
TEST_F(LineWriterTest, NopGetsItsOwnTabAndAFullGap) {
  fillNop();
  writeLine();
  run_.options.useTabs = false;
  writeLine();
  EXPECT_EQ(written(), "8002: 00\t\" \"\t\tNOP\t\t\t\t; NO OPERATION\n"
                       "8002: 00        \"       \"\t          NOP" +
                           std::string(27, ' ') + "; NO OPERATION\n");
}

TEST_F(LineWriterTest, CommentGapShrinksWithTheStatementAndVanishesAt32) {
  // Operand lengths chosen so that the column count crosses 8, 16, 24, 31 and 32.
  const struct {
    std::string operand;
    const char* gapWithTabs;
    std::size_t blanks;
  } cases[] = {
      {"1234567", "\t\t\t", 15},                    // w = 15
      {"12345678", "\t\t", 14},                     // w = 16
      {std::string(23, 'x'), "\t", 0},              // w = 31
      {std::string(24, 'x'), "", 0},                // w = 32
  };
  std::string expected;
  for (const auto& c : cases) {
    for (std::uint32_t tabs : {1u, 0u}) {
      run_.options.sourceMode = 1;
      run_.options.useTabs = tabs;
      run_.line.clear();
      run_.line.mnemonic = "JP";
      run_.line.operand1 = c.operand;
      run_.line.comment = "c";
      writeLine();
      if (tabs) {
        // With tabs the gap runs to column 32: from 15 three tabs, from 16 two, from 31 one, at 32
        // none.
        expected += "\tJP\t" + c.operand + c.gapWithTabs + "; c\n";
      } else {
        // w counts the padded mnemonic's 8 columns plus the operand: 1234567 gives 15, so 15
        // blanks; from 31 on no blank is left.
        std::size_t w = 8 + c.operand.size();
        expected += std::string(10, ' ') + "JP      " + c.operand + std::string(w <= 30 ? 30 - w : 0, ' ') + "; c\n";
      }
    }
  }
  EXPECT_EQ(written(), expected);
}

TEST_F(LineWriterTest, LineWithoutMnemonicOrLength) {
  // A prefix byte without an instruction, then an INCBIN line (no bytes).
  run_.line.clear();
  run_.line.address = 0x8000;
  run_.line.length = 1;
  run_.line.code = {0xED, 0, 0, 0};
  writeLine();
  run_.line.clear();
  run_.line.address = 0x8001;
  run_.line.mnemonic = "INCBIN";
  run_.line.operand1 = "(Img8001.bmp)";
  writeLine();
  run_.options.useTabs = false;
  writeLine();
  // The prefix byte fills the code and character columns but leaves the statement empty; INCBIN
  // without bytes leaves both columns empty, 14 blanks in the blank layout, and with no comment no
  // gap follows the operand.
  EXPECT_EQ(written(), "8000: ED\t\" \"\t\t\t\n"
                       "8001: \t\t\t\tINCBIN\t(Img8001.bmp)\n"
                       "8001: " + std::string(14, ' ') + std::string(10, ' ') + "INCBIN  (Img8001.bmp)\n");
}

TEST_F(LineWriterTest, LongLabelsGetNoTabOrPadding) {
  run_.options.sourceMode = 1;
  for (const char* label : {"LBL8000", "ABCDEF", "A_VERY_LONG_NAME"}) {
    for (std::uint32_t tabs : {1u, 0u}) {
      run_.options.useTabs = tabs;
      run_.line.clear();
      run_.line.label = label;
      run_.line.mnemonic = "NOP";
      writeLine();
    }
  }
  // In the tab layout LBL8000 with its colon already fills 8 columns and gets no tab while ABCDEF
  // gets one; in the blank layout labels pad to 10 unless longer, so A_VERY_LONG_NAME stands
  // alone.
  EXPECT_EQ(written(),
            "LBL8000:\n\tNOP\t\n"
            "LBL8000:  \n          NOP     \n"
            "ABCDEF:\t\n\tNOP\t\n"
            "ABCDEF:   \n          NOP     \n"
            "A_VERY_LONG_NAME:\n\tNOP\t\n"
            "A_VERY_LONG_NAME:\n          NOP     \n");
}

TEST_F(LineWriterTest, LabelCommentFollowsTheLabel) {
  LineRecord symbol;
  symbol.label = "PRINT";
  symbol.comment = "print a character";
  // The symbol's comment, not the line's, is what the label line shows.
  ASSERT_EQ(addSymbolLabel(run_.labels, symbol.label, symbol.comment, 0x8000), 0);
  // The label comment starts after tabs to column 40; in the address-comment layout it follows the
  // label's address. C9H falls in a printable range and appears as itself.
  const char* expected[] = {
      "8000: \t\t\tPRINT:\t\t\t\t\t; print a character\n8000: C9\t\"\xC9\"\t\tRET\t\n",
      "PRINT:\t\t\t\t\t; print a character\n\tRET\t\n",
      "PRINT:\t\t\t\t\t;8000: \t print a character\n\tRET\t\t\t\t;8000: C9\t\"\xC9\"\t\n",
  };
  std::string all;
  for (std::uint32_t mode : {0u, 1u, 2u}) {
    run_.options.sourceMode = mode;
    run_.line.clear();
    run_.line.address = 0x8000;
    run_.line.length = 1;
    run_.line.code = {0xC9, 0, 0, 0};
    run_.line.label = "PRINT";
    run_.line.mnemonic = "RET";
    writeLine();
    all += expected[mode];
  }
  EXPECT_EQ(written(), all);
  // The set keeps PRINT once though two source layouts wrote it.
  EXPECT_EQ(sourceLabels_.count("PRINT"), 1u);
}

TEST_F(LineWriterTest, OperandsStopAtTheFirstEmptySlot) {
  run_.options.sourceMode = 1;
  run_.line.clear();
  run_.line.mnemonic = "DB";
  run_.line.operand1 = "001H";
  run_.line.operand2 = ",002H";
  run_.line.operand4 = ",004H";
  writeLine();
  run_.line.operand3 = ",003H";
  writeLine();
  // operand4 is skipped while operand3 is empty, and all four join once it is set.
  EXPECT_EQ(written(), "\tDB\t001H,002H\n\tDB\t001H,002H,003H,004H\n");
}

TEST_F(LineWriterTest, CharacterColumnShowsOnlyPrintableBytes) {
  const struct {
    std::array<std::uint8_t, 4> code;
    const char* shown;
  } cases[] = {
      {{0x1F, 0x20, 0x7F, 0x80}, "  \x7F "},
      {{0x9F, 0xA0, 0xDF, 0xE0}, " \xA0\xDF "},
      {{0xFF, 0x41, 0x00, 0x7E}, " A ~"},
  };
  // Bytes 20H..7FH and A0H..DFH print as themselves and the rest as blanks; the cases sit on both
  // sides of each bound.
  std::string expected;
  for (const auto& c : cases) {
    run_.line.clear();
    run_.line.address = 0x100;
    run_.line.length = 4;
    run_.line.code = c.code;
    run_.line.mnemonic = "DB";
    run_.line.operand1 = "x";
    writeLine();
    char bytes[9];
    std::snprintf(bytes, sizeof bytes, "%02X%02X%02X%02X", c.code[0], c.code[1], c.code[2], c.code[3]);
    expected += std::string("0100: ") + bytes + "\t\"" + c.shown + "\"\t\tDB\tx\n";
  }
  EXPECT_EQ(written(), expected);
}

TEST_F(LineWriterTest, StringContinuesInAddressComments) {
  run_.options.sourceMode = 2;
  run_.line.clear();
  run_.line.address = 0x9000;
  run_.line.length = 4;
  run_.line.code = {0x48, 0x45, 0x4C, 0x4C};
  run_.line.label = "MSG";
  run_.line.mnemonic = "DB";
  run_.line.operand1 = "\"HELLO WORLD\"";
  writeLine();
  // Five characters: one continuation of a single character; four: none.
  run_.line.label.clear();
  run_.line.operand1 = "\"HELLO\"";
  writeLine();
  run_.line.operand1 = "\"HELL\"";
  writeLine();
  // Address comments split the string into runs of four bytes, each on its own comment line with
  // the address advanced by 4, and a short last run is padded to eight hex digits; the first run's
  // bytes come from code, later ones from the string's characters.
  EXPECT_EQ(written(),
            "MSG:\t\t\t\t\t;9000: \n"
            "\tDB\t\"HELLO WORLD\"\t\t;9000: 48454C4C\t\"HELL\"\t"
            "\n\t\t\t\t\t;9004: 4F20574F\t\"O WO\"\t"
            "\n\t\t\t\t\t;9008: 524C44  \t\"RLD\"\t\n"
            "\tDB\t\"HELLO\"\t\t\t;9000: 48454C4C\t\"HELL\"\t"
            "\n\t\t\t\t\t;9004: 4F      \t\"O\"\t\n"
            "\tDB\t\"HELL\"\t\t\t;9000: 48454C4C\t\"HELL\"\t\n");
}
TEST_F(LineWriterTest, ReferenceListFillsItsPlaceAtTheEnd) {
  CrossReference references;
  TextLineSink sink(run_.outputFile, textLayoutOf(run_), &references);
  LineEmitter emitter(sink, run_.labels, true);
  fillNop();
  run_.line.label = "LOOP";
  run_.line.comment.clear();
  emitter.emit(LINE_INSTRUCTION, DATA_NONE, run_.line);
  // Known only after the line was handed on, as a backward jump's is.
  references.add("LOOP", 0x8005, 'J');
  sink.end();
  // The reference added after emit still lands between the label line and the instruction, so that
  // place is filled only at end.
  EXPECT_EQ(written(), "8002: \t\t\tLOOP:\t\n; referenced by: 8005H:J\n8002: 00\t\" \"\t\tNOP\t\n");
}

TEST_F(LineWriterTest, WithoutACrossReferenceALabelIsNotReferenced) {
  // The /db conversion with /x lists no references at all.
  TextLineSink sink(run_.outputFile, textLayoutOf(run_));
  LineEmitter emitter(sink, run_.labels, true);
  fillNop();
  run_.line.label = "LOOP";
  run_.line.comment.clear();
  emitter.emit(LINE_INSTRUCTION, DATA_NONE, run_.line);
  sink.end();
  EXPECT_EQ(written(), "8002: \t\t\tLOOP:\t\n; not referenced\n8002: 00\t\" \"\t\tNOP\t\n");
}
}  // namespace
