/*
 * Checks the Z80 opcode tables. The MAIN, DD, FD and ED tables each hold rows sorted by opcode
 * that findOpcode locates, with lengths, operand kinds and template sizes in range. Helpers build
 * the expected opcode sets from hex strings and scan all 256 byte values through findOpcode, and
 * shapes() gives one expected shape per table for several tests to loop over. Further tests check
 * that each template holds exactly the printf conversions its kind formats, and check sample rows
 * and comment rules, FD against DD with IY for IX, ED bytes without a row against unlistedEdText,
 * and CB names against arrays indexed by the bit fields of the byte.
 */
#include "z80/opcode_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Parses whitespace-separated hex tokens into a set: "4C 4E" gives {4CH, 4EH}; repeats collapse,
// and std::stoi throws on a token that is not hex.
std::set<int> hexSet(const std::string& text) {
  std::set<int> out;
  std::istringstream in(text);
  std::string item;
  while (in >> item) out.insert(std::stoi(item, nullptr, 16));
  return out;
}

// Asks findOpcode about all 256 byte values, so the set is what the search answers, not just what
// the rows list.
std::set<int> opcodesWithRow(const OpcodeTable& table) {
  std::set<int> out;
  for (int b = 0; b < 256; ++b) {
    if (findOpcode(table, static_cast<std::uint8_t>(b))) out.insert(b);
  }
  return out;
}

// Second bytes after a DD or FD prefix that have a row: 85 values, the DD and FD row counts given
// in shapes().
const std::string INDEX_OPCODES =
    "09 19 21 22 23 24 25 26 29 2A 2B 2C 2D 2E 34 35 36 39 44 45 46 4C 4D 4E 54 55 56 5C 5D 5E "
    "60 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73 74 75 77 7C 7D 7E 84 85 86 8C 8D 8E 94 95 "
    "96 9C 9D 9E A4 A5 A6 AC AD AE B4 B5 B6 BC BD BE E1 E3 E5 E9 F9";

// 40H-7FH is 64 bytes; dropping the 20 listed leaves 44, and the 16 bytes from A0H to BBH bring
// the total to the 60 ED rows.
std::set<int> edOpcodes() {
  std::set<int> out;
  std::set<int> missing = hexSet("4C 4E 54 55 5C 5D 64 65 66 6C 6D 6E 74 75 76 77 7C 7D 7E 7F");
  for (int b = 0x40; b <= 0x7F; ++b) {
    if (!missing.count(b)) out.insert(b);
  }
  for (int b : hexSet("A0 A1 A2 A3 A8 A9 AA AB B0 B1 B2 B3 B8 B9 BA BB")) out.insert(b);
  return out;
}

// One table's expected shape: its row count, the exact bytes findOpcode answers, bounds on
// instruction length in bytes including any prefix, and the kind values its rows may hold.
struct TableShape {
  const char* name;
  const OpcodeTable* table;
  std::size_t rows;
  std::set<int> opcodes;
  int minLength;
  int maxLength;
  std::set<int> kinds;
};

std::vector<TableShape> shapes() {
  // MAIN answers every byte except the four prefixes, 256 - 4 = 252, equal to its row count.
  std::set<int> all;
  for (int b = 0; b < 256; ++b) {
    if (b != 0xCB && b != 0xDD && b != 0xED && b != 0xFD) all.insert(b);
  }
  return {
      {"MAIN", &MAIN_OPCODES, 252, all, 1, 3, {1, 2, 3, 5, 6, 7}},
      {"DD", &DD_OPCODES, 85, hexSet(INDEX_OPCODES), 2, 4, {1, 2, 3, 4, 5, 6}},
      {"FD", &FD_OPCODES, 85, hexSet(INDEX_OPCODES), 2, 4, {1, 2, 3, 4, 5, 6}},
      {"ED", &ED_OPCODES, 60, edOpcodes(), 2, 4, {1, 6}},
  };
}

