// --utf8: the listing's character column and string areas as UTF-8 in the
// machine's character set (5CH the yen sign, 7EH the overline, the
// half-width katakana as U+FF61-U+FF9F), every byte the machine prints no
// letter for as a blank; source keeps its bytes.
#include <filesystem>
#include <fstream>

#include "e2e_support.h"
#include "listing_frame.h"

namespace {
// LD A,7EH / LD A,0A0H / LD A,0A1H / LD A,0DFH / LD A,0E0H / LD A,7FH / LD A,5CH / RET,
// then a string area: "ｱｲ" (B1 B2), A0H, "A", E0H.
const std::string PROG = std::string("\x3E\x7E\x3E\xA0\x3E\xA1\x3E\xDF\x3E\xE0\x3E\x7F\x3E\x5C\xC9"
                                     "\xB1\xB2\xA0\x41\xE0",
                                     20);
const std::string SYMBOLS = "TEXT SAS 700FH,7013H\n";
const std::string KA = "\xEF\xBD\xB1";  // U+FF71, the byte B1H
const std::string KI = "\xEF\xBD\xB2";  // U+FF72, B2H

const std::string UTF8_LISTING = listingFile(
    "p.bin",
    "7000: 3E7E\t\">\xE2\x80\xBE\"\t\tLD\tA,07EH\n"  // U+203E, the overline
    "7002: 3EA0\t\"> \"\t\tLD\tA,0A0H\n"
    "7004: 3EA1\t\">\xEF\xBD\xA1\"\t\tLD\tA,0A1H\n"   // U+FF61
    "7006: 3EDF\t\">\xEF\xBE\x9F\"\t\tLD\tA,0DFH\n"  // U+FF9F
    "7008: 3EE0\t\"> \"\t\tLD\tA,0E0H\n"
    "700A: 3E7F\t\"> \"\t\tLD\tA,07FH\n"
    "700C: 3E5C\t\">\xC2\xA5\"\t\tLD\tA,05CH\n"  // U+00A5, the yen sign
    "700E: C9\t\"\xEF\xBE\x89\"\t\tRET\t\n"  // U+FF89
    "700F: \t\t\tTEXT:\t\n"
    "700F: B1B2A041\t\"" + KA + KI + " A\"\t\tDB\t\"" + KA + KI + " A \"\n"
    "7013: E0\t\" \"\t\t\t\n",
    {.start = 0x7000, .end = 0x7013}, mapList("p.bin", {{"TEXT", 0x700F}}));

TEST(Utf8Listing, CharactersAndTextAsUtf8) {
  ScratchDir dir;
  dir.write("p.bin", PROG);
  dir.write("symbol.h", SYMBOLS);
  const RunResult run = runTorvdis(dir.path(), {"p.bin", "/adr", "7000H", "--utf8"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, passConsole("p.bin", 2, {.beforeInput = "Read Symbol file.\n"}));
  EXPECT_EQ(describeBytes(dir.read("p.lst")), describeBytes(UTF8_LISTING));
}

// Without the option the listing keeps the machine's bytes; the source keeps
// them with the option too, so that it assembles into the same image.
TEST(Utf8Listing, OtherwiseTheBytesStay) {
  ScratchDir dir;
  dir.write("p.bin", PROG);
  dir.write("symbol.h", SYMBOLS);
  ASSERT_EQ(runTorvdis(dir.path(), {"p.bin", "/adr", "7000H"}).status, 0);
  const std::string plain = dir.read("p.lst");
  EXPECT_NE(plain.find("\"\xB1\xB2\xA0" "A\""), std::string::npos) << describeBytes(plain);
  EXPECT_EQ(plain.find('\xEF'), std::string::npos);
  for (const char* mode : {"/nc", "/ac"}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(runTorvdis(dir.path(), {"p.bin", "/adr", "7000H", mode}).status, 0);
    const std::string without = dir.read("p.s");
    ASSERT_EQ(runTorvdis(dir.path(), {"p.bin", "/adr", "7000H", mode, "--utf8"}).status, 0);
    EXPECT_EQ(describeBytes(dir.read("p.s")), describeBytes(without));
  }
}

// Real ROMs, whose code and tables hold every byte value: iconv takes the
// whole listing as UTF-8 (without the option it stops at the first A0H).
struct Rom {
  const char* name;
  const char* path;
};

class Utf8Rom : public testing::TestWithParam<Rom> {};

TEST_P(Utf8Rom, ListingIsValidUtf8) {
  const Rom& rom = GetParam();
  if (!std::filesystem::exists(rom.path)) GTEST_SKIP() << rom.path << " is not installed";
  ScratchDir dir;
  std::filesystem::copy_file(rom.path, dir.path() / "rom.bin");
  for (const char* mode : {"/c", "/t"}) {
    SCOPED_TRACE(mode);
    const RunResult run = runShell(dir.path(), std::string(TORVDIS_BINARY) + " rom.bin /adr 0 0 " + mode +
                                                   " --utf8 -o - 2>/dev/null | iconv -f UTF-8 -t UTF-8 | wc -l");
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(runTorvdis(dir.path(), {"rom.bin", "/adr", "0", "0", mode}).status, 0);
    const std::string listing = dir.read("rom.lst");
    // Every line came through.
    const auto lines = std::count(listing.begin(), listing.end(), '\n');
    EXPECT_EQ(std::stol(run.output), lines);
    EXPECT_GT(lines, 5000);
  }
}

INSTANTIATE_TEST_SUITE_P(Roms, Utf8Rom,
                         testing::Values(Rom{"Cbios", "/usr/share/cbios/cbios_main_msx1.rom"},
                                         Rom{"OpenseBasic", "/usr/share/spectrum-roms/opense.rom"}),
                         [](const testing::TestParamInfo<Rom>& info) { return std::string(info.param.name); });
}  // namespace
