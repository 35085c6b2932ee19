// Assembler source written by torvdis must assemble (with pasmo) back into
// exactly the bytes it was disassembled from.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {
using Bytes = std::string;

// Builds prog.s from the image with the arguments, assembles it with pasmo
// and returns what pasmo produced.
Bytes roundTrip(const ScratchDir& dir, const std::vector<std::string>& args) {
  RunResult run = runTorvdis(dir.path(), args);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("DISASSEMBLY COMPLETE\n"), std::string::npos) << run.output;
  RunResult pasmo = runShell(dir.path(), "pasmo --bin p.s p.out");
  EXPECT_EQ(pasmo.status, 0) << pasmo.output;
  return dir.exists("p.out") ? dir.read("p.out") : Bytes();
}

struct RandomImage {
  const char* name;
  std::uint32_t seed;
  std::uint32_t start;
  std::size_t size;
  // From 0x100 bytes into each 4 KB on, 0x40 bytes of one value and 0x11 of
  // FFH: fill that the trace writes as DEFS.
  bool withFill = false;
};
void PrintTo(const RandomImage& c, std::ostream* os) { *os << c.name; }

class RandomRoundTrip : public testing::TestWithParam<RandomImage> {};

TEST_P(RandomRoundTrip, SourceAssemblesIntoTheSameBytes) {
  const RandomImage& c = GetParam();
  std::mt19937 random(c.seed);
  Bytes image(c.size, '\0');
  for (char& b : image) b = static_cast<char>(random() & 0xFF);
  for (std::size_t page = 0; c.withFill && page + 0x200 <= image.size(); page += 0x1000) {
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(page + 0x100), 0x40, static_cast<char>(page >> 8));
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(page + 0x150), 0x11, '\xFF');
  }
  ScratchDir dir;
  dir.write("p.bin", image);
  if (c.withFill) dir.write("symbol.h", "SAF 0F00H,0FFFH\n");
  char address[8];
  std::snprintf(address, sizeof address, "%05XH", c.start);
  // Traced, the same bytes are mostly data between a few paths of code.
  const std::vector<std::vector<std::string>> modes = {{"/nc"}, {"/ac"}, {"/nc", "/t"}, {"/ac", "/t"}};
  for (const auto& mode : modes) {
    std::vector<std::string> args{"p.bin", "/adr", address};
    args.insert(args.end(), mode.begin(), mode.end());
    SCOPED_TRACE(args.back());
    EXPECT_TRUE(roundTrip(dir, args) == image);
    if (c.withFill) EXPECT_NE(dir.read("p.s").find("\tDEFS\t"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Pasmo, RandomRoundTrip,
                         testing::Values(RandomImage{"Full64KAt0000", 1, 0x0000, 0x10000},
                                         RandomImage{"FourKAt8000", 3, 0x8000, 0x1000},
                                         RandomImage{"FiveKAtC000", 4, 0xC000, 0x1400},
                                         RandomImage{"FillAt0000", 5, 0x0000, 0x4000, true}),
                         [](const testing::TestParamInfo<RandomImage>& info) { return std::string(info.param.name); });

// Every reserved word as a symbol-file name, each used by the program:
// the source spells them so that pasmo takes them and gives back the bytes.
TEST(PasmoSymbolNames, ReservedWordsAssembleUnderTheirSafeSpelling) {
  const char* const words[] = {"A", "c", "NZ", "PO", "ld", "OUT", "HL", "IXh", "ORG", "EQU", "DB", "END",
                               "HIGH", "LOW", "MOD", "INCBIN", "X@Y", "DEFS", "NOT", "SLL", "F", "sp"};
  std::string symbols;
  Bytes image;
  std::uint32_t value = 0x9000;
  for (const char* word : words) {
    char line[40];
    std::snprintf(line, sizeof line, "%s EQU %05XH\n", word, value);
    symbols += line;
    image += hexBytes("CD");  // CALL value
    image += static_cast<char>(value & 0xFF);
    image += static_cast<char>(value >> 8);
    value += 0x10;
  }
  image += hexBytes("C9");
  ScratchDir dir;
  dir.write("p.bin", image);
  dir.write("symbol.h", symbols);
  for (const char* mode : {"/nc", "/ac"}) {
    SCOPED_TRACE(mode);
    EXPECT_TRUE(roundTrip(dir, {"p.bin", "/adr", "8000H", mode}) == image);
    EXPECT_NE(dir.read("p.s").find("\tCALL\t_NZ"), std::string::npos);
  }
}

// /img source includes a file of exactly the bit-pattern area's bytes.
TEST(PasmoProgram, ExtractedAreasAssembleFromTheirBytesFiles) {
  ScratchDir dir;
  const Bytes image = hexBytes("21 00 80 C9 3C 42 81 81 42 3C 00 FF 18 24 C9");
  dir.write("p.bin", image);
  dir.write("symbol.h", "LOGO SAB 8004H,8009H\n SAB 800AH,800DH,2\n");
  for (const char* mode : {"/nc", "/ac"}) {
    SCOPED_TRACE(mode);
    EXPECT_TRUE(roundTrip(dir, {"p.bin", "/adr", "8000H", "8000H", "/img", mode}) == image);
    EXPECT_NE(dir.read("p.s").find("\tINCBIN\t\"Img800A.bin\""), std::string::npos) << dir.read("p.s");
    EXPECT_TRUE(dir.exists("LOGO.bmp"));
  }
}

// Real programs: the ROMs of Debian's cbios and opense-basic packages, at
// their own address and, for the 16 KB BASIC, at C000H too, where three of
// its relative jumps reach around the top of memory.
struct RomImage {
  const char* name;
  const char* path;
  const char* address;
  const char* exec;
  const char* symbols;  // symbol.h, empty for none
};

class RomRoundTrip : public testing::TestWithParam<RomImage> {};

TEST_P(RomRoundTrip, SourceAssemblesIntoTheSameBytes) {
  const RomImage& c = GetParam();
  if (!std::filesystem::exists(c.path)) GTEST_SKIP() << c.path << " is not installed";
  std::ifstream in(c.path, std::ios::binary);
  const Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(image.empty());
  ScratchDir dir;
  dir.write("p.bin", image);
  if (*c.symbols != '\0') dir.write("symbol.h", c.symbols);
  // Traced, the ROM's tables and texts are data around the code it reaches.
  const std::vector<std::vector<std::string>> modes = {{"/nc"}, {"/ac"}, {"/nc", "/t"}, {"/ac", "/t"}};
  for (const auto& mode : modes) {
    std::vector<std::string> args{"p.bin", "/adr", c.address, c.exec, "/c"};
    args.insert(args.end(), mode.begin(), mode.end());
    SCOPED_TRACE(args.back());
    EXPECT_TRUE(roundTrip(dir, args) == image);
  }
}

INSTANTIATE_TEST_SUITE_P(Pasmo, RomRoundTrip,
                         testing::Values(
                             // With its keyboard table (a backslash among the keys) as text.
                             RomImage{"CbiosMainAt0000", "/usr/share/cbios/cbios_main_msx1.rom", "0", "0",
                                      "KEYS: SAS 268FH,26A3H\n"},
                             RomImage{"CbiosBasicAt4000", "/usr/share/cbios/cbios_basic.rom", "4000H", "0", ""},
                             RomImage{"OpenseAt0000", "/usr/share/spectrum-roms/opense.rom", "0", "0", ""},
                             RomImage{"OpenseAtC000", "/usr/share/spectrum-roms/opense.rom", "0C000H", "0C000H", ""}),
                         [](const testing::TestParamInfo<RomImage>& info) { return std::string(info.param.name); });

// The pieces of real programs that assemblers read differently: quoted text
// with a backslash in it (a keyboard table) is written with the backslash
// outside the quotes.
TEST(PasmoProgram, BackslashInTextStaysOneByte) {
  ScratchDir dir;
  const Bytes image = hexBytes("30 31 2D 3D 5C 5B 5D 3B 27 60 2C 2E 2F 00");
  dir.write("p.bin", image);
  dir.write("symbol.h", "KEYS: SAS 8000H,800DH\n");
  for (const char* mode : {"/nc", "/ac"}) {
    SCOPED_TRACE(mode);
    EXPECT_TRUE(roundTrip(dir, {"p.bin", "/adr", "8000H", "0", mode}) == image);
    const std::string source = dir.read("p.s");
    EXPECT_NE(source.find("\tDB\t\"01-=\""), std::string::npos) << source;
    EXPECT_NE(source.find("\tDB\t05CH"), std::string::npos) << source;
    EXPECT_NE(source.find("\tDB\t\"[];'`,./\""), std::string::npos) << source;
  }
}

// A program of every instruction group, with leading data, data areas of the
// four kinds, labels outside the image and inside instructions, and the
// byte sequences no instruction can say: a prefix without an instruction,
// ED pairs without an instruction, ED 63/ED 6B (assemblers pick the shorter
// 22/2A forms), the undocumented forms without a common spelling and a jump
// cut off by the end of the image.
const char* PROGRAM = R"(WORK	EQU	0F800H
	ORG	8000H
	DB	01H,02H,41H,42H
START:	LD	SP,0F000H
	LD	A,12H
	LD	B,A
	LD	HL,TABLE
	LD	(IX+5),7
	LD	E,(IY+200)
	LD	(WORK),A
	LD	A,(WORK+1)
	LD	HL,(WORDS)
	LD	(WORDS+2),HL
	LD	BC,(WORK)
	LD	(WORK),DE
	LD	SP,(WORK)
	LD	IX,1234H
	LD	IY,(WORK)
	LD	(WORK),IX
	LD	SP,IY
	LD	IXH,5
	LD	B,IXL
	LD	(HL),A
	LD	A,(BC)
	LD	(DE),A
	PUSH	IX
	POP	IY
	PUSH	AF
	POP	BC
	EX	(SP),HL
	EX	(SP),IX
	EX	AF,AF'
	EXX
	EX	DE,HL
	ADD	A,B
	ADC	A,(HL)
	SUB	12H
	SBC	A,(IX+1)
	AND	IYH
	XOR	A
	OR	(IY+2)
	CP	0FFH
	ADD	A,IXL
	INC	(HL)
	INC	(IX+9)
	DEC	IX
	INC	SP
	ADD	HL,DE
	ADC	HL,SP
	SBC	HL,BC
	ADD	IX,SP
	ADD	IY,IY
	DAA
	CPL
	NEG
	SCF
	CCF
	RLCA
	RRCA
	RLA
	RRA
	RLC	B
	RRC	C
	RL	D
	RR	E
	SLA	H
	SRA	L
	SLL	A
	SRL	(HL)
	SLA	(IX+3)
	RR	(IY+255)
	BIT	7,A
	SET	0,(IY+4)
	RES	3,(HL)
	BIT	2,(IX+0)
	RLD
	RRD
	IM	0
	IM	1
	IM	2
	DI
	EI
	LD	I,A
	LD	A,R
	LD	R,A
	LD	A,I
	IN	A,(0FEH)
	OUT	(12H),A
	IN	C,(C)
	OUT	(C),E
	LDI
	LDIR
	LDD
	LDDR
	CPI
	CPIR
	CPD
	CPDR
	INI
	INIR
	IND
	INDR
	OUTI
	OTIR
	OUTD
	OTDR
	LD	B,3
LOOP:	DJNZ	LOOP
	JR	C,LOOP
	JR	NEXT
	DB	0DDH
	NOP
	DB	0EDH
	NOP
	DB	0EDH,70H
	DB	0EDH,71H
	DB	0EDH,54H
	DB	0EDH,77H
	DB	0DDH,0CBH,5,0
	DB	0FDH,0CBH,80H,0C7H
	LD	IXH,IXL
	LD	IYL,IYL
NEXT:	JP	Z,START
	JP	(HL)
	JP	(IX)
	JP	(IY)
	CALL	NC,SUB1
	CALL	SUB1
	CALL	0005H
	CALL	PO,0F000H
	RST	00H
	RST	38H
	RET	PE
	RET
	RETI
	RETN
	JP	MIDDLE+1
MIDDLE:	LD	HL,3E00H
	DB	0EDH,63H
	DW	WORK
	DB	0EDH,6BH
	DW	TABLE
	LD	HL,WORDS+3
	HALT
SUB1:	RET
TEXT:	DB	"HELLO, WORLD",0,"A"
WORDS:	DW	START,1234H,0A000H
	DB	0A5H
BITS:	DB	41H,0FFH
TABLE:	DB	1,2,3,4,5,6
TABLEEND:
	JP	NEXT
	DB	0C3H
)";

// The value of a symbol in pasmo's symbol listing ("NAME\t\tEQU 08004H").
std::uint32_t symbolValue(const std::string& listing, const std::string& name) {
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(name + "\t", 0) != 0) continue;
    std::size_t equ = line.find("EQU ");
    if (equ != std::string::npos) return static_cast<std::uint32_t>(std::stoul(line.substr(equ + 4), nullptr, 16));
  }
  ADD_FAILURE() << "no symbol " << name;
  return 0;
}