TEST(OpcodeTables, EachTableHasItsRowsInAscendingOrderAndFindsEveryOne) {
  for (const TableShape& shape : shapes()) {
    SCOPED_TRACE(shape.name);
    EXPECT_EQ(shape.table->rows.size(), shape.rows);
    EXPECT_EQ(opcodesWithRow(*shape.table), shape.opcodes);
    for (std::size_t i = 0; i < shape.table->rows.size(); ++i) {
      const OpcodeEntry& row = shape.table->rows[i];
      if (i > 0) {
        // Strictly less, so a repeated opcode fails as well as a row out of order.
        EXPECT_LT(shape.table->rows[i - 1].opcode, row.opcode);
      }
      // findOpcode must return the row inside the table itself, compared by address, not an equal
      // copy.
      EXPECT_EQ(findOpcode(*shape.table, row.opcode), &row);
      EXPECT_GE(row.length, shape.minLength) << std::hex << int(row.opcode);
      EXPECT_LE(row.length, shape.maxLength) << std::hex << int(row.opcode);
      EXPECT_TRUE(shape.kinds.count(row.kind)) << std::hex << int(row.opcode);
      EXPECT_LE(std::string(row.mnemonic).size(), 18u);
      EXPECT_LE(std::string(row.comment).size(), 31u);
    }
  }
}

TEST(OpcodeTables, BytesWithoutRowFindNothing) {
  // The prefixes themselves have no MAIN row; the other bytes lie outside the sets built by
  // INDEX_OPCODES and edOpcodes, with 80H past 40H-7FH and below A0H.
  for (int b : {0xCB, 0xDD, 0xED, 0xFD}) EXPECT_EQ(findOpcode(MAIN_OPCODES, b), nullptr);
  EXPECT_EQ(findOpcode(DD_OPCODES, 0x00), nullptr);
  EXPECT_EQ(findOpcode(DD_OPCODES, 0x40), nullptr);
  EXPECT_EQ(findOpcode(FD_OPCODES, 0x7F), nullptr);
  EXPECT_EQ(findOpcode(ED_OPCODES, 0x4C), nullptr);
  EXPECT_EQ(findOpcode(ED_OPCODES, 0x77), nullptr);
  EXPECT_EQ(findOpcode(ED_OPCODES, 0x80), nullptr);
}

// Counts the printf conversions of a template, so that a row is never
// formatted with fewer values than its template asks for.
std::vector<std::string> conversions(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // Only %d, %s, %02Xh and %04Xh are known; any other % is recorded as unknown, which matches no
    // expected list, so a stray conversion fails the test. For example, "(IX+%d)=%02Xh" gives {%d,
    // %02Xh}.
    if (text.compare(i, 2, "%d") == 0 || text.compare(i, 2, "%s") == 0) {
      out.push_back(text.substr(i, 2));
    } else if (text.compare(i, 5, "%02Xh") == 0 || text.compare(i, 5, "%04Xh") == 0) {
      out.push_back(text.substr(i, 5));
    } else {
      out.push_back("unknown");
    }
  }
  return out;
}

TEST(OpcodeTables, TemplatesHoldExactlyTheConversionsOfTheirKind) {
  using V = std::vector<std::string>;
  struct Expect {
    V mnemonic;
    V comment;
  };
  // at() throws for a kind missing from this map, which fails the test. KIND_INDEXED_BYTE puts
  // only the displacement in the mnemonic and both displacement and value in the comment;
  // KIND_BYTE, KIND_WORD and KIND_RELATIVE put no conversion in the mnemonic, which ends where the
  // operand follows, as in "LD\tBC,".
  const std::map<int, Expect> byKind = {
      {KIND_IMPLIED, {{}, {}}},
      {KIND_BYTE, {{}, {"%02Xh"}}},
      {KIND_INLINE_BYTE, {{"%d"}, {"%d"}}},
      {KIND_INDEXED_BYTE, {{"%d"}, {"%d", "%02Xh"}}},
      {KIND_WORD, {{}, {"%04Xh"}}},
      {KIND_ADDRESS, {{"%s"}, {"%s"}}},
      {KIND_RELATIVE, {{}, {"%04Xh"}}},
  };
  for (const TableShape& shape : shapes()) {
    for (const OpcodeEntry& row : shape.table->rows) {
      SCOPED_TRACE(std::string(shape.name) + " " + row.mnemonic);
      const Expect& expect = byKind.at(row.kind);
      EXPECT_EQ(conversions(row.mnemonic), expect.mnemonic);
      EXPECT_EQ(conversions(row.comment), expect.comment);
    }
  }
}

