/*
 * Tests the BMP helpers: a header for another size built from the 192 x 32 template, the drawing
 * of display bytes into rows stored bottom first, and the loading of a BMP file whose load and
 * execute addresses come with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "image/bitmap.h"
#include "load_fixture.h"

namespace {
TEST(BitmapHeader, OtherGeometryKeepsTemplateAndReplacesSizes) {
  BmpHeader header = bitmapHeader(8, 16, 64);
  BmpHeader expected = BMP_HEADER_192X32;
  // Only the file size changes (62 + 64 = 126 in bytes 2 and 3), along with the width, the height
  // and the image size.
  const std::uint8_t changes[][2] = {
      {2, 126}, {3, 0}, {18, 8}, {19, 0}, {22, 16}, {23, 0}, {34, 64}, {35, 0},
  };
  for (const auto& c : changes) expected[c[0]] = c[1];
  EXPECT_EQ(header, expected);
}

TEST(DrawDisplayBytes, BitsBelowThePictureAreNotDrawn) {
  // One band of two columns into a picture only four rows high.
  std::vector<std::uint8_t> pixels(4 * 4, 0xFF);
  const std::uint8_t bytes[] = {0xF1, 0x02};
  // Bit k is row k from the top, so bits 4 to 7 of F1H fall below the picture. Row 0 column 0 and
  // row 1 column 1 turn dark as cleared bits.
  drawDisplayBytes(pixels, 2, 4, bytes, 2);
  std::vector<std::uint8_t> expected(16, 0xFF);
  expected[3 * 4] = 0x7F;  // row 0 (stored last): column 0
  expected[2 * 4] = 0xBF;  // row 1: column 1
  EXPECT_EQ(pixels, expected);
}

TEST(LoadBmp, TakesLoadAndExecuteAddressFromAdr) {
  std::string file(BMP_HEADER_192X32.begin(), BMP_HEADER_192X32.end());
  file += std::string(768, '\xFF');
  // This is the only dark pixel: the bottom row of the fourth band, last column. Loading turns it
  // into bit 7 (80H) there and leaves every other byte zero.
  file[62 + 23] = '\xFE';  // bottom row (stored first), rightmost column
  LoadFixture load(file, {0x8000, 0x8004});
  ASSERT_TRUE(loadBmp(load.input(), load.image));
  EXPECT_EQ(load.consoleText(), "Pixel Size = 192 x 32\nColor = 1\n");
  const MemoryImage& image = load.image;
  EXPECT_EQ(image.start, 0x8000u);
  EXPECT_EQ(image.exec, 0x8004u);
  EXPECT_EQ(image.length, 768u);
  EXPECT_EQ(image.end, 0x82FFu);
  EXPECT_EQ(image.data[3 * 192 + 191], 0x80);
  EXPECT_EQ(std::count(image.data.begin(), image.data.end(), 0), 767);
}
}  // namespace
