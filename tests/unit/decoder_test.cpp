/*
 * Tests decodeLine, which decodes the Z80 line at one address into a LineRecord and returns a
 * DecodedLine with its kind, length and effect on the code start. The Decoder fixture keeps the
 * image, labels, data areas, naming mode and options in DecodeSetup. It builds a fresh Naming and
 * LineDecoding for every call and moves the address on by the decoded length, so tests step
 * through an image line by line. NAMING_NOTE and NAMING_COLLECT act as analysis passes, only the
 * second making labels, and NAMING_FINAL writes names and line labels into the text.
 */
#include "z80/decoder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "image/memory_image.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "z80/line_record.h"
#include "z80/opcode_tables.h"
#include "hex_bytes.h"

namespace {

// Everything the decoder works on, and the two options that reach it.
struct DecodeSetup {
  // Its loaded flags go to the decoder, so clearing entries turns bytes into a gap.
  MemoryImage image;
  LabelTable labels;
  DataAreaList dataAreas;
  // Starts as NAMING_NOTE, so a decode before any mode is set runs as an analysis pass that makes
  // no labels and sets no line label.
  NamingMode mode = NAMING_NOTE;
  std::uint32_t address = 0;  // where the next line is decoded
  // Filled by each decode; tests also use its label and comment fields to hand a name and comment
  // to addSymbolLabel before decoding.
  LineRecord line;
  std::ostringstream out;
  Console console{out};
  struct {
    // comments turns on the row comments (/c); overlapAsData lets instruction lines carry a kind
    // mark, which stays 0 without it.
    bool comments = false;
    bool overlapAsData = false;
  } options;
};

class Decoder : public testing::Test {
 protected:
  DecodeSetup setup;

  // Decodes the line at setup.address and moves it on behind the line.
  DecodedLine decode() {
    // Built anew for every call, so labels, areas or a mode changed between calls take effect on
    // the next line.
    const Naming naming{setup.labels, setup.dataAreas, setup.image.start, setup.image.end, setup.mode,
                        setup.console, &setup.image.loaded};
    const DecodedLine decoded = decodeLine(
        LineDecoding{setup.image, naming, setup.line, setup.options.comments, setup.options.overlapAsData},
        setup.address);
    // A data line moves the address to the end of its area, and a gap line past the gap.
    setup.address += decoded.length;
    return decoded;
  }
  // The end is inclusive, so this turns true once the address passes the last byte.
  bool atEnd() const { return setup.address > setup.image.end; }

  // Loads the bytes at `start` into an image of exactly that size.
  void load(std::uint32_t start, const std::string& hex) {
    // hex is space-separated byte pairs, such as "3E FF".
    std::vector<std::uint8_t> bytes = bytesOf(hex);
    setup.image.allocate(static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), setup.image.data.begin());
    setup.image.start = start;
    setup.image.end = start + static_cast<std::uint32_t>(bytes.size()) - 1;
    setup.image.length = static_cast<std::uint32_t>(bytes.size());
    // Also resets the decode address to the first byte.
    at(start);
  }

  void at(std::uint32_t address) { setup.address = address; }

  // One analysis pass with label collection, as the pass driver runs it.
  void analyse() {
    // Collecting is the mode that makes automatic labels.
    setup.mode = NAMING_COLLECT;
    at(setup.image.start);
    while (!atEnd()) decode();
  }

  std::string labelAt(std::uint32_t address) {
    const Label* label = useLabelAt(setup.labels, address);
    // Gives "(none)" when no label is at the address.
    return label ? label->name : std::string("(none)");
  }
};

struct LineCase {
  const char* bytes;  // decoded at 8000H in the final pass, no labels
  std::uint32_t length;
  std::string mnemonic;
  std::string operand1;
  std::string operand2;
  std::string comment;  // with /c
};

