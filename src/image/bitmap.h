#pragma once
// Display bitmaps: one byte is one column of a band eight pixels high, least
// significant bit on top, a set bit dark; on disk a one-bit Windows BMP.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/console.h"
#include "common/output_file.h"
#include "image/load_input.h"
#include "image/memory_image.h"

constexpr std::uint32_t DISPLAY_WIDTH = 192;
constexpr std::size_t BMP_HEADER_SIZE = 62;
using BmpHeader = std::array<std::uint8_t, BMP_HEADER_SIZE>;

// File header, information header and a black/white palette, little-endian.
inline constexpr BmpHeader BMP_HEADER_192X32 = {
    'B',  'M',                     // signature
    0x3E, 0x03, 0x00, 0x00,        // file size 830
    0x00, 0x00, 0x00, 0x00,        // reserved
    0x3E, 0x00, 0x00, 0x00,        // pixel data at 62
    0x28, 0x00, 0x00, 0x00,        // information header size 40
    0xC0, 0x00, 0x00, 0x00,        // width 192
    0x20, 0x00, 0x00, 0x00,        // height 32, bottom row first
    0x01, 0x00,                    // planes
    0x01, 0x00,                    // bits per pixel
    0x00, 0x00, 0x00, 0x00,        // no compression
    0x00, 0x03, 0x00, 0x00,        // pixel data size 768
    0xC4, 0x0E, 0x00, 0x00,        // 3780 pixels per metre
    0xC4, 0x0E, 0x00, 0x00,        // 3780 pixels per metre
    0x00, 0x00, 0x00, 0x00,        // colours used: all
    0x00, 0x00, 0x00, 0x00,        // important colours: all
    0x00, 0x00, 0x00, 0x00,        // palette entry 0: black
    0xFF, 0xFF, 0xFF, 0x00,        // palette entry 1: white
};

inline constexpr BmpHeader BMP_HEADER_192X64 = {
    'B',  'M',                     // signature
    0x3E, 0x06, 0x00, 0x00,        // file size 1598
    0x00, 0x00, 0x00, 0x00,        // reserved
    0x3E, 0x00, 0x00, 0x00,        // pixel data at 62
    0x28, 0x00, 0x00, 0x00,        // information header size 40
    0xC0, 0x00, 0x00, 0x00,        // width 192
    0x40, 0x00, 0x00, 0x00,        // height 64, bottom row first
    0x01, 0x00,                    // planes
    0x01, 0x00,                    // bits per pixel
    0x00, 0x00, 0x00, 0x00,        // no compression
    0x00, 0x06, 0x00, 0x00,        // pixel data size 1536
    0xC4, 0x0E, 0x00, 0x00,        // 3780 pixels per metre
    0xC4, 0x0E, 0x00, 0x00,        // 3780 pixels per metre
    0x00, 0x00, 0x00, 0x00,        // colours used: all
    0x00, 0x00, 0x00, 0x00,        // important colours: all
    0x00, 0x00, 0x00, 0x00,        // palette entry 0: black
    0xFF, 0xFF, 0xFF, 0x00,        // palette entry 1: white
};

// The display's own light colour (blue, green, red, 0), used for /mono.
inline constexpr std::array<std::uint8_t, 4> DISPLAY_PALETTE_ENTRY = {0x8F, 0xBF, 0xBF, 0x00};
constexpr std::size_t PALETTE_ENTRY_1_OFFSET = 58;

// Bytes of one stored row: the width padded to a multiple of 32 pixels.
std::uint64_t bitmapRowSize(std::uint64_t width);

// The 192 x 32 template with the geometry of another picture.
BmpHeader bitmapHeader(std::uint32_t width, std::uint32_t height, std::uint32_t imageSize);

// Blackens the pixels that display-layout bytes set, in bands `width` columns
// wide, in stored rows (bottom row first) of a picture `height` rows high.
// Bits that fall below the picture are not drawn.
void drawDisplayBytes(std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t height,
                      const std::uint8_t* bytes, std::size_t count);

// ".BMP" input: a one-bit bitmap packed into image bytes by pixelOrder.
// False after a reported failure.
[[nodiscard]] bool loadBmp(const LoadInput& input, MemoryImage& image);
// /bmp and /mono: the image from `address` on as a 192 x 32 or 192 x 64
// display picture, with the display's light colour when `mono`. False after
// a reported failure.
[[nodiscard]] bool writeBmp(const MemoryImage& image, OutputFile& out, Console& console, std::uint32_t address,
                            bool mono);
