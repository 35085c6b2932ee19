/*
 * Checks that appendTemplate, which fills a template from braced values and appends the result to
 * a string, writes the same text as the general format function. Every mnemonic and comment
 * template in the four opcode tables is filled over the values its operand kind can take and
 * compared with format. Other conversions, %s with a text value, and appending behind existing
 * text are also covered.
 */
#include "common/text_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_format.h"
#include "z80/opcode_tables.h"

namespace {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
std::string formatted(const char* tmpl, std::uint32_t a) { return format(tmpl, a); }
std::string formatted(const char* tmpl, std::uint32_t a, std::uint32_t b) { return format(tmpl, a, b); }
std::string formattedText(const char* tmpl, const char* text) { return format(tmpl, text); }
#pragma GCC diagnostic pop

// A value is passed braced: {n} supplies a number, and {0, text} supplies the text that a %s
// conversion takes.
std::string filled(const char* tmpl, std::uint32_t a) {
  std::string out;
  appendTemplate(out, tmpl, {a});
  return out;
}

std::string filled(const char* tmpl, std::uint32_t a, std::uint32_t b) {
  std::string out;
  appendTemplate(out, tmpl, {a}, {b});
  return out;
}

// Collects pointers to every row of the main, DD, FD and ED opcode tables so one loop can test
// them all.
std::vector<const OpcodeEntry*> allRows() {
  std::vector<const OpcodeEntry*> rows;
  for (const OpcodeTable* table : {&MAIN_OPCODES, &DD_OPCODES, &FD_OPCODES, &ED_OPCODES}) {
    for (const OpcodeEntry& row : table->rows) rows.push_back(&row);
  }
  return rows;
}

// Every row's mnemonic and comment template over every value its operand
// can take, against the general formatter.
TEST(TextTemplate, EveryRowTemplateEqualsFormatOverItsValues) {
  const std::vector<const OpcodeEntry*> rows = allRows();
  // Guards against empty tables, which would let every check below pass without testing anything.
  ASSERT_GT(rows.size(), 400u);
  for (const OpcodeEntry* row : rows) {
    // Names the row's mnemonic and comment in any failure message.
    SCOPED_TRACE(std::string(row->mnemonic) + " / " + row->comment);
    switch (row->kind) {
      case KIND_BYTE:
      case KIND_INLINE_BYTE:
        for (std::uint32_t n = 0; n <= 0xFF; ++n) {
          ASSERT_EQ(filled(row->mnemonic, n), formatted(row->mnemonic, n));
          ASSERT_EQ(filled(row->comment, n), formatted(row->comment, n));
        }
        break;
      case KIND_INDEXED_BYTE:
        for (std::uint32_t d = 0; d <= 0xFF; ++d) {
          ASSERT_EQ(filled(row->mnemonic, d), formatted(row->mnemonic, d));
          // n steps by 0x11 through 16 values from 0 to 0xFF, so each displacement d is tried with
          // 16 immediate bytes.
          for (std::uint32_t n = 0; n <= 0xFF; n += 0x11) {
            ASSERT_EQ(filled(row->comment, d, n), formatted(row->comment, d, n));
          }
        }
        break;
      case KIND_WORD:
      case KIND_RELATIVE:
        // w steps by 0xFF and takes 258 values: 0, 0xFF, 0x1FE and so on up to 0xFFFF, which is
        // 0xFF * 257.
        for (std::uint32_t w = 0; w <= 0xFFFF; w += 0xFF) {
          ASSERT_EQ(filled(row->comment, w), formatted(row->comment, w));
        }
        ASSERT_EQ(filled(row->comment, 0xFFFF), formatted(row->comment, 0xFFFF));
        break;
      case KIND_ADDRESS:
        // The text "%d%s" checks that conversion characters inside a text value are copied as they
        // stand rather than read as conversions.
        for (const char* text : {"", "LBL1234", "0A000H", "TBL+2*3+1", "%d%s"}) {
          std::string mnemonic;
          std::string comment;
          appendTemplate(mnemonic, row->mnemonic, {0, text});
          appendTemplate(comment, row->comment, {0, text});
          ASSERT_EQ(mnemonic, formattedText(row->mnemonic, text));
          ASSERT_EQ(comment, formattedText(row->comment, text));
        }
        break;
      // A row with no operand is filled with no values, so its comment must come back unchanged;
      // this holds only if the comment contains no conversion.
      default: {
        std::string comment;
        appendTemplate(comment, row->comment);
        ASSERT_EQ(comment, row->comment);
      }
    }
  }
}

// Conversions the rows do not use still come out as format() writes them.
TEST(TextTemplate, OtherConversionsEqualFormat) {
  struct Case {
    const char* tmpl;
    std::uint32_t value;
  };
  // These cover widths, left alignment, lower-case hex, %% and %c. "%02X" with 0x1FF checks that a
  // width is only a minimum, giving "1FF".
  const Case cases[] = {
      {"%5d|", 42}, {"%-4X|", 0xA}, {"%x", 0xBEEF}, {"100%% %u", 7}, {"%02X", 0x1FF},
      {"%d", 0x80000000u}, {"%c!", 'Q'}, {"%08X", 0x12345}, {"no field", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpl);
    EXPECT_EQ(filled(c.tmpl, c.value), formatted(c.tmpl, c.value));
  }
  std::string text;
  appendTemplate(text, "[%-6s]", {0, "AB"});
  EXPECT_EQ(text, format("[%-6s]", "AB"));
}

TEST(TextTemplate, AppendsBehindWhatTheTextHolds) {
  std::string out = "A=";
  // Output goes behind the existing "A=": 0x3C fills %02X as "3C", and 9 fills %d, giving
  // "A=3Ch+9".
  appendTemplate(out, "%02Xh+%d", {0x3C}, {9});
  EXPECT_EQ(out, "A=3Ch+9");
}
}  // namespace