// mnemonic holds the opcode with any fixed operands, operand1 the number, target or indexed
// operand, and operand2 a register added by DD CB forms. Relative targets count from the byte
// behind the instruction: 10 80 at 8000H gives 8002H - 80H = 7F82H. Displacements are unsigned in
// the text but signed in the comment, so DD 7E FF shows (IX+255) and (IX-1). A DD or FD prefix
// with no row is a one-byte line without text, and an ED pair with no row a two-byte one.
const std::vector<LineCase> LINE_CASES = {
    {"00", 1, "NOP", "", "", "NO OPERATION"},
    {"3E FF", 2, "LD\tA,", "0FFH", "", "A=FFh"},
    {"06 00", 2, "LD\tB,", "000H", "", "B=00h"},
    {"FE 0A", 2, "CP", "00AH", "", "A= 0Ah ?"},
    {"D3 FE", 2, "OUT\t(254),A", "", "", "A-> Port(254)"},
    {"DB 07", 2, "IN\tA,(7)", "", "", "A=Port(7)"},
    {"21 34 12", 3, "LD\tHL,", "1234H", "", "HL=1234h"},
    {"C3 00 A0", 3, "JP", "0A000H", "", "JUMP A000h"},
    {"CD FF 9F", 3, "CALL", "9FFFH", "", "CALL 9FFFh"},
    {"2A 34 12", 3, "LD\tHL,(1234H)", "", "", "HL=(1234H)"},
    {"32 00 C0", 3, "LD\t(0C000H),A", "", "", "(0C000H)=A"},
    {"18 FE", 2, "JR", "8000H", "", "JUMP 8000h"},
    {"10 80", 2, "DJNZ", "7F82H", "", "B=B-1,IF B<>0 JUMP 7F82h"},
    {"38 7F", 2, "JR\tC,", "8081H", "", "IF C=1 JUMP 8081h"},
    {"DD 7E FF", 3, "LD\tA,(IX+255)", "", "", "A=(IX-1)"},
    {"DD 36 05 20", 4, "LD\t(IX+5),", "020H", "", "(IX+5)=20h"},
    {"DD 34 85", 3, "INC\t(IX+133)", "", "", "(IX-123)+1"},
    {"FD 21 34 12", 4, "LD\tIY,", "1234H", "", "IY=1234h"},
    {"FD 2A 34 12", 4, "LD\tIY,(1234H)", "", "", "IY=(1234H)"},
    {"FD 26 12", 3, "LD\tIYh,", "012H", "", "IYh=12h"},
    {"DD B5", 2, "OR\tIXl", "", "", "A=A or IXl"},
    {"ED 71", 2, "OUT\t(C),0", "", "", "Port(C)=0"},
    {"ED B0", 2, "LDIR", "", "", "---"},
    {"ED 73 00 90", 4, "LD\t(9000H),SP", "", "", "(9000H)=SP"},
    {"CB 7E", 2, "BIT\t7,", "(HL)", "", ""},
    {"CB 30", 2, "SLL", "B", "", ""},
    {"CB C7", 2, "SET\t0,", "A", "", ""},
    {"DD CB FE 16", 4, "RL", "(IX+254)", "", ""},
    {"DD CB 05 06", 4, "RLC", "(IX+5)", "", ""},
    {"DD CB 05 00", 4, "RLC", "(IX+5)", ",B", ""},
    {"DD CB 05 40", 4, "BIT\t0,", "(IX+5)", "", "Test bit 0 of (IX+5), as DD CB 05 46"},
    {"FD CB 80 FF", 4, "SET\t7,", "(IY+128)", ",A", ""},
    {"DD 00", 1, "", "", "", ""},
    {"FD 6C", 2, "LD\tIYl,IYh", "", "", "IYl=IYh"},
    {"DD 64", 2, "LD\tIXh,IXh", "", "", "IXh=IXh"},
    {"FD 40", 1, "", "", "", ""},
    {"ED 00", 2, "", "", "", "ED 00: no operation"},
    {"ED 77", 2, "", "", "", "ED 77: no operation"},
    {"ED 54", 2, "", "", "", "ED 54: same as NEG"},
    {"CE 50", 2, "ADC\tA,", "050H", "", "A=A+50h+CY"},
    {"E5", 1, "PUSH\tHL", "", "", "SP=SP-2,(SP)=HL"},
    {"DD DD 21", 1, "", "", "", ""},
};

