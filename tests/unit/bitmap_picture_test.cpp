// A bit-pattern area drawn into the page: the picture read back from its
// data: URI must show exactly the bytes in the display layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/bitmap_picture.h"
#include "support/html_checks.h"

namespace {
using html_checks::attributeValues;

struct Shown {
  html_checks::Picture picture;
  std::string bmp;
  std::string width;
  std::string height;
  std::string alt;
};

Shown show(const std::vector<std::uint8_t>& bytes, std::uint32_t elementSize, const std::string& description) {
  const std::string html = bitmapPictureHtml(bytes.data(), bytes.size(), elementSize, description);
  Shown s;
  const std::vector<std::string> src = attributeValues(html, "src");
  EXPECT_EQ(src.size(), 1u) << html;
  std::string type;
  if (!src.empty()) s.bmp = html_checks::dataUriBytes(src[0], &type);
  EXPECT_EQ(type, "image/bmp");
  EXPECT_TRUE(html_checks::readBmp(s.bmp, s.picture)) << html.substr(0, 80);
  s.width = attributeValues(html, "width").at(0);
  s.height = attributeValues(html, "height").at(0);
  s.alt = attributeValues(html, "alt").at(0);
  return s;
}

// Byte i is column i % columns of band i / columns, bit k the k-th row of
// the band from the top, a set bit dark; everything else light.
void expectDisplayLayout(const Shown& s, const std::vector<std::uint8_t>& bytes, std::uint32_t columns) {
  ASSERT_EQ(s.picture.width, columns);
  ASSERT_EQ(s.picture.height, 8 * ((bytes.size() + columns - 1) / columns));
  for (std::uint32_t y = 0; y < s.picture.height; ++y) {
    for (std::uint32_t x = 0; x < s.picture.width; ++x) {
      const std::size_t i = std::size_t{y / 8} * columns + x;
      const bool dark = i < bytes.size() && ((bytes[i] >> (y % 8)) & 1) != 0;
      ASSERT_EQ(s.picture.dot(x, y), dark) << "x " << x << " y " << y;
    }
  }
}

TEST(BitmapPicture, OneBandOfBytes) {
  const std::vector<std::uint8_t> bytes = {0x01, 0x80, 0xFF, 0x00, 0x55, 0xAA, 0x18, 0x81};
  const Shown s = show(bytes, 0, "LOGO");
  expectDisplayLayout(s, bytes, 8);
  EXPECT_TRUE(s.picture.dot(0, 0));   // 01H: the top pixel only
  EXPECT_FALSE(s.picture.dot(0, 1));
  EXPECT_TRUE(s.picture.dot(1, 7));   // 80H: the eighth pixel from the top
  EXPECT_EQ(s.width, "32");           // four screen pixels per picture pixel
  EXPECT_EQ(s.height, "32");
  EXPECT_EQ(s.alt, "LOGO");
}

TEST(BitmapPicture, BandsOfTheElementSize) {
  const std::vector<std::uint8_t> bytes = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0xFF};
  const Shown s = show(bytes, 3, "three columns");
  expectDisplayLayout(s, bytes, 3);  // three bands, the last of one column
  EXPECT_EQ(s.height, "96");
}

TEST(BitmapPicture, WideAreaWrapsAtTheDisplayWidth) {
  std::vector<std::uint8_t> bytes(200);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  const Shown s = show(bytes, 0, "wide");
  expectDisplayLayout(s, bytes, 192);
  EXPECT_EQ(s.width, "768");  // 192 columns at four times
}

TEST(BitmapPicture, ScaleKeepsWidePicturesReadable) {
  const struct {
    std::size_t count;
    std::uint32_t elementSize;
    BitmapGeometry expected;
  } cases[] = {
      {8, 0, {8, 1, 4}},       {192, 0, {192, 1, 4}},    {1536, 192, {192, 8, 4}},
      {7, 3, {3, 3, 4}},       {1000, 300, {300, 4, 2}}, {1000, 1000, {1000, 1, 1}},
      {0, 0, {1, 0, 4}},
  };
  for (const auto& c : cases) {
    const BitmapGeometry g = bitmapGeometryOf(c.count, c.elementSize);
    EXPECT_EQ(g.columns, c.expected.columns) << c.count << " " << c.elementSize;
    EXPECT_EQ(g.bands, c.expected.bands) << c.count << " " << c.elementSize;
    EXPECT_EQ(g.scale, c.expected.scale) << c.count << " " << c.elementSize;
  }
}

TEST(BitmapPicture, LightPixelsInTheDisplayColourAndAltEscaped) {
  const std::vector<std::uint8_t> bytes = {0x0F};
  const Shown s = show(bytes, 0, "A<B & \"C\"");
  EXPECT_EQ(s.alt, "A&lt;B &amp; &quot;C&quot;");
  ASSERT_GE(s.bmp.size(), 62u);
  EXPECT_EQ(s.bmp.substr(54, 4), std::string("\x00\x00\x00\x00", 4));  // dark: black
  EXPECT_EQ(s.bmp.substr(58, 4), std::string("\x8F\xBF\xBF\x00", 4));  // light: the display's colour
}
}  // namespace
