/*
 * Turns display-layout bytes into a picture inside the page. bitmapGeometryOf picks the band width
 * and the screen scale. bitmapPictureHtml then builds a one-bit BMP in memory: a header carrying
 * the display's palette entry, followed by rows drawn by drawDisplayBytes. It base64-encodes that
 * BMP into an img tag whose shown size is the picture times the scale.
 */
#include "listing/bitmap_picture.h"

#include <algorithm>
#include <vector>

#include "common/base64.h"
#include "common/text_format.h"
#include "image/bitmap.h"
#include "listing/html_text.h"

namespace {
// About the display's width at four times: a picture this wide in screen
// pixels is read without scrolling.
constexpr std::uint32_t SHOWN_WIDTH = 4 * DISPLAY_WIDTH;
constexpr std::uint32_t LARGEST_SCALE = 4;
}  // namespace

BitmapGeometry bitmapGeometryOf(std::size_t count, std::uint32_t elementSize) {
  BitmapGeometry g{};
  // With no bytes the picture is one column and zero bands, so it is zero rows high, shown at the
  // largest scale.
  if (count == 0) return {1, 0, LARGEST_SCALE};
  g.columns = elementSize >= 2 ? elementSize : static_cast<std::uint32_t>(std::min<std::size_t>(count, DISPLAY_WIDTH));
  g.bands = static_cast<std::uint32_t>((count + g.columns - 1) / g.columns);
  // With 192 columns, 768 / 192 gives 4, and 300 columns give 2; above 768 columns the quotient is
  // 0 and the clamp raises it to 1.
  g.scale = std::clamp<std::uint32_t>(SHOWN_WIDTH / g.columns, 1, LARGEST_SCALE);
  return g;
}

std::string bitmapPictureHtml(const std::uint8_t* bytes, std::size_t count, std::uint32_t elementSize,
                              std::string_view description) {
  const BitmapGeometry g = bitmapGeometryOf(count, elementSize);
  const std::uint32_t height = 8 * g.bands;
  const std::uint64_t imageSize = bitmapRowSize(g.columns) * height;
  BmpHeader header = bitmapHeader(g.columns, height, static_cast<std::uint32_t>(imageSize));
  // Light pixels in the display's own colour, as /mono draws them.
  std::copy(DISPLAY_PALETTE_ENTRY.begin(), DISPLAY_PALETTE_ENTRY.end(), header.begin() + PALETTE_ENTRY_1_OFFSET);
  std::vector<std::uint8_t> file(header.begin(), header.end());
  std::vector<std::uint8_t> pixels(imageSize, 0xFF);
  drawDisplayBytes(pixels, g.columns, height, bytes, count);
  file.insert(file.end(), pixels.begin(), pixels.end());

  std::string html = "<img class=\"bitmap\" src=\"data:image/bmp;base64,";
  appendBase64(html, file.data(), file.size());
  html += format("\" width=\"%u\" height=\"%u\" alt=\"", g.columns * g.scale, height * g.scale);
  appendHtmlText(html, description);
  html += "\">";
  return html;
}