TEST(OpcodeTables, RowsReadAsTheInstructionSet) {
  struct Case {
    const OpcodeTable* table;
    int opcode;
    int length;
    OperandKind kind;
    std::string mnemonic;
    std::string comment;
  };
  // A sample from all four tables that covers each of the seven kinds and is checked field by
  // field.
  const std::vector<Case> cases = {
      {&MAIN_OPCODES, 0x00, 1, KIND_IMPLIED, "NOP", "NO OPERATION"},
      {&MAIN_OPCODES, 0x01, 3, KIND_WORD, "LD\tBC,", "BC=%04Xh"},
      {&MAIN_OPCODES, 0x08, 1, KIND_IMPLIED, "EX\tAF,AF'", "AF<-->AF'"},
      {&MAIN_OPCODES, 0x10, 2, KIND_RELATIVE, "DJNZ", "B=B-1,IF B<>0 JUMP %04Xh"},
      {&MAIN_OPCODES, 0x19, 1, KIND_IMPLIED, "ADD\tHL,DE", "HL=HL+DE"},
      {&MAIN_OPCODES, 0x2A, 3, KIND_ADDRESS, "LD\tHL,(%s)", "HL=(%s)"},
      {&MAIN_OPCODES, 0x38, 2, KIND_RELATIVE, "JR\tC,", "IF C=1 JUMP %04Xh"},
      {&MAIN_OPCODES, 0x3F, 1, KIND_IMPLIED, "CCF", "CY=not CY"},
      {&MAIN_OPCODES, 0x46, 1, KIND_IMPLIED, "LD\tB,(HL)", "B=(HL)"},
      {&MAIN_OPCODES, 0x76, 1, KIND_IMPLIED, "HALT", "HALT"},
      {&MAIN_OPCODES, 0x8F, 1, KIND_IMPLIED, "ADC\tA,A", "A=A+A+CY"},
      {&MAIN_OPCODES, 0x9E, 1, KIND_IMPLIED, "SBC\tA,(HL)", "A=A-(HL)-CY"},
      {&MAIN_OPCODES, 0xA8, 1, KIND_IMPLIED, "XOR\tB", "A=A xor B"},
      {&MAIN_OPCODES, 0xBE, 1, KIND_IMPLIED, "CP\t(HL)", "A=(HL)?"},
      {&MAIN_OPCODES, 0xC8, 1, KIND_IMPLIED, "RET\tZ", "IF Z=1 Return"},
      {&MAIN_OPCODES, 0xCD, 3, KIND_WORD, "CALL", "CALL %04Xh"},
      {&MAIN_OPCODES, 0xDC, 3, KIND_WORD, "CALL\tC,", "IF C=1 CALL %04Xh"},
      {&MAIN_OPCODES, 0xD3, 2, KIND_INLINE_BYTE, "OUT\t(%d),A", "A-> Port(%d)"},
      {&MAIN_OPCODES, 0xE3, 1, KIND_IMPLIED, "EX\t(SP),HL", "HL <--> (SP)"},
      {&MAIN_OPCODES, 0xEA, 3, KIND_WORD, "JP\tPE,", "IF PV=1 JUMP %04Xh"},
      {&MAIN_OPCODES, 0xF5, 1, KIND_IMPLIED, "PUSH\tAF", "SP=SP-2,(SP)=AF"},
      {&MAIN_OPCODES, 0xF9, 1, KIND_IMPLIED, "LD\tSP,HL", "SP = HL"},
      {&MAIN_OPCODES, 0xFE, 2, KIND_BYTE, "CP", "A= %02Xh ?"},
      {&MAIN_OPCODES, 0xFF, 1, KIND_IMPLIED, "RST\t38H", "Restart 38H"},
      {&DD_OPCODES, 0x21, 4, KIND_WORD, "LD\tIX,", "IX=%04Xh"},
      {&DD_OPCODES, 0x29, 2, KIND_IMPLIED, "ADD\tIX,IX", "IX=IX+IX"},
      {&DD_OPCODES, 0x36, 4, KIND_INDEXED_BYTE, "LD\t(IX+%d),", "(IX+%d)=%02Xh"},
      {&DD_OPCODES, 0x66, 3, KIND_INLINE_BYTE, "LD\tH,(IX+%d)", "H=(IX+%d)"},
      {&DD_OPCODES, 0x8E, 3, KIND_INLINE_BYTE, "ADC\tA,(IX+%d)", "A=A+(IX+%d)+CY"},
      {&DD_OPCODES, 0xB5, 2, KIND_IMPLIED, "OR\tIXl", "A=A or IXl"},
      {&DD_OPCODES, 0xBC, 2, KIND_IMPLIED, "CP\tIXh", "Check A=IXh"},
      {&DD_OPCODES, 0xE3, 2, KIND_IMPLIED, "EX\t(SP),IX", "(SP)<-->IX"},
      {&FD_OPCODES, 0x21, 4, KIND_WORD, "LD\tIY,", "IY=%04Xh"},
      {&FD_OPCODES, 0x6E, 3, KIND_INLINE_BYTE, "LD\tL,(IY+%d)", "L=(IY+%d)"},
      {&FD_OPCODES, 0x2E, 3, KIND_BYTE, "LD\tIYl,", "IYl=%02Xh"},
      {&ED_OPCODES, 0x46, 2, KIND_IMPLIED, "IM\t0", "IM 0h"},
      {&ED_OPCODES, 0x70, 2, KIND_IMPLIED, "IN\tF,(C)", "Test Port(C)"},
      {&ED_OPCODES, 0x71, 2, KIND_IMPLIED, "OUT\t(C),0", "Port(C)=0"},
      {&ED_OPCODES, 0x73, 4, KIND_ADDRESS, "LD\t(%s),SP", "(%s)=SP"},
      {&ED_OPCODES, 0x5B, 4, KIND_ADDRESS, "LD\tDE,(%s)", "DE=(%s)"},
      {&ED_OPCODES, 0x6A, 2, KIND_IMPLIED, "ADC\tHL,HL", "HL=HL+HL+CY"},
      {&ED_OPCODES, 0xBB, 2, KIND_IMPLIED, "OTDR", "---"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mnemonic);
    const OpcodeEntry* row = findOpcode(*c.table, static_cast<std::uint8_t>(c.opcode));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->opcode, c.opcode);
    // Lengths count the prefix bytes: DD 36 is four bytes, made of DD, 36, the displacement and
    // the value.
    EXPECT_EQ(row->length, c.length);
    EXPECT_EQ(row->kind, c.kind);
    EXPECT_EQ(row->mnemonic, c.mnemonic);
    EXPECT_EQ(row->comment, c.comment);
  }
}

