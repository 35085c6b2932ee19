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

// pasmo beside them, for the tests that every assembler must pass.
const Assembler EVERY_ASSEMBLER[] = {
    {"pasmo", "/nc", "pasmo --bin p.s p.out", false},
    ASSEMBLERS[0],
    ASSEMBLERS[1],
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
  // Random images: stretches of one value at every 1000H, which the
  // trace's data and a fill area write as DEFS (sdasz80: .rept).
  bool withFill = false;
};
void PrintTo(const Image& c, std::ostream* os) { *os << c.name; }

// From 0x100 bytes into each 4 KB on, a stretch of 0x40 bytes of the page's
// number (00H, 10H, ..., F0H), one of 0x11 bytes of FFH and one of 2 bytes.
void addFill(Bytes& image) {
  for (std::size_t page = 0; page + 0x200 <= image.size(); page += 0x1000) {
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(page + 0x100), 0x40, static_cast<char>(page >> 8));
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(page + 0x150), 0x11, '\xFF');
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(page + 0x170), 2, '\x55');
  }
}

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
    if (c.withFill) addFill(image);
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
      if (c.withFill) {
        const char* fill = std::string(assembler.name) == "sdasz80" ? "\t.rept\t" : "\tDEFS\t";
        EXPECT_NE(dir.read("p.s").find(fill), std::string::npos);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Assemblers, OtherAssemblerRoundTrip,
    testing::Values(Image{"CbiosMainAt0000", "/usr/share/cbios/cbios_main_msx1.rom", 0, 0, "0", "0",
                          "KEYS: SAS 268FH,26A3H\n"},
                    Image{"CbiosBasicAt4000", "/usr/share/cbios/cbios_basic.rom", 0, 0x4000, "4000H", "0", ""},
                    // Operands written as the symbol file says: sums of numbers and labels.
                    Image{"CbiosMainWithOperandStatements", "/usr/share/cbios/cbios_main_msx1.rom", 0, 0, "0", "0",
                          "V EQU 1B00H\nOPERAND 0340H,400H+400H\nOPERAND 07A8H,V+0BFH\nOPERAND 079AH,1BBFH\n"},
                    Image{"OpenseAt0000", "/usr/share/spectrum-roms/opense.rom", 0, 0, "0", "0", ""},
                    // Its error restart declared: the error bytes are data.
                    Image{"OpenseWithInlineErrorCodes", "/usr/share/spectrum-roms/opense.rom", 0, 0, "0", "0",
                          "INLINE 0008H,1\n"},
                    Image{"OpenseAtC000", "/usr/share/spectrum-roms/opense.rom", 0, 0xC000, "0C000H", "0C000H", ""},
                    Image{"Random64KFirst", "", 21, 0, "0", "0", ""},
                    Image{"Random64KSecond", "", 22, 0, "0", "0", ""},
                    Image{"Random64KThird", "", 23, 0, "0", "0100H", ""},
                    // Fill found by the trace, and declared: a fill area over
                    // fill, random bytes and a label inside.
                    Image{"Random64KWithFill", "", 24, 0, "0", "0", "SAF 3100H,31FFH\nIN SAF 5000H,50FFH\nX EQU 5120H\n", true}),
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

// Symbol files whose names are the automatic names (LBL, MDL and DAT with
// addresses in and out of the image, some with a suffix) for other
// addresses: no name may stand for two addresses in the source. The image
// jumps to, calls and loads the addresses the names are made of and their
// values, so that the automatic labels meet the symbol file's names. Some
// names are reserved words, whose safe spellings must not collide either.
// Every assembler, pasmo included, gives the bytes back.
TEST(SymbolNames, AutomaticFormsAndReservedWordsInTheSymbolFileNeverBreakTheSource) {
  constexpr std::uint32_t START = 0x8000;
  constexpr std::size_t SIZE = 0x800;
  const char* const prefixes[] = {"LBL", "MDL", "DAT"};
  const char* const reserved[] = {"NZ", "_NZ", "ld", "_ld", "C", "IXh", "X@1", "X_1", "END", "C_LOOP", "_C_LOOP"};
  const std::uint8_t referencing[] = {0xC3, 0xCD, 0x21, 0x3A, 0xCA, 0xC4, 0x01, 0x32};
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto address = [&] {
      // Mostly inside the image, some outside it.
      return random() % 4 != 0 ? START + random() % SIZE : static_cast<std::uint32_t>(random() % 0x10000);
    };
    std::vector<std::uint32_t> pool;
    std::string symbols;
    for (int i = 0; i < 24; ++i) {
      const std::uint32_t named = address();
      const std::uint32_t value = address();
      pool.push_back(named);
      pool.push_back(value);
      char line[48];
      if (random() % 6 == 0) {
        std::snprintf(line, sizeof line, "%s EQU %05XH\n", reserved[random() % std::size(reserved)], value);
      } else {
        std::snprintf(line, sizeof line, "%s%04X%s EQU %05XH\n", prefixes[random() % 3], named,
                      random() % 5 == 0 ? "_1" : "", value);
      }
      symbols += line;
    }
    Bytes image(SIZE, '\0');
    for (char& b : image) b = static_cast<char>(random() & 0xFF);
    for (std::size_t at = 0; at + 3 <= SIZE; at += 3 + random() % 6) {
      const std::uint32_t target = pool[random() % pool.size()];
      image[at] = static_cast<char>(referencing[random() % std::size(referencing)]);
      image[at + 1] = static_cast<char>(target & 0xFF);
      image[at + 2] = static_cast<char>(target >> 8);
    }
    ScratchDir dir;
    dir.write("p.bin", image);
    dir.write("symbol.h", symbols);
    for (const Assembler& assembler : EVERY_ASSEMBLER) {
      for (const char* mode : {"/nc", "/t"}) {
        SCOPED_TRACE(std::string(assembler.name) + " " + mode);
        std::vector<std::string> args{"p.bin", "/adr", "8000H", "/nc"};
        if (std::string(mode) == "/t") args.push_back("/t");
        EXPECT_TRUE(assemble(dir, assembler, args, START) == image) << symbols;
      }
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

INSTANTIATE_TEST_SUITE_P(Sdcc, OtherAssemblerSdcc, testing::Values("checksum", "dispatch", "sort"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
}  // namespace