std::string hexNumber(std::uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%05XH", value);
  return text;
}

TEST(PasmoProgram, EveryInstructionGroupAndDataAreaRoundTrips) {
  ScratchDir dir;
  dir.write("prog.asm", PROGRAM);
  RunResult assembled = runShell(dir.path(), "pasmo --bin prog.asm p.bin prog.sym");
  ASSERT_EQ(assembled.status, 0) << assembled.output;
  const Bytes image = dir.read("p.bin");
  const std::string symbols = dir.read("prog.sym");
  auto at = [&](const char* name) { return symbolValue(symbols, name); };
  dir.write("symbol.h", "WORK EQU 0F800H ; work area\n"
                        "TEXT: SAS " + hexNumber(at("TEXT")) + "," + hexNumber(at("WORDS") - 1) + "\n" +
                        "WORDS: SAW " + hexNumber(at("WORDS")) + "," + hexNumber(at("BITS") - 1) + "\n" +
                        "BITS: SAB " + hexNumber(at("BITS")) + "," + hexNumber(at("TABLE") - 1) + "\n" +
                        "TABLE: SA " + hexNumber(at("TABLE")) + "," + hexNumber(at("TABLEEND") - 1) + ",2\n");
  const std::string start = hexNumber(at("START"));
  const std::vector<std::vector<std::string>> runs = {
      {"p.bin", "/adr", "8000H", start, "/s", "/nc"},
      {"p.bin", "/adr", "8000H", start, "/s", "/ac", "/c"},
      {"p.bin", "/adr", "8000H", start, "/nc", "/d"},
      {"p.bin", "/adr", "8000H", start, "/ac", "/ntab"},
      {"p.bin", "/adr", "8000H", start, "/sd", "/nc"},
      {"p.bin", "/adr", "8000H", start, "/t", "/nc"},
      {"p.bin", "/adr", "8000H", start, "/t", "/ac", "/c"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[4] + " " + args[5]);
    EXPECT_TRUE(roundTrip(dir, args) == image);
    const std::string source = dir.read("p.s");
    // The areas and the equates took effect, so the round trip covered them.
    for (const char* piece : {"WORK\tEQU\t0F800H\t; work area\n", "\"HELLO, WORLD\"", "START\n", "0A5H",
                              "01000001B", "TABLE:"}) {
      EXPECT_NE(source.find(piece), std::string::npos) << piece;
    }
    // Traced, everything behind JP (HL) is data that nothing reaches.
    if (args[4] == "/t") {
      EXPECT_NE(source.find("\tDB\t0DDH,0E9H,0FDH,0E9H"), std::string::npos) << source;
      continue;
    }
    for (const char* piece : {"0EDH,063H,000H,0F8H", "0EDH,06BH,", "0EDH,070H", "0EDH,054H", "0DDH,0CBH,005H,000H",
                              "IXh,IXl"}) {
      EXPECT_NE(source.find(piece), std::string::npos) << piece;
    }
    // A jump into the middle of an instruction names a label that no line
    // shows, unless /d writes that instruction as bytes.
    char inside[24];
    std::snprintf(inside, sizeof inside, "LBL%04X\tEQU\t", at("MIDDLE") + 1);
    const bool asData = args[5] == "/d";
    EXPECT_EQ(source.find(inside) != std::string::npos, !asData) << inside;
  }
}
}  // namespace