// Comments say what the processor does: DJNZ counts B down, the
// conditional returns on P, M, PO and PE test the sign and parity flags,
// JP (HL) jumps to HL. PUSH, POP, ADC, SBC and the conditional jumps and
// calls are held by the rules over every row below.
TEST(OpcodeTables, CommentsStateWhatTheProcessorDoes) {
  struct Case {
    const OpcodeTable* table;
    int opcode;
    std::string comment;
  };
  const std::vector<Case> cases = {
      {&MAIN_OPCODES, 0x10, "B=B-1,IF B<>0 JUMP %04Xh"},
      {&MAIN_OPCODES, 0x37, "CY=1"},
      {&MAIN_OPCODES, 0x3F, "CY=not CY"},
      {&MAIN_OPCODES, 0xE0, "IF PV=0 Return"},
      {&MAIN_OPCODES, 0xE8, "IF PV=1 Return"},
      {&MAIN_OPCODES, 0xE9, "JUMP HL"},
      {&MAIN_OPCODES, 0xF0, "IF S=0 Return"},
      {&MAIN_OPCODES, 0xF8, "IF S=1 Return"},
      {&DD_OPCODES, 0x36, "(IX+%d)=%02Xh"},
      {&DD_OPCODES, 0x64, "IXh=IXh"},
      {&DD_OPCODES, 0x65, "IXh=IXl"},
      {&DD_OPCODES, 0x6C, "IXl=IXh"},
      {&DD_OPCODES, 0x6D, "IXl=IXl"},
      {&DD_OPCODES, 0xE9, "JUMP IX"},
      {&FD_OPCODES, 0x65, "IYh=IYl"},
      {&ED_OPCODES, 0x44, "A=0-A"},
      {&ED_OPCODES, 0x67, "Rotate Right Decimal"},
      {&ED_OPCODES, 0x6F, "Rotate Left Decimal"},
      {&ED_OPCODES, 0x70, "Test Port(C)"},
  };
  // Only the comment is compared here; opcode, length and kind are held by the other tests.
  for (const Case& c : cases) {
    const OpcodeEntry* row = findOpcode(*c.table, static_cast<std::uint8_t>(c.opcode));
    ASSERT_NE(row, nullptr) << std::hex << c.opcode;
    EXPECT_EQ(row->comment, c.comment) << row->mnemonic;
  }
}

