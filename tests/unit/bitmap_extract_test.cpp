/*
 * Tests writeBitmapArea, which turns an area of the loaded image into a one-bit BMP file in the
 * current directory and rewrites the listing line into an INCBIN of that file. Each test works in
 * a fresh directory with an image of 700H bytes at 8000H. It checks the line, the file's bytes and
 * the console, including the cases that must write nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

#include "front/run.h"
#include "labels/label_table.h"
#include "listing/bitmap_extract.h"

namespace fs = std::filesystem;

namespace {
// The extraction writes into the current directory: run each test in a fresh one.
class WriteBitmapArea : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::path(testing::TempDir()) / ("bitmap_extract_" + std::to_string(::getpid()));
    // Anything left by an earlier run under the same process id is removed first, so old files
    // cannot upset the checks.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    run.console = Console(console);
    run.image.start = 0x8000;
    run.image.allocate(0x700);
    run.image.length = 0x700;
  }
  void TearDown() override {
    // The test leaves the directory before removing it.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  static std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  ::Run run;
  std::ostringstream console;
  fs::path previous_;
  fs::path dir_;
};

TEST_F(WriteBitmapArea, PreparesIncbinLineAndWritesFile) {
  run.image.data[0x10] = 0x01;
  // Four bytes give a picture 4 wide and 8 high: 62 header bytes plus 8 rows of one padded 4-byte
  // word. Bit 0 of 01H is the top row, which is stored last at 62 + 7 * 4. Its leftmost bit is
  // cleared (7FH) for a dark pixel.
  ASSERT_TRUE(writeBitmapArea(finalPassInputOf(run), run.line, 0x10, 4, 0));
  EXPECT_EQ(run.line.address, 0x8010u);
  EXPECT_EQ(run.line.mnemonic, "INCBIN");
  EXPECT_EQ(run.line.operand1, "(Img8010.bmp)");
  EXPECT_EQ(run.line.length, 0u);
  EXPECT_EQ(run.line.label, "");
  std::string file = read("Img8010.bmp");
  ASSERT_EQ(file.size(), 62u + 32u);
  EXPECT_EQ(file[18], 4);  // width
  EXPECT_EQ(file[22], 8);  // height
  EXPECT_EQ(static_cast<unsigned char>(file[62 + 7 * 4]), 0x7Fu);  // top row, leftmost pixel
  EXPECT_EQ(console.str(), "");
}

TEST_F(WriteBitmapArea, LabelNamesTheFile) {
  ASSERT_TRUE(addNamedLabel(run.labels, "SPRITE", 0x8100));
  // The label at 8100H names both the line and the file. Six bytes in columns of 3 make two bands,
  // so the picture is 16 rows of 4 bytes.
  ASSERT_TRUE(writeBitmapArea(finalPassInputOf(run), run.line, 0x100, 6, 3));
  EXPECT_EQ(run.line.label, "SPRITE");
  EXPECT_EQ(run.line.operand1, "(SPRITE.bmp)");
  EXPECT_EQ(read("SPRITE.bmp").size(), 62u + 4u * 16u);
}

TEST_F(WriteBitmapArea, AreaAboveBufferLeavesRecordAlone) {
  run.line.mnemonic = "KEEP";
  // An area of 1537 bytes is refused even though it lies within the image. The line keeps its
  // mnemonic and no file appears.
  EXPECT_FALSE(writeBitmapArea(finalPassInputOf(run), run.line, 0, 1537, 0));
  EXPECT_EQ(run.line.mnemonic, "KEEP");
  EXPECT_FALSE(fs::exists("Img8000.bmp"));
}

TEST_F(WriteBitmapArea, BytesBeyondImageAreNotRead) {
  // The first area runs one byte past the image's last byte at 6FFH, and the second is empty.
  // Neither may leave any file behind.
  EXPECT_FALSE(writeBitmapArea(finalPassInputOf(run), run.line, 0x6FF, 2, 0));
  EXPECT_FALSE(writeBitmapArea(finalPassInputOf(run), run.line, 0x10, 0, 0));
  EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(WriteBitmapArea, FileThatCannotBeCreatedIsReported) {
  // A directory under the file's name makes the creation fail, and the console must show the
  // message exactly as written.
  fs::create_directory("Img8000.bmp");
  EXPECT_FALSE(writeBitmapArea(finalPassInputOf(run), run.line, 0, 8, 0));
  EXPECT_EQ(console.str(), "Bitmap File [Img8000.bmp] not crated.\n");
}
}  // namespace
