// Source written for another assembler than pasmo (/zasm for Debian's
// z80asm, /sdas for sdcc's sdasz80) assembles back into exactly the bytes it was disassembled from:
// real ROMs, random 64 KB images and sdcc programs with gaps.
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

struct Assembler {
  const char* name;
  const char* option;   // the syntax option of torvdis
  const char* command;  // assembles p.s into the raw bytes p.out
  bool fromZero;        // p.out starts at address 0, else at the first ORG
};

const Assembler ASSEMBLERS[] = {
    {"z80asm", "/zasm", "z80asm -o p.out p.s", false},
    // Linked into Intel HEX, then made a binary image from address 0.
    {"sdasz80", "/sdas", "sdasz80 -o p.rel p.s && sdldz80 -i p.ihx p.rel >/dev/null && makebin -s 65536 -p p.ihx p.out",
     true},
};

// Builds p.s with the arguments and the assembler's option and returns what
// the assembler made of it from `start` on.
Bytes assemble(const ScratchDir& dir, const Assembler& assembler, std::vector<std::string> args,
               std::uint32_t start) {
  args.push_back(assembler.option);
  std::remove((dir.path() / "p.out").c_str());
  RunResult run = runTorvdis(dir.path(), args);
  EXPECT_EQ(run.status, 0) << run.output;
  RunResult assembled = runShell(dir.path(), assembler.command);
  EXPECT_EQ(assembled.status, 0) << assembled.output;
  if (!dir.exists("p.out")) return Bytes();
  const Bytes out = dir.read("p.out");
  return assembler.fromZero ? out.substr(std::min<std::size_t>(start, out.size())) : out;
}

Bytes fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The same modes for every image: plain source, and traced source with
// address comments.
const std::vector<std::vector<std::string>> MODES = {{"/nc", "/c"}, {"/ac", "/t"}};

struct Image {
  const char* name;
  const char* path;     // a ROM file, or empty for random bytes
  std::uint32_t seed;   // random images
  std::uint32_t start;
  const char* address;
  const char* exec;
  const char* symbols;  // symbol.h, empty for none
};
void PrintTo(const Image& c, std::ostream* os) { *os << c.name; }

class OtherAssemblerRoundTrip : public testing::TestWithParam<Image> {};

TEST_P(OtherAssemblerRoundTrip, SourceAssemblesIntoTheSameBytes) {
  const Image& c = GetParam();
  Bytes image;
  if (*c.path != '\0') {
    if (!std::filesystem::exists(c.path)) GTEST_SKIP() << c.path << " is not installed";
    image = fileBytes(c.path);
  } else {
    std::mt19937 random(c.seed);
    image.assign(0x10000, '\0');
    for (char& b : image) b = static_cast<char>(random() & 0xFF);
  }
  ASSERT_FALSE(image.empty());
  ScratchDir dir;
  dir.write("p.bin", image);
  if (*c.symbols != '\0') dir.write("symbol.h", c.symbols);
  for (const Assembler& assembler : ASSEMBLERS) {
    for (const auto& mode : MODES) {
      std::vector<std::string> args{"p.bin", "/adr", c.address, c.exec};
      args.insert(args.end(), mode.begin(), mode.end());
      SCOPED_TRACE(std::string(assembler.name) + " " + mode[0] + " " + mode[1]);
      EXPECT_TRUE(assemble(dir, assembler, args, c.start) == image);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Assemblers, OtherAssemblerRoundTrip,
    testing::Values(Image{"CbiosMainAt0000", "/usr/share/cbios/cbios_main_msx1.rom", 0, 0, "0", "0",
                          "KEYS: SAS 268FH,26A3H\n"},
                    Image{"CbiosBasicAt4000", "/usr/share/cbios/cbios_basic.rom", 0, 0x4000, "4000H", "0", ""},
                    Image{"OpenseAt0000", "/usr/share/spectrum-roms/opense.rom", 0, 0, "0", "0", ""},
                    Image{"OpenseAtC000", "/usr/share/spectrum-roms/opense.rom", 0, 0xC000, "0C000H", "0C000H", ""},
                    Image{"Random64KFirst", "", 21, 0, "0", "0", ""},
                    Image{"Random64KSecond", "", 22, 0, "0", "0", ""},
                    Image{"Random64KThird", "", 23, 0, "0", "0100H", ""}),
    [](const testing::TestParamInfo<Image>& info) { return std::string(info.param.name); });

// What the symbol file brings into the source: equates outside the image,
// names relative to an area's label, text with a backslash and a quote,
// word tables naming labels, a bit-pattern area as INCBIN (/img), a
// reserved word as a name, a label inside an instruction (an equate) and
// signed displacements (/sd).
TEST(OtherAssemblerProgram, SymbolFileShapesAssembleToo) {
  const Bytes image = hexBytes(
      "21 23 80  3A 10 80  CD 0C 80  C3 05 00  C9 00 DD 77"  // LD (IX+1),A takes TBL's first byte
      " 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18"
      " 48 5C 22 4C 3B 2C 00  0C 80 05 00  3C 42 81 FF");
  ScratchDir dir;
  dir.write("p.bin", image);
  dir.write("symbol.h",
            "BDOS EQU 0005H ; system call\nLD EQU 800CH\nTBL: SA 8010H,8027H,8\nMSG SAS 8028H,802EH\n"
            "WTAB SAW 802FH,8032H\nLOGO SAB 8033H,8036H\nFF00 EQU 0FF00H\n");
  for (const Assembler& assembler : ASSEMBLERS) {
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"/nc"}, {"/ac", "/c"}, {"/nc", "/img", "/sd"}, {"/ac", "/ntab", "/x"}}) {
      std::vector<std::string> args{"p.bin", "/adr", "8000H", "8000H"};
      args.insert(args.end(), extra.begin(), extra.end());
      SCOPED_TRACE(std::string(assembler.name) + " " + extra.back());
      EXPECT_TRUE(assemble(dir, assembler, args, 0x8000) == image) << dir.read("p.s");
    }
  }
}

// sdcc programs with gaps: the bytes at the loaded addresses must be the
// input's (srec_cmp compares addresses as well as bytes).
class OtherAssemblerSdcc : public testing::TestWithParam<const char*> {};

TEST_P(OtherAssemblerSdcc, SourceAssemblesIntoTheLoadedBytes) {
  ScratchDir dir;
  dir.write("p.ihx", fileBytes(std::string(TORVDIS_SOURCE_DIR) + "/tests/fixtures/sdcc/" + GetParam() + ".ihx"));
  for (const Assembler& assembler : ASSEMBLERS) {
    SCOPED_TRACE(assembler.name);
    assemble(dir, assembler, {"p.ihx", "/nc", "/c"}, 0);
    // The fixtures start at 0000H, where the raw output starts too.
    RunResult cropped = runShell(dir.path(), "srec_cat p.out -binary -o out.ihx -intel && "
                                             "srec_cat -disable-sequence-warnings out.ihx -intel -crop -within p.ihx "
                                             "-intel -o crop.ihx -intel && "
                                             "srec_cmp -disable-sequence-warnings p.ihx -intel crop.ihx -intel");
    EXPECT_EQ(cropped.status, 0) << cropped.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Sdcc, OtherAssemblerSdcc, testing::Values("checksum", "dispatch", "sort"));
}  // namespace
