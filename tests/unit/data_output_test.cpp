// Data statements: byte lines, the four area kinds, ranges and the /db output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "front/run.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "listing/data_output.h"
#include "output_run_fixture.h"

namespace {
namespace fs = std::filesystem;

// Writes data statements through the run's text sink and compares the output file's text. SetUp
// selects source mode (sourceMode 1), so a test that wants the listing form sets sourceMode 0
// itself.
class DataOutputTest : public OutputRunTest {
 protected:
  void SetUp() override {
    OutputRunTest::SetUp();
    run_.options.sourceMode = 1;
  }
  // Fills the run's image with bytes at address start; end is the inclusive last address, start +
  // size - 1.
  void load(std::uint32_t start, const std::vector<std::uint8_t>& bytes) {
    MemoryImage& image = run_.image;
    image.allocate(static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), image.data.begin());
    image.start = start;
    image.length = static_cast<std::uint32_t>(bytes.size());
    image.end = start + image.length - 1;
  }

  std::uint32_t lastOffset() const { return run_.image.length - 1; }

  // Hands what `make` makes of the image to the text sink of the run's layout.
  template <typename Make>
  void writeData(Make make) {
    // The sink takes the run's text layout and the emitter the run's labels, so labels added
    // before the call show up in the output; sink.end() runs only after make has written all its
    // lines.
    TextLineSink sink(run_.outputFile, textLayoutOf(run_));
    const FinalPassInput input = finalPassInputOf(run_);
    LineEmitter emitter(sink, run_.labels, false);
    DataLines data(input, emitter);
    make(data);
    sink.end();
  }
  // first and last are offsets into the image, not addresses: 0..5 covers 8000H..8005H in the
  // tests below.
  void writeByteLines(std::uint32_t first, std::uint32_t last) {
    writeData([&](DataLines& data) { data.bytes(first, last); });
  }
  void writeDataRange(std::uint32_t first, std::uint32_t last) {
    writeData([&](DataLines& data) { data.range(first, last); });
  }
};

TEST_F(DataOutputTest, ByteLinesHoldFourBytes) {
  load(0x8000, {1, 2, 3, 4, 5, 6});
  writeByteLines(0, 5);
  // Six bytes give a full line of four and a line with the remaining two; each value is three hex
  // digits with H.
  EXPECT_EQ(written(), "\tDB\t001H,002H,003H,004H\n\tDB\t005H,006H\n");
}