TEST_F(Decoder, DecodesEachKindOfLine) {
  for (int comments = 0; comments <= 1; ++comments) {
    for (const LineCase& c : LINE_CASES) {
      SCOPED_TRACE(std::string(c.bytes) + (comments ? " with /c" : ""));
      // Four zero bytes behind each case keep the instruction inside the image, so atEnd stays
      // false.
      load(0x8000, std::string(c.bytes) + " 00 00 00 00");
      setup.mode = NAMING_FINAL;
      setup.options.comments = comments != 0;
      const DecodedLine decoded = decode();
      EXPECT_FALSE(atEnd());
      const LineRecord& line = setup.line;
      EXPECT_EQ(line.address, 0x8000u);
      EXPECT_EQ(line.length, c.length);
      EXPECT_EQ(line.mnemonic, c.mnemonic);
      EXPECT_EQ(line.operand1, c.operand1);
      EXPECT_EQ(line.operand2, c.operand2);
      EXPECT_EQ(line.operand3, "");
      EXPECT_EQ(line.comment, comments ? c.comment : "");
      EXPECT_EQ(line.kindMark, 0) << "no mark without /d";
      EXPECT_EQ(decoded.kind, DECODED_INSTRUCTION);
      EXPECT_EQ(decoded.length, c.length);
      EXPECT_EQ(decoded.instruction.length, c.length);
      // The address moves on by the line's length.
      EXPECT_EQ(setup.address, 0x8000 + c.length);
    }
  }
}

// A DD prefix without a row is a line of its own and the next line starts at
// the byte behind it; an ED pair without a row is one line of two bytes.
TEST_F(Decoder, LinesFollowEachOtherToTheImageEnd) {
  // 8000H: DD alone, 8001H: NOP, 8002H: ED 00, 8004H: LD IX,1234H, 8008H: RET; after RET the
  // address is 8009H, one past the end.
  load(0x8000, "DD 00 ED 00 DD 21 34 12 C9");
  struct Expect {
    std::uint32_t address;
    std::uint32_t length;
    std::string mnemonic;
    bool last;
  };
  const std::vector<Expect> lines = {
      {0x8000, 1, "", false},        {0x8001, 1, "NOP", false}, {0x8002, 2, "", false},
      {0x8004, 4, "LD\tIX,", false}, {0x8008, 1, "RET", true},
  };
  setup.mode = NAMING_FINAL;
  for (const Expect& e : lines) {
    decode();
    EXPECT_EQ(atEnd(), e.last);
    EXPECT_EQ(setup.line.address, e.address);
    EXPECT_EQ(setup.line.length, e.length);
    EXPECT_EQ(setup.line.mnemonic, e.mnemonic);
  }
  EXPECT_EQ(setup.address, 0x8009u);
}

// The image ends inside the instruction: memory past the buffer reads FFH
// for decoding, but the line's bytes show nothing that is not there.
TEST_F(Decoder, InstructionRunningPastTheBufferReadsFf) {
  load(0x8000, "00 C3");
  // The image ends at 8001H, so both address bytes of the JP come from past the buffer.
  at(0x8001);
  setup.mode = NAMING_FINAL;
  decode();
  EXPECT_TRUE(atEnd());
  EXPECT_EQ(setup.line.length, 3u);
  EXPECT_EQ(setup.line.mnemonic, "JP");
  EXPECT_EQ(setup.line.operand1, "0FFFFH");
  // Only C3H was loaded; the bytes read as FFH are not shown.
  EXPECT_EQ(setup.line.code, (std::array<std::uint8_t, 4>{0xC3, 0, 0, 0}));

  // DD CB fill the last two bytes, so the displacement FFH and the opcode FFH both come from past
  // the end, giving SET 7,(IX+255),A.
  load(0x8000, "00 00 DD CB");
  at(0x8002);
  decode();
  EXPECT_TRUE(atEnd());
  EXPECT_EQ(setup.line.length, 4u);
  EXPECT_EQ(setup.line.mnemonic, "SET\t7,");
  EXPECT_EQ(setup.line.operand1, "(IX+255)");
  EXPECT_EQ(setup.line.operand2, ",A");
  EXPECT_EQ(setup.line.code, (std::array<std::uint8_t, 4>{0xDD, 0xCB, 0, 0}));
}

