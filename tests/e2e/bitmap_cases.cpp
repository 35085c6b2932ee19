// Display bitmaps: /bmp and /mono output, ".BMP" input in its three packings.
#include <cstdint>
#include <utility>

#include "e2e_support.h"

namespace {
// The 62-byte prefix the writer puts before the pixel rows of a 192 x 32 picture. It is 14 + 40
// header bytes and two 4-byte palette entries, the same layout that bitmap() below builds field by
// field. The cases append 32 stored rows of 24 bytes to it.
const std::string HEADER_192X32 = hexBytes(
    "42 4D 3E 03 00 00 00 00 00 00 3E 00 00 00 28 00 00 00 C0 00 00 00 20 00 00 00 01 00 01 00"
    " 00 00 00 00 00 03 00 00 C4 0E 00 00 C4 0E 00 00 00 00 00 00 00 00 00 00 00 00 00 00 FF FF FF 00");
// The same prefix for 192 x 64, which writing chooses once the image no longer fits in 32 rows; 64
// stored rows follow it.
const std::string HEADER_192X64 = hexBytes(
    "42 4D 3E 06 00 00 00 00 00 00 3E 00 00 00 28 00 00 00 C0 00 00 00 40 00 00 00 01 00 01 00"
    " 00 00 00 00 00 06 00 00 C4 0E 00 00 C4 0E 00 00 00 00 00 00 00 00 00 00 00 00 00 00 FF FF FF 00");
// The four bytes that mono() puts in place of the second palette entry.
const std::string MONO_ENTRY = hexBytes("8F BF BF 00");

// Concatenates `count` copies of one stored row; a count of zero or less gives an empty string, so
// a case can list its white and dark rows in the bottom-first order they are stored.
std::string rows(int count, const std::string& row) {
  std::string out;
  for (int i = 0; i < count; ++i) out += row;
  return out;
}
// 192 one-bit pixels are 24 bytes, already a multiple of 4, so rows need no padding. A set bit
// picks the second (light) palette entry and a clear bit the first, so WHITE_ROW is all set and
// BLACK_ROW all clear.
const std::string WHITE_ROW(24, '\xFF');
const std::string BLACK_ROW(24, '\0');

// The header is taken by value, so the shared constants stay unchanged. Offset 58 is 14 + 40
// header bytes plus the first 4-byte entry, which puts MONO_ENTRY over the second palette entry.
std::string mono(std::string header) { return header.replace(58, 4, MONO_ENTRY); }

// The worked example: 192 bytes of 01H draw the top picture row dark.
const std::string TOP_ROW_DARK = HEADER_192X32 + rows(31, WHITE_ROW) + BLACK_ROW;

// Little-endian, low byte first: le(62, 4) gives 3E 00 00 00 and le(0x1234, 2) gives 34 12; higher
// bytes beyond `size` are dropped.
std::string le(std::uint32_t value, int size) {
  std::string out;
  for (int i = 0; i < size; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  return out;
}

// Coordinates count from the top, while the file stores rows bottom first; pixelRows() does the
// flip.
struct Pixel {
  std::uint32_t x, y;  // from the top left
};

// Stored rows (bottom row first, padded to 32 bits) with the listed pixels
// set to `bit` and the rest to the other value.
std::string pixelRows(std::uint32_t width, std::uint32_t height, const std::vector<Pixel>& pixels, bool bit) {
  // Bits per row rounded up to 32, in bytes: width 16 gives 4, width 3 gives 4, width 192 gives
  // 24.
  std::uint32_t rowSize = (width + 31) / 32 * 4;
  // The background takes the value opposite to `bit`, so listing no pixels yields rows all clear
  // (bit true) or all set (bit false).
  std::string data(rowSize * height, bit ? '\0' : '\xFF');
  for (const Pixel& p : pixels) {
    // Row y is stored at height-1-y. For 16 x 16 and pixel (3,9) this is (15-9)*4 + 3/8 = 24.
    std::size_t at = (height - 1 - p.y) * rowSize + p.x / 8;
    // The leftmost pixel of a byte is its most significant bit: x = 3 gives 80H >> 3 = 10H.
    char mask = static_cast<char>(0x80 >> (p.x % 8));
    // Setting or clearing is idempotent, so a pixel listed twice acts as once.
    data[at] = static_cast<char>(bit ? (data[at] | mask) : (data[at] & ~mask));
  }
  return data;
}

// A one-bit bitmap with a 40-byte header; dark pixels use the darker entry.
std::string bitmap(std::uint32_t width, std::uint32_t height, const std::vector<Pixel>& dark,
                   bool inverted = false) {
  // With the inverted palette the first entry is white, so the dark pixels must be set bits:
  // `inverted` is passed as `bit`. Both orders therefore describe the same picture and must read
  // back alike.
  std::string data = pixelRows(width, height, dark, inverted);
  // Two 4-byte entries; whichever is 00 00 00 is the darker one.
  std::string palette = inverted ? hexBytes("FF FF FF 00 00 00 00 00") : hexBytes("00 00 00 00 FF FF FF 00");
  // File size = 62 + data, reserved zero, pixel offset 62, header size 40, width, height, one
  // plane, one bit per pixel, no compression and data size. Four more 4-byte fields bring the
  // header to 54 bytes, and the 8-byte palette ends it at 62.
  return "BM" + le(62 + static_cast<std::uint32_t>(data.size()), 4) + le(0, 4) + le(62, 4) + le(40, 4) +
         le(width, 4) + le(height, 4) + le(1, 2) + le(1, 2) + le(0, 4) + le(static_cast<std::uint32_t>(data.size()), 4) +
         le(3780, 4) + le(3780, 4) + le(0, 4) + le(0, 4) + palette + data;
}

// The same with the 12-byte core header and 3-byte palette entries.
std::string coreBitmap(std::uint16_t width, std::uint16_t height, const std::vector<Pixel>& dark) {
  // Dark pixels are clear bits here too, because the first 3-byte entry (10 20 30) is the darker
  // one.
  std::string data = pixelRows(width, height, dark, false);
  // Offset 32 = 14 + 12-byte core header + two 3-byte entries; width and height are 2-byte fields
  // in this header.
  return "BM" + le(32 + static_cast<std::uint32_t>(data.size()), 4) + le(0, 4) + le(32, 4) + le(12, 4) +
         le(width, 2) + le(height, 2) + le(1, 2) + le(1, 2) + hexBytes("10 20 30  F0 F0 F0") + data;
}

// 16 x 16 with four dark pixels; the three packings of it.
const std::vector<Pixel> FOUR_PIXELS = {{0, 0}, {1, 1}, {3, 9}, {15, 15}};
// A zero-filled buffer of `size` bytes with the listed bytes set; a later pair overwrites an
// earlier one at the same offset, and each offset has to lie below `size`.
std::string packed(std::size_t size, const std::vector<std::pair<std::size_t, std::uint8_t>>& bytes) {
  // Zero-filled so that every byte the pairs do not name counts as no dark pixels.
  std::string out(size, '\0');
  for (auto [at, value] : bytes) out[at] = static_cast<char>(value);
  return out;
}
// Bands of 8 rows, one byte per column, the top row in bit 0. (0,0) gives byte 0 = 01H and (1,1)
// byte 1 = 02H. (3,9) lies in band 1, which starts at 16, so byte 19, row 1, bit 02H. (15,15)
// gives byte 31, bit 80H.
const std::string FOUR_DISPLAY = packed(32, {{0, 0x01}, {1, 0x02}, {19, 0x02}, {31, 0x80}});
// The same bytes with the bit order reversed, the top row in bit 7: 80H, 40H, 40H and 01H.
const std::string FOUR_PB = packed(32, {{0, 0x80}, {1, 0x40}, {19, 0x40}, {31, 0x01}});
// The /P8 packing of FOUR_PIXELS as the reader must produce it.
const std::string FOUR_P8 = packed(32, {{0, 0x21}, {17, 0x20}, {31, 0x80}});

// The expected start of every run's output; the "Input :" line keeps a space before its newline.
std::string input(const std::string& name) { return BANNER + "Input : " + name + " \n"; }
// Reading reports the size and colour depth it parsed; writing prints only the Pixel Size line
// (see CREATED_32).
std::string size(int w, int h) { return "Pixel Size = " + std::to_string(w) + " x " + std::to_string(h) + "\nColor = 1\n"; }

// Writing output when up to 768 bytes fill four 8-row bands of 192 columns.
const std::string CREATED_32 = "Pixel Size = 192 x 32\nBmp File Created.\n";
// From 769 bytes on, the picture grows to 64 rows.
const std::string CREATED_64 = "Pixel Size = 192 x 64\nBmp File Created.\n";

// A case holds its input files, arguments, expected output, exit status and the files expected or
// absent afterwards. Worked limit: 192 x 64 pixels are 192 * 64 / 8 = 1536 bytes. Loaded at FA00H
// they end exactly at 10000H, and at FA01H the end is 65537, the number in the overflow message.
// Linking a.bmp to /dev/full makes its write fail with "No space left on device".
const std::vector<E2ECase> bitmapCases = {
    // Writing.
    {.name = "WriteWorkedExample",
     .inputs = {{"a.bin", std::string(192, '\x01')}},
     .args = {"a.bin", "/adr", "7000H", "/bmp"},
     .expectedStdout = input("a.bin") + CREATED_32,
     .expectedFiles = {{"a.bmp", TOP_ROW_DARK}}},
    {.name = "WriteMonoPalette",
     .inputs = {{"a.bin", std::string(192, '\x01')}},
     .args = {"a.bin", "/adr", "7000H", "/MONO"},
     .expectedStdout = input("a.bin") + "Pixel Size = 192 x 32\nBmp(mono) File Created.\n",
     .expectedFiles = {{"a.bmp", mono(HEADER_192X32) + rows(31, WHITE_ROW) + BLACK_ROW}}},
    {.name = "BmpAfterMonoIsBlackAndWhite",
     .inputs = {{"a.bin", std::string(192, '\x01')}},
     .args = {"a.bin", "/mono", "/bmp", "/adr", "7000H"},
     .expectedStdout = input("a.bin") + CREATED_32,
     .expectedFiles = {{"a.bmp", TOP_ROW_DARK}}},
    {.name = "Write768BytesIs32Rows",
     .inputs = {{"a.bin", std::string(768, '\xFF')}},
     .args = {"a.bin", "/adr", "0", "/bmp"},
     .expectedStdout = input("a.bin") + CREATED_32,
     .expectedFiles = {{"a.bmp", HEADER_192X32 + rows(32, BLACK_ROW)}}},
    {.name = "Write769BytesIs64Rows",
     // Byte 768 is column 0 of the fifth band: rows 32 to 39 of the left edge.
     .inputs = {{"a.bin", std::string(769, '\xFF')}},
     .args = {"a.bin", "/adr", "0", "/bmp"},
     .expectedStdout = input("a.bin") + CREATED_64,
     .expectedFiles = {{"a.bmp", HEADER_192X64 + rows(24, WHITE_ROW) + rows(8, "\x7F" + std::string(23, '\xFF')) + rows(32, BLACK_ROW)}}},
    {.name = "BitsDrawDownwardsFromLeastSignificant",
     // 81H in column 0 and 02H in column 191 of the top band.
     .inputs = {{"a.bin", "\x81" + std::string(190, '\0') + "\x02"}},
     .args = {"a.bin", "/adr", "7000H", "/bmp"},
     .expectedStdout = input("a.bin") + CREATED_32,
     .expectedFiles = {{"a.bmp", HEADER_192X32 + rows(24, WHITE_ROW) + "\x7F" + std::string(23, '\xFF') + rows(5, WHITE_ROW) +
                                     std::string(23, '\xFF') + "\xFE" + "\x7F" + std::string(23, '\xFF')}}},
    {.name = "DisplayAddressInsideImage",
     .inputs = {{"a.bin", hexBytes("00 00 FF")}},
     .args = {"a.bin", "/adr", "7000H", "/bmp", "7002H"},
     .expectedStdout = input("a.bin") + CREATED_32,
     .expectedFiles = {{"a.bmp", HEADER_192X32 + rows(24, WHITE_ROW) + rows(8, "\x7F" + std::string(23, '\xFF'))}}},
    {.name = "DisplayAddressBelowStartCountsAsStart",
     .inputs = {{"a.bin", hexBytes("00 FF")}},
     .args = {"a.bin", "/adr", "7000H", "/bmp", "10H"},
     .expectedStdout = input("a.bin") + CREATED_32,
     .expectedFiles = {{"a.bmp", HEADER_192X32 + rows(24, WHITE_ROW) + rows(8, "\xBF" + std::string(23, '\xFF'))}}},
    {.name = "DisplayAddressBeyondEndDrawsNothing",
     .inputs = {{"a.bin", std::string(800, '\xFF')}},
     .args = {"a.bin", "/adr", "7000H", "/mono", "8000H"},
     .expectedStdout = input("a.bin") + "Pixel Size = 192 x 64\nBmp(mono) File Created.\n",
     .expectedFiles = {{"a.bmp", mono(HEADER_192X64) + rows(64, WHITE_ROW)}}},
    {.name = "WriteFailureReportsNoSuccess",
     .inputs = {{"a.bin", std::string(192, '\x01')}},
     .args = {"a.bin", "/adr", "7000H", "/bmp"},
     .expectedStdout = input("a.bin") + "File Write Error.\n  a.bmp: No space left on device\n",
     .exitStatus = 1,
     .links = {{"a.bmp", "/dev/full"}}},

    // Reading.
    {.name = "ReadWrittenBitmapBack",
     .inputs = {{"R.BMP", TOP_ROW_DARK}},
     .args = {"R.BMP", "/b"},
     .expectedStdout = input("R.BMP") + size(192, 32) + "Bin File Created.\n",
     .expectedFiles = {{"R.bin", std::string(192, '\x01') + std::string(576, '\0')}}},
    {.name = "ReadMonoBitmapBack",
     .inputs = {{"R.BMP", mono(HEADER_192X32) + rows(31, WHITE_ROW) + BLACK_ROW}},
     .args = {"R.BMP", "/b"},
     .expectedStdout = input("R.BMP") + size(192, 32) + "Bin File Created.\n",
     .expectedFiles = {{"R.bin", std::string(192, '\x01') + std::string(576, '\0')}}},
    {.name = "ReadDisplayPacking",
     .inputs = {{"f.bmp", bitmap(16, 16, FOUR_PIXELS)}},
     .args = {"f.bmp", "/b"},
     .expectedStdout = input("f.bmp") + size(16, 16) + "Bin File Created.\n",
     .expectedFiles = {{"f.bin", FOUR_DISPLAY}}},
    {.name = "ReadInvertedPalette",
     .inputs = {{"f.bmp", bitmap(16, 16, FOUR_PIXELS, true)}},
     .args = {"f.bmp", "/b"},
     .expectedStdout = input("f.bmp") + size(16, 16) + "Bin File Created.\n",
     .expectedFiles = {{"f.bin", FOUR_DISPLAY}}},
    {.name = "ReadPbPacking",
     .inputs = {{"f.bmp", bitmap(16, 16, FOUR_PIXELS)}},
     .args = {"f.bmp", "/pb", "/b"},
     .expectedStdout = input("f.bmp") + size(16, 16) + "Bin File Created.\n",
     .expectedFiles = {{"f.bin", FOUR_PB}}},
    {.name = "ReadP8Packing",
     .inputs = {{"f.bmp", bitmap(16, 16, FOUR_PIXELS)}},
     .args = {"f.bmp", "/P8", "/b"},
     .expectedStdout = input("f.bmp") + size(16, 16) + "Bin File Created.\n",
     .expectedFiles = {{"f.bin", FOUR_P8}}},
    {.name = "ReadCoreHeaderWithThreeBytePalette",
     .inputs = {{"c.bmp", coreBitmap(16, 16, FOUR_PIXELS)}},
     .args = {"c.bmp", "/b"},
     .expectedStdout = input("c.bmp") + size(16, 16) + "Bin File Created.\n",
     .expectedFiles = {{"c.bin", FOUR_DISPLAY}}},
    {.name = "ReadHeightEndingInsideBand",
     // Row 8 lies in a second band, which gets its whole eight bytes.
     .inputs = {{"h.bmp", bitmap(8, 9, {{2, 8}, {7, 0}})}},
     .args = {"h.bmp", "/b"},
     .expectedStdout = input("h.bmp") + size(8, 9) + "Bin File Created.\n",
     .expectedFiles = {{"h.bin", packed(16, {{7, 0x01}, {10, 0x01}})}}},
    {.name = "ReadOddWidthUnderP8",
     .inputs = {{"w.bmp", bitmap(3, 4, {{2, 3}, {1, 0}})}},
     .args = {"w.bmp", "/p8", "/b"},
     .expectedStdout = input("w.bmp") + size(3, 4) + "Bin File Created.\n",
     .expectedFiles = {{"w.bin", hexBytes("10 08")}}},
    {.name = "Read192x64FitsBelowTop",
     .inputs = {{"t.bmp", bitmap(192, 64, {{191, 63}})}},
     .args = {"t.bmp", "/adr", "0FA00H", "/b"},
     .expectedStdout = input("t.bmp") + size(192, 64) + "Bin File Created.\n",
     .expectedFiles = {{"t.bin", std::string(1535, '\0') + "\x80"}}},
    {.name = "Read192x64OneAboveOverflows",
     .inputs = {{"t.bmp", bitmap(192, 64, {{191, 63}})}},
     .args = {"t.bmp", "/adr", "0FA01H", "/b"},
     .expectedStdout = input("t.bmp") + size(192, 64) + "Buffer over flow.(65537)\n  t.bmp at byte 62\n",
     .exitStatus = 1,
     .absentFiles = {"t.bin"}},
    {.name = "TwentyFourBitRefused",
     .inputs = {{"c.bmp", "BM" + le(54 + 16, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(2, 4) + le(2, 4) + le(1, 2) + le(24, 2) +
                              std::string(24, '\0') + std::string(16, '\x55')}},
     .args = {"c.bmp", "/b"},
     .expectedStdout = input("c.bmp") + "Pixel Size = 2 x 2\nColor = 24\nIlligal bitmap data file.\n  c.bmp: 24 bits per pixel: a display bitmap has 1\n",
     .exitStatus = 1,
     .absentFiles = {"c.bin"}},
    {.name = "ShorterThanHeaderRefused",
     .inputs = {{"s.bmp", bitmap(16, 16, FOUR_PIXELS).substr(0, 61)}},
     .args = {"s.bmp", "/b"},
     .expectedStdout = input("s.bmp") + "Illigal bitmap data file.\n  s.bmp: not a display bitmap: a bitmap file begins with BM\n",
     .exitStatus = 1},
    {.name = "NoSignatureRefused",
     .inputs = {{"s.bmp", "MB" + bitmap(16, 16, FOUR_PIXELS).substr(2)}},
     .args = {"s.bmp", "/b"},
     .expectedStdout = input("s.bmp") + "Illigal bitmap data file.\n  s.bmp: not a display bitmap: a bitmap file begins with BM\n",
     .exitStatus = 1},
    {.name = "UnknownHeaderSizeRefused",
     .inputs = {{"s.bmp", bitmap(16, 16, FOUR_PIXELS).replace(14, 4, le(108, 4))}},
     .args = {"s.bmp", "/b"},
     .expectedStdout = input("s.bmp") + "Illigal bitmap data file.\n  s.bmp at byte 62\n",
     .exitStatus = 1},
    {.name = "PixelOffsetAtFileSizeRefused",
     .inputs = {{"s.bmp", bitmap(16, 16, FOUR_PIXELS).replace(10, 4, le(126, 4))}},
     .args = {"s.bmp", "/b"},
     .expectedStdout = input("s.bmp") + "Illigal bitmap data file.\n  s.bmp at byte 62\n",
     .exitStatus = 1},
    {.name = "PixelDataShorterThanRowsRefused",
     // The size field leaves 60 bytes of pixel data; 16 rows need 64.
     .inputs = {{"s.bmp", bitmap(16, 16, FOUR_PIXELS).replace(2, 4, le(122, 4))}},
     .args = {"s.bmp", "/b"},
     .expectedStdout = input("s.bmp") + size(16, 16) + "Illigal bitmap data file.\n  s.bmp at byte 126\n",
     .exitStatus = 1,
     .absentFiles = {"s.bin"}},
    {.name = "FileShorterThanItsSizeFieldRefused",
     .inputs = {{"s.bmp", bitmap(16, 16, FOUR_PIXELS).substr(0, 100)}},
     .args = {"s.bmp", "/b"},
     .expectedStdout = input("s.bmp") + size(16, 16) + "Illigal bitmap data file.\n  s.bmp at byte 100\n",
     .exitStatus = 1,
     .absentFiles = {"s.bin"}},
};
}  // namespace

// The whole table above is handed to the shared macro under the name Bitmap.
INSTANTIATE_E2E(Bitmap, bitmapCases);