// What every row of a kind of instruction says, held over all rows rather
// than typed row by row: PUSH and POP move SP by two, ADC and SBC name the
// carry, a conditional jump or call names the flag and the value it tests
// (conditional returns keep their own words: "Return NZ", "IF Z=1 Return").
TEST(OpcodeTables, CommentRulesHoldForEveryRow) {
  // For example, "JP\tPE," must name "PV=1", giving "IF PV=1 JUMP %04Xh".
  const std::map<std::string, std::string> FLAG_OF = {
      {"NZ", "Z=0"}, {"Z", "Z=1"}, {"NC", "C=0"}, {"C", "C=1"},
      {"PO", "PV=0"}, {"PE", "PV=1"}, {"P", "S=0"}, {"M", "S=1"},
  };
  // JR is not in this map, so conditional relative jumps are neither checked nor counted.
  const std::map<std::string, std::string> ACTION_OF = {{"JP", "JUMP %04Xh"}, {"CALL", "CALL %04Xh"}};
  // The counts at the end check that each rule met the expected number of rows, so a renamed
  // operation cannot pass by matching nothing.
  int pushes = 0, pops = 0, carries = 0, conditions = 0;
  for (const TableShape& shape : shapes()) {
    for (const OpcodeEntry& row : shape.table->rows) {
      const std::string mnemonic = row.mnemonic;
      SCOPED_TRACE(std::string(shape.name) + " " + mnemonic);
      // Operation and operands are split at the tab; with no tab, as in "HALT", operands stays
      // empty.
      const std::size_t tab = mnemonic.find('\t');
      const std::string operation = mnemonic.substr(0, tab);
      const std::string operands = tab == std::string::npos ? "" : mnemonic.substr(tab + 1);
      if (operation == "PUSH") {
        EXPECT_EQ(row.comment, "SP=SP-2,(SP)=" + operands);
        ++pushes;
      } else if (operation == "POP") {
        EXPECT_EQ(row.comment, operands + "=(SP),SP=SP+2");
        ++pops;
      } else if (operation == "ADC" || operation == "SBC") {
        // The target is the text before the comma and the source the text after it: "ADC\tA,B"
        // must read "A=A+B+CY", and the immediate "ADC\tA," takes %02Xh as its source, giving
        // "A=A+%02Xh+CY".
        const std::string target = operands.substr(0, operands.find(','));
        std::string source = operands.substr(operands.find(',') + 1);
        if (source.empty()) source = "%02Xh";
        const char sign = operation == "ADC" ? '+' : '-';
        EXPECT_EQ(row.comment, target + "=" + target + sign + source + sign + "CY");
        ++carries;
      } else if (ACTION_OF.count(operation) != 0 && FLAG_OF.count(operands.substr(0, operands.find(','))) != 0) {
        EXPECT_EQ(row.comment, "IF " + FLAG_OF.at(operands.substr(0, operands.find(','))) + " " + ACTION_OF.at(operation));
        ++conditions;
      }
    }
  }
  // BC DE HL AF, IX, IY each way; eight registers and (HL), an immediate,
  // four pairs and two index forms each for ADC and SBC; eight conditions each for JP and CALL.
  EXPECT_EQ(pushes, 6);
  EXPECT_EQ(pops, 6);
  // 26 rows come from MAIN and ED, and 12 from DD and FD: two tables times two operations times
  // three forms.
  EXPECT_EQ(carries, 2 * (8 + 1 + 4) + 2 * 2 * 3);
  // One conditional JP and one conditional CALL for each of the eight codes in FLAG_OF.
  EXPECT_EQ(conditions, 2 * 8);
}