TEST_F(DataOutputTest, LabelledByteStartsANewLine) {
  load(0x8000, {1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(addNamedLabel(run_.labels, "HERE", 0x8002));
  writeByteLines(0, 5);
  // The label at 8002H, offset 2, ends the line after two bytes and gets a line of its own before
  // the rest.
  EXPECT_EQ(written(), "\tDB\t001H,002H\nHERE:\t\n\tDB\t003H,004H,005H,006H\n");
}

TEST_F(DataOutputTest, StringAreaInTheListing) {
  run_.options.sourceMode = 0;
  load(0x9000, {0x48, 0x45, 0x4C, 0x4C, 0x4F, 0x00, 0x41});
  ASSERT_EQ(addDataArea(run_.dataAreas, AREA_STRING, 0x9000, 7, 0), 0);
  writeDataRange(0, 6);
  // In the listing each line shows the address, up to four code bytes and their characters.
  // "HELLO" is one DB, but its fifth byte needs a second listing line with empty statement
  // columns. The 00H byte is written as a number, and 41H starts a new string.
  EXPECT_EQ(written(),
            "9000: 48454C4C\t\"HELL\"\t\tDB\t\"HELLO\"\n"
            "9004: 4F\t\"O\"\t\t\t\n"
            "9005: 00\t\" \"\t\tDB\t000H\n"
            "9006: 41\t\"A\"\t\tDB\t\"A\"\n");
}

TEST_F(DataOutputTest, StringAreaInTheSourceHasNoContinuationLines) {
  load(0x9000, {0x48, 0x45, 0x4C, 0x4C, 0x4F, 0x00, 0x41});
  ASSERT_EQ(addDataArea(run_.dataAreas, AREA_STRING, 0x9000, 7, 0), 0);
  writeDataRange(0, 6);
  // The source form drops the continuation line, leaving one DB per run.
  EXPECT_EQ(written(), "\tDB\t\"HELLO\"\n\tDB\t000H\n\tDB\t\"A\"\n");
}

TEST_F(DataOutputTest, StringsBreakAt32CharactersAndAtLabels) {
  std::vector<std::uint8_t> bytes(40, 'x');
  bytes[36] = 0xE0;  // text, although the character column shows it blank
  bytes[37] = '"';   // never inside a quoted string
  load(0x9000, bytes);
  ASSERT_EQ(addDataArea(run_.dataAreas, AREA_STRING, 0x9000, 40, 0), 0);
  ASSERT_TRUE(addNamedLabel(run_.labels, "TAIL", 0x9000 + 34));
  writeDataRange(0, 39);
  // Offsets 0..31 fill one 32-character string and 32..33 end at TAIL on offset 34. Offsets 34..36
  // run up to the quote at 37 and include E0H, the quote is written as 022H, and 38..39 end the
  // area.
  EXPECT_EQ(written(), "\tDB\t\"" + std::string(32, 'x') + "\"\n" +
                           "\tDB\t\"xx\"\n"
                           "TAIL:\t\n\tDB\t\"xx\xE0\"\n"
                           "\tDB\t022H\n"
                           "\tDB\t\"xx\"\n");
}

TEST_F(DataOutputTest, WordsNameTheirLabels) {
  load(0x8000, {0x34, 0x12, 0x00, 0x80, 0x00, 0xA0});
  ASSERT_EQ(addDataArea(run_.dataAreas, AREA_WORDS, 0x8000, 6, 0), 0);
  LineRecord symbol;
  symbol.label = "ENTRY";
  symbol.comment = "the entry point";
  // The LineRecord only carries the label and its comment into addSymbolLabel.
  ASSERT_EQ(addSymbolLabel(run_.labels, symbol.label, symbol.comment, 0x8000), 0);
  writeDataRange(0, 5);
  // ENTRY at 8000H gets its own line with its comment. The words are little-endian, so 34H 12H
  // reads 1234H; 8000H is written as ENTRY with the label's comment, and A000H, which has no
  // label, as 0A000H.
  EXPECT_EQ(written(),
            "ENTRY:\t\t\t\t\t; the entry point\n"
            "\tDW\t01234H\n"
            "\tDW\tENTRY\t\t\t; the entry point\n"
            "\tDW\t0A000H\n");
}

TEST_F(DataOutputTest, OddWordAreaWritesEveryByteOnce) {
  // A three-byte word area, then one byte outside every area.
  load(0x8000, {0x34, 0x12, 0x56, 0x78});
  ASSERT_EQ(addDataArea(run_.dataAreas, AREA_WORDS, 0x8000, 3, 0), 0);
  writeDataRange(0, 3);
  // The area's third byte cannot form a word and is written as a DB line, then 78H, outside the
  // area, as another.
  EXPECT_EQ(written(), "\tDW\t01234H\n\tDB\t056H\n\tDB\t078H\n");
}

TEST_F(DataOutputTest, RangeEndingInsideAWordAreaAdvances) {
  load(0x8000, {0x00, 0x34, 0x12, 0x56});
  ASSERT_EQ(addDataArea(run_.dataAreas, AREA_WORDS, 0x8001, 3, 0), 0);
  // The range ends at offset 1, the first byte of the word area, so 34H is written alone as a byte
  // rather than as a word reaching past the range.
  writeDataRange(0, 1);
  EXPECT_EQ(written(), "\tDB\t000H\n\tDB\t034H\n");
}

TEST_F(DataOutputTest, BitsAreaWritesBinaryDigits) {
  load(0x8000, {0x41, 0x80});
  ASSERT_EQ(addDataArea(run_.dataAreas, AREA_BITS, 0x8000, 2, 0), 0);
  writeDataRange(0, 1);
  // Each byte of a bits area is written as eight binary digits with B, one byte per line.
  EXPECT_EQ(written(), "\tDB\t01000001B\n\tDB\t10000000B\n");
}

TEST_F(DataOutputTest, BytesAroundAreasAreByteLines) {
  load(0x8000, {0x01, 0x02, 0x41, 0x42, 0x03});
  ASSERT_EQ(addDataArea(run_.dataAreas, AREA_STRING, 0x8002, 2, 0), 0);
  writeDataRange(0, 4);
  // The string area splits the byte lines: 01H,02H before it and 03H after it.
  EXPECT_EQ(written(), "\tDB\t001H,002H\n\tDB\t\"AB\"\n\tDB\t003H\n");
}

TEST_F(DataOutputTest, RangesStopAtTheLastLoadedByte) {
  load(0x8000, {0x01, 0x02, 0x03});
  ASSERT_EQ(addDataArea(run_.dataAreas, AREA_WORDS, 0x8002, 4, 0), 0);
  // Only three bytes are loaded, so both calls stop at offset 2 though asked for 10; the word
  // area's single loaded byte comes out as DB 003H.
  writeDataRange(0, 10);
  writeByteLines(2, 10);
  EXPECT_EQ(written(), "\tDB\t001H,002H\n\tDB\t003H\n\tDB\t003H\n");
}

TEST_F(DataOutputTest, DbConversion) {
  const struct {
    std::uint32_t start;
    const char* org;
  } cases[] = {{0x8000, "ORG\t8000H\n"}, {0xC000, "ORG\t0C000H\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.org);
    ::Run run;
    std::ostringstream console;
    run.console = Console(console);
    run.options.sourceMode = 1;
    MemoryImage& image = run.image;
    image.allocate(5);
    for (std::uint8_t i = 0; i < 5; ++i) image.data[i] = static_cast<std::uint8_t>(i + 1);
    image.start = c.start;
    image.length = 5;
    image.end = c.start + 4;
    ASSERT_TRUE(run.outputFile.open(path_.string()));
    EXPECT_TRUE(writeDbFormat(finalPassInputOf(run), run.outputFile, textLayoutOf(run)));
    ASSERT_TRUE(run.outputFile.close());
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The five bytes follow the ORG line in lines of four.
    EXPECT_EQ(text.str(), std::string(c.org) + "\tDB\t001H,002H,003H,004H\n\tDB\t005H\n");
    EXPECT_EQ(console.str(), "DB format File Created.\n");
  }
}

TEST_F(DataOutputTest, DbConversionReportsAFailedWrite) {
  // Every write to /dev/full fails with ENOSPC; the test is skipped where the device is absent.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  load(0x8000, {1, 2, 3});
  ASSERT_TRUE(run_.outputFile.open("/dev/full"));
  EXPECT_FALSE(writeDbFormat(finalPassInputOf(run_), run_.outputFile, textLayoutOf(run_)));
  // The error heads the message, then the file name and the system text, indented by two spaces.
  EXPECT_EQ(console_.str(), "File Write Error.\n  /dev/full: No space left on device\n");
  run_.outputFile.discard();
}
}  // namespace
