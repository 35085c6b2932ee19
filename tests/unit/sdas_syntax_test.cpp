/*
 * These tests check sdasLine, which rewrites one LineRecord from the form written for pasmo into
 * the form sdasz80 reads, and sdasNumber. Each case gives a mnemonic and two operands and expects
 * the three joined with '|'.
 */
#include <gtest/gtest.h>

#include <string>

#include "listing/sdas_syntax.h"

namespace {
// Statements as this program writes them for pasmo, and as sdasz80 reads them.
TEST(SdasSyntax, StatementsInSdasz80Form) {
  struct Case {
    const char* mnemonic;
    const char* operand1;
    const char* operand2;
    const char* expected;  // mnemonic|operand1|operand2
  };
  // These cases show the rules. An H-suffixed number becomes 0x-prefixed, keeping its leading
  // zero, and B-suffixed binary becomes 0b. Immediate operands gain '#' but jump targets do not.
  // (IX+d) becomes d(IX). DB becomes .ascii for a string and .db otherwise. A decimal such as
  // (254) is left as it is.
  const Case cases[] = {
      {"LD\tA,", "0FFH", "", "LD\tA,|#0x0FF|"},
      {"LD\tHL,", "TBL+8*2+3", "", "LD\tHL,|#TBL+8*2+3|"},
      {"LD\tSP,", "0F000H", "", "LD\tSP,|#0x0F000|"},
      {"JP", "0A000H", "", "JP|0x0A000|"},
      {"CALL\tNZ,", "MDL4A10", "", "CALL\tNZ,|MDL4A10|"},
      {"JR", "LBL8000", "", "JR|LBL8000|"},
      {"DJNZ", "7F82H", "", "DJNZ|0x7F82|"},
      {"LD\tA,(1234H)", "", "", "LD\tA,(0x1234)||"},
      {"LD\t(IX+5),", "020H", "", "LD\t5(IX),|#0x020|"},
      {"LD\tE,(IY-1)", "", "", "LD\tE,-1(IY)||"},
      {"SET\t0,", "(IY+255)", "", "SET\t0,|255(IY)|"},
      {"RLC", "(IX+5)", ",B", "RLC|5(IX)|,B"},
      {"BIT\t7,", "A", "", "BIT\t7,|A|"},
      {"RES\t3,", "(HL)", "", "RES\t3,|(HL)|"},
      {"RST\t38H", "", "", "RST\t0x38||"},
      {"OUT\t(254),A", "", "", "OUT\t(254),A||"},
      {"EX\tAF,AF'", "", "", "EX\tAF,AF'||"},
      {"DB", "\"HELLO\"", "", ".ascii|\"HELLO\"|"},
      {"DB", "\"0FFH\"", "", ".ascii|\"0FFH\"|"},
      {"DB", "0EDH,054H", "", ".db|0x0ED,0x054|"},
      {"DB", "01000001B", "", ".db|0b01000001|"},
      {"DW", "START", "", ".dw|START|"},
      {"DW", "0A000H", "", ".dw|0x0A000|"},
      {"INCBIN", "\"LOGO.bin\"", "", ".incbin|\"LOGO.bin\"|"},
      // Names that look like numbers' digits stay names.
      {"LD\tHL,", "DAT00FFH", "", "LD\tHL,|#DAT00FFH|"},
  };
  for (const Case& c : cases) {
    LineRecord line;
    line.label = "L1";
    line.mnemonic = c.mnemonic;
    line.operand1 = c.operand1;
    line.operand2 = c.operand2;
    // The comment holds a number in pasmo form to show that comments are never rewritten.
    line.comment = "0FFH stays";
    const LineRecord out = sdasLine(line);
    EXPECT_EQ(out.mnemonic + "|" + out.operand1 + "|" + out.operand2, c.expected) << c.mnemonic << c.operand1;
    EXPECT_EQ(out.label, "L1");
    EXPECT_EQ(out.comment, "0FFH stays");
  }
  EXPECT_EQ(sdasNumber(0x7000), "0x7000");
}
}  // namespace
