#pragma once
// A bit-pattern area as a picture inside the page: the display layout (one
// byte is one column of an eight-pixel band, least significant bit on
// top, a set bit dark) drawn into a one-bit BMP that travels in the page as
// a data: URI, shown enlarged without smoothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct BitmapGeometry {
  std::uint32_t columns;  // pixels across: bytes per band
  std::uint32_t bands;    // bands of eight pixel rows
  std::uint32_t scale;    // screen pixels per picture pixel
};

// Bands of `elementSize` columns when the area gives one (2 or more), else
// bands as wide as the display (192 columns), or one band when the area is
// narrower. The scale makes the picture about as wide as the display at
// four times, never below one.
BitmapGeometry bitmapGeometryOf(std::size_t count, std::uint32_t elementSize);

// <img class="bitmap" src="data:image/bmp;base64,..." width=".." height=".." alt="..">
// for `count` display-layout bytes; `description` becomes the alt text.
std::string bitmapPictureHtml(const std::uint8_t* bytes, std::size_t count, std::uint32_t elementSize,
                              std::string_view description);
