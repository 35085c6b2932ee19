// /img: bit-pattern data areas written as bitmap files behind an INCBIN line
// (in source, of a file holding exactly the area's bytes).
#include <cstdint>

#include "e2e_support.h"
#include "listing_frame.h"

namespace {
// Four bytes of the value, lowest first, the order in which every numeric field of the bitmap
// header is stored.
std::string le(std::uint32_t value) {
  std::string out;
  // Shifting by 8*i brings byte i to the bottom, and the char cast drops the rest, so le(94) is 5E
  // 00 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  return out;
}

// The 62 bytes before the pixel rows of a picture of this geometry.
std::string header(std::uint32_t width, std::uint32_t height, std::uint32_t imageSize) {
  // The fields, in order, are the BM mark, the file size, two reserved zeros, the offset 62 of the
  // pixel rows, a 40-byte info header, width, height, one plane, one bit per pixel, no
  // compression, the image size, the two resolutions and zero colour counts, then palette entry 0
  // black and entry 1 white. The header is 2 + 12 + 40 + 8 = 62 bytes, so header(8, 8, 32)
  // declares a file of 94 bytes. The positive height stores the bottom row first.
  return "BM" + le(imageSize + 62) + le(0) + le(62) + le(40) + le(width) + le(height) + hexBytes("01 00 01 00") +
         le(0) + le(imageSize) + le(3780) + le(3780) + le(0) + le(0) + hexBytes("00 00 00 00 FF FF FF 00");
}

// Stacks count copies of one row, and a count of 0 gives no bytes. In WIDE_100 the first 8 rows
// are the bottom band of 36 columns: four 00 bytes and a 0F make 36 dark pixels, and 11 FF bytes
// pad the 13 used bytes to 16. The other 120 rows have 96 + 4 dark pixels in 12 zero bytes and a
// 0F, giving 128 * 16 = 2048 bytes.
std::string rows(int count, const std::string& row) {
  std::string out;
  for (int i = 0; i < count; ++i) out += row;
  return out;
}

// Expected p.s text for p.bin at origin 8000H, wrapped around the given body.
std::string source(const std::string& body) {
  return sourceFile("p.bin", {.org = 0x8000}, body);
}

// Console text shared by the cases that run without error on p.bin, with the symbol file reported
// before the input.
const std::string CONSOLE = passConsole("p.bin", 2, {.beforeInput = "Read Symbol file.\n"});
// Loads p.bin at 8000H with /img and /nc, so an unlabelled area starting at 8000H gets the name
// Img8000.
const std::vector<std::string> SOURCE_RUN = {"p.bin", "/adr", "8000H", "/img", "/nc"};

// 8 x 8, all dark: each row one black byte and three bytes of padding.
const std::string SQUARE = header(8, 8, 32) + rows(8, hexBytes("00 FF FF FF"));

// The same square with the display's light colour as palette entry 1.
const std::string MONO_SQUARE = SQUARE.substr(0, 58) + hexBytes("8F BF BF 00") + SQUARE.substr(62);

// The fall-back form of count FFH bytes: one DB line each, written in binary.
std::string binaryLines(int count) { return rows(count, "\tDB\t11111111B\n"); }

// Bytes 0..1535 of FFH with 100 columns: 16 bands, the last one 36 columns wide.
const std::string WIDE_100 = header(100, 128, 2048) + rows(8, hexBytes("00 00 00 00 0F") + std::string(11, '\xFF')) +
                             rows(120, std::string(12, '\0') + hexBytes("0F FF FF FF"));

// Each area is a run of bytes at 8000H followed by a C9 byte that lists as RET. A byte is one
// column of eight pixels with bit 0 on top, and a set bit is dark, which is palette index 0. Bytes
// 01 80 give a top row 7F (column 0 dark) and a bottom row BF (column 1 dark), written bottom row
// first. A third SAB value of 3 is the width: bytes 0-5 fill two bands, and byte 6 alone makes the
// bottom band, so 8 rows of 7F precede 16 rows of 1F.
const std::vector<E2ECase> extractionCases = {
    {.name = "AreaWithoutLabelIsImgAddress",
     .inputs = {{"p.bin", std::string(8, '\xFF') + "\xC9"}, {"symbol.h", " SAB 8000H,8007H\n"}},
     .args = SOURCE_RUN,
     .expectedStdout = CONSOLE,
     .expectedFiles = {{"Img8000.bmp", SQUARE},
                       {"Img8000.bin", std::string(8, '\xFF')},
                       {"p.s", source("\tINCBIN\t\"Img8000.bin\"\n\tRET\t\n")}}},
    {.name = "AreaWithLabelIsNamedAfterIt",
     .inputs = {{"p.bin", std::string(8, '\xFF') + "\xC9"}, {"symbol.h", "LOGO SAB 8000H,8007H\n"}},
     .args = SOURCE_RUN,
     .expectedStdout = CONSOLE,
     .expectedFiles = {{"LOGO.bmp", SQUARE}, {"LOGO.bin", std::string(8, '\xFF')}, {"p.s", source("LOGO:\t\n\tINCBIN\t\"LOGO.bin\"\n\tRET\t\n")}},
     .absentFiles = {"Img8000.bmp"}},
    {.name = "LowAndHighBitAreTopAndEighthPixel",
     .inputs = {{"p.bin", hexBytes("01 80 C9")}, {"symbol.h", " SAB 8000H,8001H\n"}},
     .args = SOURCE_RUN,
     .expectedStdout = CONSOLE,
     .expectedFiles = {{"Img8000.bmp", header(2, 8, 32) + hexBytes("BF FF FF FF") + rows(6, hexBytes("FF FF FF FF")) + hexBytes("7F FF FF FF")}}},
    {.name = "ElementSizeMakesBands",
     // 7 bytes in rows of 3: three bands, the last holding one column.
     .inputs = {{"p.bin", std::string(7, '\xFF') + "\xC9"}, {"symbol.h", " SAB 8000H,8006H,3\n"}},
     .args = SOURCE_RUN,
     .expectedStdout = CONSOLE,
     .expectedFiles = {{"Img8000.bmp", header(3, 24, 96) + rows(8, hexBytes("7F FF FF FF")) + rows(16, hexBytes("1F FF FF FF")) }}},
    {.name = "FullDisplayArea",
     .inputs = {{"p.bin", std::string(1536, '\xFF') + "\xC9"}, {"symbol.h", " SAB 8000H,85FFH,192\n"}},
     .args = SOURCE_RUN,
     .expectedStdout = CONSOLE,
     .expectedFiles = {{"Img8000.bmp", header(192, 64, 1536) + std::string(1536, '\0')}}},
    {.name = "AreaAboveBufferStaysBinary",
     .inputs = {{"p.bin", std::string(1537, '\xFF') + "\xC9"}, {"symbol.h", " SAB 8000H,8600H,192\n"}},
     .args = SOURCE_RUN,
     .expectedStdout = CONSOLE,
     .expectedFiles = {{"p.s", source(binaryLines(1537) + "\tRET\t\n")}},
     .absentFiles = {"Img8000.bmp"}},
    {.name = "NarrowElementsNeedMoreThanBuffer",
     .inputs = {{"p.bin", std::string(1536, '\xFF') + "\xC9"}, {"symbol.h", " SAB 8000H,85FFH,100\n"}},
     .args = SOURCE_RUN,
     .expectedStdout = CONSOLE,
     .expectedFiles = {{"Img8000.bmp", WIDE_100}}},
    {.name = "FileThatCannotBeCreatedFallsBack",
     .inputs = {{"p.bin", hexBytes("01 80 C9")}, {"symbol.h", " SAB 8000H,8001H\n"}, {"Img8000.bmp/keep", ""}},
     .args = SOURCE_RUN,
     .expectedStdout = passConsole("p.bin", 2,
                                   {.beforeInput = "Read Symbol file.\n",
                                    .beforeFinalPass = "Bitmap File [Img8000.bmp] not crated.\n", .outputFailed = true}),
     .expectedFiles = {{"p.s", source("\tDB\t00000001B\n\tDB\t10000000B\n\tRET\t\n")}},
     .exitStatus = 1},
    // What had the picture's name is kept (checked in file_safety_test).
    {.name = "FailedWriteFallsBack",
     .inputs = {{"p.bin", hexBytes("01 80 C9")}, {"symbol.h", " SAB 8000H,8001H\n"}},
     .args = SOURCE_RUN,
     .expectedStdout = passConsole("p.bin", 2,
                                   {.beforeInput = "Read Symbol file.\n",
                                    .beforeFinalPass = "Bitmap File [Img8000.bmp] not crated.\n", .outputFailed = true}),
     .expectedFiles = {{"p.s", source("\tDB\t00000001B\n\tDB\t10000000B\n\tRET\t\n")}},
     .exitStatus = 1,
     .links = {{"Img8000.bmp", "/dev/full"}}},
    // An element size of FFFFFFF0H, a picture wider than a bitmap's signed
    // width, cannot be asked for: no symbol value leaves 0-FFFFH.
    {.name = "ElementSizeBeyondAddressesIsRefused",
     .inputs = {{"p.bin", hexBytes("01 80 C9")}, {"symbol.h", " SAB 0,0FFFFH*0FFFFH+0FFFFH*2,0FFFFH*0FFFFH+0FFFFH*2-0FH\n"}},
     .args = {"p.bin", "/adr", "0", "/img", "/nc"},
     .expectedStdout = passConsole("p.bin", 2,
                                   {.beforeInput = "Read Symbol file.\nERROR CODE:013 Operand Range Over\n"
                                                   "  SAB 0,0FFFFH*0FFFFH+0FFFFH*2,0FFFFH*0FFFFH+0FFFFH*2-0FH\n"
                                                   "  symbol.h line 1\n"}) +
                       "Symbol file had errors.\n",
     .exitStatus = 1,
     .absentFiles = {"Img0000.bmp"}},
    {.name = "InputOfTheSameNameIsNotOverwritten",
     // The input bitmap has the display palette, which an extracted picture would lose.
     .inputs = {{"LOGO.bmp", MONO_SQUARE}, {"symbol.h", "LOGO SAB 0,7\n"}},
     .args = {"LOGO.bmp", "/img", "/nc"},
     .expectedStdout = passConsole("LOGO.bmp", 2,
                                   {.beforeInput = "Read Symbol file.\n",
                                    .afterInput = "Pixel Size = 8 x 8\nColor = 1\n",
                                    .beforeFinalPass = "Bitmap File [LOGO.bmp] not crated.\n", .outputFailed = true}),
     .expectedFiles = {{"LOGO.bmp", MONO_SQUARE},
                       {"LOGO.s", sourceFile("LOGO.bmp", {.org = 0x0000}, "LOGO:\t\n" + binaryLines(8))}},
     .exitStatus = 1},
    // The file of the area's bytes may not be the input either: the area
    // is written as DB lines, the picture stays for viewing.
    {.name = "BytesFileOfTheInputsNameFallsBack",
     .inputs = {{"pic.bin", hexBytes("01 80 C9")}, {"symbol.h", "pic SAB 8000H,8001H\n"}},
     .args = {"pic.bin", "/adr", "8000H", "/img", "/nc"},
     .expectedStdout = passConsole("pic.bin", 2,
                                   {.beforeInput = "Read Symbol file.\n",
                                    .beforeFinalPass = "Bitmap File [pic.bin] not crated.\n", .outputFailed = true}),
     .expectedFiles = {{"pic.bin", hexBytes("01 80 C9")},
                       {"pic.bmp", header(2, 8, 32) + hexBytes("BF FF FF FF") + rows(6, hexBytes("FF FF FF FF")) + hexBytes("7F FF FF FF")},
                       {"pic.s", sourceFile("pic.bin", {.org = 0x8000},
                                            "pic:\t\n\tDB\t00000001B\n\tDB\t10000000B\n\tRET\t\n")}},
     .exitStatus = 1},
    {.name = "ListingShowsIncbinAtAreaAddress",
     .inputs = {{"p.bin", hexBytes("01 80 C9")}, {"symbol.h", " SAB 8000H,8001H\n"}},
     .args = {"p.bin", "/adr", "8000H", "/img"},
     .expectedStdout = CONSOLE,
     .expectedFiles = {{"p.lst", listingFile("p.bin",
                                             "8000: \t\t\t\tINCBIN\t(Img8000.bmp)\n"
                                             "8002: C9\t\"\xC9\"\t\tRET\t\n",
                                             {.start = 0x8000, .end = 0x8002})}}},
};
}  // namespace

// Runs every case through checkCase. 1536 bytes at width 192 make the 192 x 64 picture, while 1537
// bytes stay DB lines. In four cases the picture cannot be written: a directory in the way, a link
// to /dev/full, the input named like the picture, or the input named like the bytes file. Each of
// these falls back to DB lines and ends with status 1.
INSTANTIATE_E2E(BitmapExtraction, extractionCases);