TEST_F(Decoder, RelativeTargetsWrapToSixteenBits) {
  // JR 80H at 0000H: 0002H - 80H = -7EH, which wraps to FF82H.
  load(0x0000, "18 80 00 00");
  setup.mode = NAMING_FINAL;
  setup.options.comments = true;
  decode();
  EXPECT_EQ(setup.line.operand1, "0FF82H");
  EXPECT_EQ(setup.line.comment, "JUMP FF82h");

  load(0xFFF0, "00 00 00 00 00 00 00 00 00 00 00 00 00 18 7F 00");
  // At FFFDH, JR 7FH gives FFFFH + 7FH = 1007EH, wrapped to 007EH.
  at(0xFFFD);
  decode();
  EXPECT_EQ(setup.line.operand1, "007EH");
}

TEST_F(Decoder, DataAreaLineCoversTheRestOfTheArea) {
  load(0x8000, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  // Byte area 8000H..8009H.
  ASSERT_EQ(addDataArea(setup.dataAreas, AREA_BYTES, 0x8000, 10, 0), 0);
  setup.options.comments = true;
  setup.options.overlapAsData = true;
  at(0x8002);
  setup.mode = NAMING_FINAL;
  // Decoding from 8002H, inside the area, gives one data line up to the area end, 800AH - 8002H =
  // 8 bytes, with no text and no mark, even with /c and overlapAsData on.
  const DecodedLine area = decode();
  EXPECT_EQ(area.kind, DECODED_DATA);
  EXPECT_EQ(area.length, 8u);
  EXPECT_EQ(setup.line.address, 0x8002u);
  EXPECT_EQ(setup.line.length, 8u);
  EXPECT_EQ(setup.line.mnemonic, "");
  EXPECT_EQ(setup.line.operand1, "");
  EXPECT_EQ(setup.line.comment, "");
  EXPECT_EQ(setup.line.kindMark, 0);
  EXPECT_EQ(setup.address, 0x800Au);

  // The next line is code again.
  EXPECT_EQ(decode().kind, DECODED_INSTRUCTION);
  EXPECT_EQ(setup.line.mnemonic, "NOP");
}

TEST_F(Decoder, DataAreaLineStopsAtTheImageEnd) {
  load(0x8000, "00 00 00 00");
  // The area runs to 80FFH, but the image ends at 8003H, so the data line holds only 8002H..8003H.
  ASSERT_EQ(addDataArea(setup.dataAreas, AREA_BYTES, 0x8002, 0x100, 0), 0);
  at(0x8002);
  EXPECT_EQ(decode().kind, DECODED_DATA);
  EXPECT_TRUE(atEnd());
  EXPECT_EQ(setup.line.length, 2u);
}

TEST_F(Decoder, AnalysisPassLabelsTargetsAndFinalPassNamesThem) {
  // 1200: LD HL,(1234H)  1203: JP 1210H  1206: CALL 1220H  1209: JR 1200H
  // 120B: LD DE,1230H    120E: LD IX,(1238H)  1212: NOP ...
  std::string bytes = "2A 34 12 C3 10 12 CD 20 12 18 F5 11 30 12 DD 2A 38 12";
  // Pads the image to 40H bytes, 1200H..123FH, so every target lies inside it.
  for (int i = 18; i < 0x40; ++i) bytes += " 00";
  load(0x1200, bytes);
  // Data references get DAT, jump targets LBL and the call target MDL; JR F5H at 1209H reaches
  // 120BH - 0BH = 1200H. 1210H lies inside LD IX at 120EH..1211H, so it is labelled, yet no line
  // starts there.
  analyse();
  EXPECT_EQ(labelAt(0x1234), "DAT1234");
  EXPECT_EQ(labelAt(0x1210), "LBL1210");
  EXPECT_EQ(labelAt(0x1220), "MDL1220");
  EXPECT_EQ(labelAt(0x1200), "LBL1200");
  EXPECT_EQ(labelAt(0x1230), "DAT1230");
  EXPECT_EQ(labelAt(0x1238), "DAT1238");
  EXPECT_EQ(setup.labels.labelCount, 6u);
  EXPECT_EQ(setup.line.label, "") << "analysis passes fill no line label";

  setup.mode = NAMING_FINAL;
  at(0x1200);
  struct Expect {
    std::string label;
    std::string mnemonic;
    std::string operand1;
  };
  // The line at 1200H carries LBL1200, and numbers in operands or in the mnemonic are replaced by
  // labels.
  const std::vector<Expect> lines = {
      {"LBL1200", "LD\tHL,(DAT1234)", ""}, {"", "JP", "LBL1210"},
      {"", "CALL", "MDL1220"},             {"", "JR", "LBL1200"},
      {"", "LD\tDE,", "DAT1230"},          {"", "LD\tIX,(DAT1238)", ""},
      {"", "NOP", ""},
  };
  for (const Expect& e : lines) {
    decode();
    EXPECT_EQ(setup.line.label, e.label);
    EXPECT_EQ(setup.line.mnemonic, e.mnemonic);
    EXPECT_EQ(setup.line.operand1, e.operand1);
  }
  EXPECT_EQ(setup.labels.labelCount, 6u) << "the final pass adds no labels";
}

// A 16-bit value inside a data area with a label is written relative to it,
// and no automatic label is made for it.
TEST_F(Decoder, WordInsideALabelledDataAreaReadsRelativeToItsLabel) {
  std::string bytes = "21 34 12";
  for (int i = 3; i < 0x40; ++i) bytes += " 00";
  load(0x1200, bytes);
  // Byte area 1230H..123FH with TBL at its start; LD HL,1234H points 4 bytes into it.
  ASSERT_EQ(addDataArea(setup.dataAreas, AREA_BYTES, 0x1230, 0x10, 0), 0);
  setup.line.label = "TBL";
  setup.line.comment = "lookup table";
  ASSERT_EQ(addSymbolLabel(setup.labels, setup.line.label, setup.line.comment, 0x1230), 0);

  at(0x1200);
  setup.mode = NAMING_COLLECT;
  decode();
  // An analysis pass makes no text; it marks the base label used and
  // requests no DAT label inside the area.
  EXPECT_EQ(setup.line.operand1, "");
  EXPECT_EQ(setup.labels.entries[static_cast<std::size_t>(setup.labels.firstNamed("TBL"))].used, 1u);
  EXPECT_EQ(labelAt(0x1234), "(none)");

  setup.mode = NAMING_FINAL;
  at(0x1200);
  decode();
  // 1234H - 1230H = 4, written as TBL+4.
  EXPECT_EQ(setup.line.operand1, "TBL+4");
  EXPECT_EQ(setup.line.comment, "lookup table") << "without /c the base label's comment";

  setup.options.comments = true;
  at(0x1200);
  decode();
  EXPECT_EQ(setup.line.comment, "HL=1234h") << "with /c the row's comment";
}

TEST_F(Decoder, AddressOperandTakesTheLabelAndItsComment) {
  load(0x8000, "2A 00 90 C3 00 90 3A 34 92");
  // Area 9200H..923FH with element size 10H.
  ASSERT_EQ(addDataArea(setup.dataAreas, AREA_BYTES, 0x9200, 0x40, 0x10), 0);
  setup.line.label = "BUF";
  setup.line.comment = "input buffer";
  ASSERT_EQ(addSymbolLabel(setup.labels, setup.line.label, setup.line.comment, 0x9000), 0);
  setup.line.label = "ROWS";
  setup.line.comment = "screen rows";
  ASSERT_EQ(addSymbolLabel(setup.labels, setup.line.label, setup.line.comment, 0x9200), 0);
  setup.mode = NAMING_FINAL;

  struct Expect {
    std::string mnemonic;
    std::string operand1;
    std::string comment;
    std::string commentWithC;
  };
  // 9234H - 9200H = 34H = 52 = 16*3+4, so the offset is written as elements plus remainder. With
  // /c the JP comment keeps the number while the loads name BUF and ROWS; without /c each line
  // takes its label's comment.
  const std::vector<Expect> lines = {
      {"LD\tHL,(BUF)", "", "input buffer", "HL=(BUF)"},
      {"JP", "BUF", "input buffer", "JUMP 9000h"},
      {"LD\tA,(ROWS+16*3+4)", "", "screen rows", "A=(ROWS+16*3+4)"},
  };
  for (int comments = 0; comments <= 1; ++comments) {
    setup.options.comments = comments != 0;
    at(0x8000);
    for (const Expect& e : lines) {
      decode();
      EXPECT_EQ(setup.line.mnemonic, e.mnemonic);
      EXPECT_EQ(setup.line.operand1, e.operand1);
      EXPECT_EQ(setup.line.comment, comments ? e.commentWithC : e.comment);
    }
  }
}

TEST_F(Decoder, OverlapMarkIsTheRowKindExceptForRelativeJumps) {
  struct Case {
    const char* bytes;
    std::uint8_t mark;
  };
  // Each row kind gives its own mark. JR and a DD prefix with no row give 0, an ED pair with no
  // row counts as implied, and the CB forms, plain or indexed, share CB_GROUP_MARK.
  const std::vector<Case> cases = {
      {"00", KIND_IMPLIED},       {"3E 01", KIND_BYTE},          {"D3 01", KIND_INLINE_BYTE},
      {"DD 36 01 02", KIND_INDEXED_BYTE}, {"21 00 00", KIND_WORD}, {"ED 43 00 00", KIND_ADDRESS},
      {"18 00", 0},               {"DD 00", 0},                  {"ED 00", KIND_IMPLIED},                  {"CB 46", CB_GROUP_MARK},
      {"DD CB 01 46", CB_GROUP_MARK}, {"FD CB 01 C6", CB_GROUP_MARK}, {"DD 24", KIND_IMPLIED},
  };
  for (const Case& c : cases) {
    load(0x8000, std::string(c.bytes) + " 00 00 00");
    setup.mode = NAMING_FINAL;
    setup.options.overlapAsData = true;
    decode();
    EXPECT_EQ(setup.line.kindMark, c.mark) << c.bytes;
  }
}

TEST_F(Decoder, LineLabelOnlyInTheFinalPass) {
  load(0x8000, "C9");
  ASSERT_TRUE(addNamedLabel(setup.labels, "START", 0x8000));
  // The mode is still the NAMING_NOTE default here.
  decode();
  EXPECT_EQ(setup.line.label, "");
  at(0x8000);
  setup.mode = NAMING_FINAL;
  decode();
  EXPECT_EQ(setup.line.label, "START");
}

// What each line of an analysis pass does to the start of the code: a jump
// or call target in the image lowers it, one in a data area sets it to the
// area's last address; data references and targets outside do nothing.
TEST_F(Decoder, EachAnalysisLineSaysWhatItDoesToTheCodeStart) {
  std::string bytes =
      "C3 10 80 "  // 8000: JP 8010H
      "CD 00 90 "  // 8003: CALL 9000H, outside the image
      "18 14 "     // 8006: JR 801CH, into the area
      "21 0C 80 "  // 8008: LD HL,800CH, data
      "3A 0C 80 "  // 800B: LD A,(800CH), data in the mnemonic
      "DA 04 80";  // 800E: JP C,8004H
  for (int i = 17; i < 0x30; ++i) bytes += " 00";
  load(0x8000, bytes);
  // Area 801AH..801DH; JR 14H at 8006H reaches 8008H + 14H = 801CH inside it, so the start is set
  // to 801DH, the area's last byte.
  ASSERT_EQ(addDataArea(setup.dataAreas, AREA_BYTES, 0x801A, 4, 0), 0);
  struct Expect {
    std::uint32_t address;
    CodeStartEffect effect;
  };
  const std::vector<Expect> lines = {
      {0x8000, {false, 0x8010}}, {0x8003, {}}, {0x8006, {true, 0x801D}},
      {0x8008, {}},              {0x800B, {}}, {0x800E, {false, 0x8004}},
  };
  // Both analysis modes must give the same effects; only the COLLECT round makes the labels
  // checked after the loop.
  for (NamingMode mode : {NAMING_NOTE, NAMING_COLLECT}) {
    SCOPED_TRACE(mode);
    setup.mode = mode;
    at(0x8000);
    for (const Expect& e : lines) {
      ASSERT_EQ(setup.address, e.address);
      const DecodedLine line = decode();
      EXPECT_EQ(line.codeStart.assigns, e.effect.assigns) << std::hex << e.address;
      EXPECT_EQ(line.codeStart.value, e.effect.value) << std::hex << e.address;
    }
  }
  // Collecting made the labels.
  EXPECT_EQ(labelAt(0x8010), "LBL8010");
  EXPECT_EQ(labelAt(0x800C), "DAT800C");

  setup.mode = NAMING_FINAL;
  at(0x8000);
  EXPECT_EQ(decode().codeStart.value, UINT32_MAX) << "the final pass looks for no start";
}

TEST_F(Decoder, SeekingTheCodeStartMakesNoLabel) {
  load(0x8000, "C3 10 80 21 0C 80 00 00 00 00 00 00 00 00 00 00 00 00");
  setup.mode = NAMING_NOTE;
  at(0x8000);
  while (!atEnd()) decode();
  // NAMING_NOTE only looks for the code start: JP 8010H and LD HL,800CH leave no label.
  EXPECT_TRUE(setup.labels.entries.empty());
}

// Bytes never loaded are one gap line; an instruction that would run into
// them is data, and has nothing to say about the code start.
TEST_F(Decoder, GapsAndInstructionsCutByThemAreNoInstructions) {
  load(0x8000, "00 C3 10 80 00 00 00 00 00 00");
  // 8000H..8002H loaded, 8003H..8006H not, 8007H..8009H loaded.
  setup.image.loaded = {1, 1, 1, 0, 0, 0, 0, 1, 1, 1};
  setup.mode = NAMING_NOTE;
  struct Expect {
    DecodedKind kind;
    std::uint32_t length;
    bool gap;
  };
  // JP 8010H at 8001H would need 8003H, which is not loaded, so 8001H..8002H become a two-byte
  // data line. 8003H..8006H is one gap line of four bytes, and the three NOPs follow. None of them
  // changes the code start, the JP included.
  const std::vector<Expect> lines = {
      {DECODED_INSTRUCTION, 1, false}, {DECODED_DATA, 2, false}, {DECODED_GAP, 4, true},
      {DECODED_INSTRUCTION, 1, false}, {DECODED_INSTRUCTION, 1, false}, {DECODED_INSTRUCTION, 1, false},
  };
  for (const Expect& e : lines) {
    const std::uint32_t address = setup.address;
    const DecodedLine line = decode();
    EXPECT_EQ(line.kind, e.kind) << std::hex << address;
    EXPECT_EQ(line.length, e.length) << std::hex << address;
    EXPECT_EQ(setup.line.gap, e.gap) << std::hex << address;
    EXPECT_EQ(line.codeStart.value, UINT32_MAX) << std::hex << address;
  }
  EXPECT_TRUE(atEnd());
}

}  // namespace
