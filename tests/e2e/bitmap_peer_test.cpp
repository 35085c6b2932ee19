// ImageMagick as a second opinion: it reads the bitmaps torvdis writes, and
// torvdis reads the one-bit bitmaps ImageMagick writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "e2e_support.h"

namespace {
using PixelSet = std::set<std::pair<int, int>>;  // (x, y) from the top left

// Uses /usr/bin/convert when it exists, and otherwise leaves the name to the shell's PATH search.
std::string convertTool() { return std::filesystem::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert"; }

// Width, height and depth as ImageMagick sees them, e.g. "192x32 1-bit".
std::string identify(const ScratchDir& dir, const std::string& file) {
  // The format adds no newline, so callers compare the output whole.
  RunResult r = runShell(dir.path(), "identify -format '%wx%h %z-bit' " + file);
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

// Every pixel by its colour ("#000000"), from ImageMagick's text enumeration.
std::map<std::string, PixelSet> pixelsOf(const ScratchDir& dir, const std::string& file) {
  // With -depth 8 each colour is written as # and six hex digits, so the seven characters from the
  // first # on a line name it. Lines starting with # are headings and are skipped, and x and y
  // come from the leading "x,y" pair.
  RunResult r = runShell(dir.path(), convertTool() + " " + file + " -depth 8 txt:-");
  EXPECT_EQ(r.status, 0) << r.output;
  std::map<std::string, PixelSet> found;
  std::istringstream in(r.output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    int x = 0, y = 0;
    char comma = 0;
    std::istringstream fields(line);
    fields >> x >> comma >> y;
    std::size_t hash = line.find('#');
    if (hash != std::string::npos) found[line.substr(hash, 7)].insert({x, y});
  }
  return found;
}

// Dark pixels that display-layout bytes set, in bands `width` columns wide.
PixelSet displayPixels(const std::string& bytes, int width, std::size_t limit) {
  // Byte i is column i % width of band i / width, and its bit k is row 8*band + k. With width 192,
  // bit 3 of byte 200 is pixel (8, 11). limit stops at the number of bytes the picture holds.
  PixelSet dark;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    for (int k = 0; k < 8; ++k) {
      if (static_cast<unsigned char>(bytes[i]) >> k & 1) {
        dark.insert({static_cast<int>(i % width), static_cast<int>(8 * (i / width)) + k});
      }
    }
  }
  return dark;
}

// Varied bytes that repeat slowly: byte 7 is 7*37 + 1 = 260, kept as 04H.
std::string pattern(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(i * 37 + i / 7));
  return bytes;
}

// 700 bytes at 7000H go into a 192 x 32 picture, which holds 768 bytes. The 68 bytes it cannot
// fill stay light, and only black and white occur.
TEST(BitmapPeer, DisplayBitmapIsReadAsDrawn) {
  ScratchDir dir;
  std::string bytes = pattern(700);
  dir.write("pic.bin", bytes);
  RunResult r = runTorvdis(dir.path(), {"pic.bin", "/adr", "7000H", "/bmp"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(identify(dir, "pic.bmp"), "192x32 1-bit");
  PixelSet dark = displayPixels(bytes, 192, 768);
  auto pixels = pixelsOf(dir, "pic.bmp");
  EXPECT_EQ(pixels.size(), 2u);
  EXPECT_EQ(pixels["#000000"], dark);
  EXPECT_EQ(pixels["#FFFFFF"].size(), 192u * 32u - dark.size());
}

// /mono 7010H starts the picture 10H bytes into the file. 1536 of the remaining 1684 bytes fill
// 192 x 64, and light pixels come out as #BFBF8F instead of white.
TEST(BitmapPeer, MonoBitmapFromDisplayAddressIsReadAsDrawn) {
  ScratchDir dir;
  std::string bytes = pattern(1700);
  dir.write("pic.bin", bytes);
  RunResult r = runTorvdis(dir.path(), {"pic.bin", "/adr", "7000H", "/mono", "7010H"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(identify(dir, "pic.bmp"), "192x64 1-bit");
  PixelSet dark = displayPixels(bytes.substr(0x10), 192, 1536);
  auto pixels = pixelsOf(dir, "pic.bmp");
  EXPECT_EQ(pixels.size(), 2u);
  EXPECT_EQ(pixels["#000000"], dark);
  EXPECT_EQ(pixels["#BFBF8F"].size(), 192u * 64u - dark.size());
}

// The area's 7 bytes at width 3 make three bands, hence 3 x 24.
TEST(BitmapPeer, ExtractedBitmapHasAreaGeometry) {
  ScratchDir dir;
  std::string bytes = pattern(7);
  dir.write("p.bin", bytes + "\xC9");
  dir.write("symbol.h", "SPRITE SAB 8000H,8006H,3\n");
  RunResult r = runTorvdis(dir.path(), {"p.bin", "/adr", "8000H", "/img", "/nc"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(identify(dir, "SPRITE.bmp"), "3x24 1-bit");
  auto pixels = pixelsOf(dir, "SPRITE.bmp");
  EXPECT_EQ(pixels["#000000"], displayPixels(bytes, 3, 7));
  EXPECT_EQ(pixels["#FFFFFF"].size(), 3u * 24u - pixels["#000000"].size());
}

// A picture ImageMagick writes from a plain PBM: dark where (x*7 + y*3) % 5 is 0.
constexpr int W = 20, H = 16;
bool darkAt(int x, int y) { return (x * 7 + y * 3) % 5 == 0; }

// Plain PBM text: P1, then width and height, then one digit per pixel, with 1 for black.
std::string pbm() {
  std::string text = "P1\n" + std::to_string(W) + " " + std::to_string(H) + "\n";
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) text += darkAt(x, y) ? "1 " : "0 ";
    text += "\n";
  }
  return text;
}

// The image bytes each packing gives for the picture.
std::string packedPicture(int order) {
  // Order 0 is the display layout, bit y%8 counted from the low end. Order 1 uses the same bytes
  // with the top pixel in the high bit. Order 2 packs two columns by four rows into each byte,
  // with the even column in the low nibble. Dark pixel (1, 1) sets 02H of byte 1, 40H of byte 1 or
  // 20H of byte 0 respectively. Every order fills 20*16/8 = 40 bytes.
  std::string bytes(W * H / 8, '\0');
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      if (!darkAt(x, y)) continue;
      std::size_t at;
      int bit;
      if (order == 0) {
        at = (y / 8) * W + x, bit = 1 << (y % 8);
      } else if (order == 1) {
        at = (y / 8) * W + x, bit = 0x80 >> (y % 8);
      } else {
        at = (y / 4) * ((W + 1) / 2) + x / 2, bit = (x % 2 == 0 ? 0x01 : 0x10) << (y % 4);
      }
      bytes[at] = static_cast<char>(bytes[at] | bit);
    }
  }
  return bytes;
}

// One convert call writes both header forms. Each is then read with /b in every packing, and both
// the console text and the .bin bytes must match.
TEST(BitmapPeer, OneBitBitmapsWrittenByImageMagickLoadInEveryPacking) {
  ScratchDir dir;
  dir.write("pic.pbm", pbm());
  // BMP3 has the 40-byte header; BMP2 the 12-byte one with 3-byte palette entries.
  RunResult made = runShell(dir.path(), convertTool() + " pic.pbm -monochrome -write BMP3:PIC3.BMP BMP2:PIC2.BMP");
  ASSERT_EQ(made.status, 0) << made.output;
  const struct {
    const char* option;
    int order;
  } packings[] = {{nullptr, 0}, {"/pb", 1}, {"/p8", 2}};
  for (const std::string stem : {"PIC3", "PIC2"}) {
    ASSERT_EQ(identify(dir, stem + ".BMP"), "20x16 1-bit");
    for (const auto& p : packings) {
      SCOPED_TRACE(stem + " " + (p.option ? p.option : "display layout"));
      std::vector<std::string> args = {stem + ".BMP", "/b"};
      if (p.option) args.push_back(p.option);
      RunResult r = runTorvdis(dir.path(), args);
      EXPECT_EQ(r.output, BANNER + "Input : " + stem + ".BMP \nPixel Size = 20 x 16\nColor = 1\nBin File Created.\n");
      EXPECT_EQ(describeBytes(dir.read(stem + ".bin")), describeBytes(packedPicture(p.order)));
    }
  }
}

// The 384 bytes fill half of the 768 bytes the picture holds, so the read-back has zeros after
// them. -flop mirrors left to right, moving column c of each band to 191 - c, so byte 200 lands at
// 375.
TEST(BitmapPeer, PictureRoundTrip) {
  // bytes -> display bitmap -> edited by ImageMagick -> bytes.
  ScratchDir dir;
  std::string bytes = pattern(384);
  dir.write("logo.bin", bytes);
  ASSERT_EQ(runTorvdis(dir.path(), {"logo.bin", "/adr", "7000H", "/bmp"}).status, 0);
  RunResult flipped = runShell(dir.path(), convertTool() + " logo.bmp -flop -monochrome BMP3:FLOP.BMP");
  ASSERT_EQ(flipped.status, 0) << flipped.output;
  ASSERT_EQ(runTorvdis(dir.path(), {"FLOP.BMP", "/b"}).status, 0);
  std::string mirrored(768, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) mirrored[(i / 192) * 192 + 191 - i % 192] = bytes[i];
  EXPECT_EQ(describeBytes(dir.read("FLOP.bin")), describeBytes(mirrored));
}
}  // namespace