// Loads between the halves of one index register.
TEST(OpcodeTables, IndexHalvesLoadFromEachOther) {
  struct Case {
    const OpcodeTable* table;
    int opcode;
    std::string mnemonic;
  };
  const std::vector<Case> cases = {
      {&DD_OPCODES, 0x64, "LD\tIXh,IXh"}, {&DD_OPCODES, 0x65, "LD\tIXh,IXl"},
      {&DD_OPCODES, 0x6C, "LD\tIXl,IXh"}, {&DD_OPCODES, 0x6D, "LD\tIXl,IXl"},
      {&FD_OPCODES, 0x64, "LD\tIYh,IYh"}, {&FD_OPCODES, 0x65, "LD\tIYh,IYl"},
      {&FD_OPCODES, 0x6C, "LD\tIYl,IYh"}, {&FD_OPCODES, 0x6D, "LD\tIYl,IYl"},
  };
  for (const Case& c : cases) {
    const OpcodeEntry* row = findOpcode(*c.table, static_cast<std::uint8_t>(c.opcode));
    ASSERT_NE(row, nullptr) << c.mnemonic;
    // Each is the prefix plus one opcode byte, with no operand.
    EXPECT_EQ(row->length, 2);
    EXPECT_EQ(row->kind, KIND_IMPLIED);
    EXPECT_EQ(row->mnemonic, c.mnemonic);
  }
}

TEST(OpcodeTables, UnlistedEdPairsSayWhatTheProcessorDoes) {
  struct Case {
    int second;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0x00, "ED 00: no operation"},   {0x3F, "ED 3F: no operation"},  {0x77, "ED 77: no operation"},
      {0x7F, "ED 7F: no operation"},   {0x80, "ED 80: no operation"},  {0xA4, "ED A4: no operation"},
      {0xFF, "ED FF: no operation"},   {0x4C, "ED 4C: same as NEG"},   {0x7C, "ED 7C: same as NEG"},
      {0x55, "ED 55: same as RETN"},   {0x7D, "ED 7D: same as RETN"},  {0x4E, "ED 4E: same as IM 0"},
      {0x66, "ED 66: same as IM 0"},   {0x76, "ED 76: same as IM 1"},  {0x7E, "ED 7E: same as IM 2"},
  };
  // The text names the second byte in upper-case two-digit hex, followed by either no operation or
  // the listed instruction it acts as.
  for (const Case& c : cases) EXPECT_EQ(unlistedEdText(static_cast<std::uint8_t>(c.second)), c.text);
}

// The FD table is the DD table with IY for IX, in both templates.
TEST(OpcodeTables, FdRowsAreDdRowsWithIy) {
  auto toIy = [](std::string text) {
    // The search restarts at the replaced spot; "IY" no longer matches there, so the loop moves on
    // until every IX is replaced.
    for (std::size_t at = text.find("IX"); at != std::string::npos; at = text.find("IX", at)) {
      text.replace(at, 2, "IY");
    }
    return text;
  };
  // Rows are paired by index, so both tables must list the same opcodes in the same order.
  ASSERT_EQ(DD_OPCODES.rows.size(), FD_OPCODES.rows.size());
  for (std::size_t i = 0; i < DD_OPCODES.rows.size(); ++i) {
    const OpcodeEntry& dd = DD_OPCODES.rows[i];
    const OpcodeEntry& fd = FD_OPCODES.rows[i];
    EXPECT_EQ(fd.opcode, dd.opcode);
    EXPECT_EQ(fd.length, dd.length);
    EXPECT_EQ(fd.kind, dd.kind);
    EXPECT_EQ(fd.mnemonic, toIy(dd.mnemonic));
    EXPECT_EQ(fd.comment, toIy(dd.comment));
  }
}

TEST(OpcodeTables, CbNamesFollowTheBitFieldsOfTheOperationByte) {
  struct Case {
    int byte;
    std::string operation;
    std::string reg;
  };
  const std::vector<Case> cases = {
      {0x00, "RLC", "B"},       {0x11, "RL", "C"},        {0x30, "SLL", "B"},
      {0x3F, "SRL", "A"},       {0x7E, "BIT\t7,", "(HL)"}, {0x45, "BIT\t0,", "L"},
      {0x9A, "RES\t3,", "D"},   {0xC7, "SET\t0,", "A"},    {0xFB, "SET\t7,", "E"},
  };
  for (const Case& c : cases) {
    // The top five bits pick the operation and the low three pick the register: 9AH >> 3 is 19,
    // "RES\t3,", and 9AH & 7 is 2, "D".
    EXPECT_EQ(CB_OPERATIONS[c.byte >> 3], c.operation) << std::hex << c.byte;
    EXPECT_EQ(CB_REGISTERS[c.byte & 7], c.reg) << std::hex << c.byte;
  }
}

}  // namespace
