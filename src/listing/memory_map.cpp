/*
 * Builds the memory map. Regions are added in line order and merge with a contiguous predecessor
 * of the same kind; span() widens the lowest and highest addresses to whole 256-byte rows. svg()
 * paints that span as a grid of 2 by 3 pixel bytes with marks and row addresses. html() embeds the
 * picture as a base64 data URI, overlays an image map whose areas are the shapes forEachSegment
 * computes, and adds legends for kinds and marks.
 */
#include "listing/memory_map.h"

#include <algorithm>
#include <array>

#include "common/base64.h"
#include "common/text_format.h"
#include "listing/html_text.h"

namespace {
struct KindRow {
  MapKind kind;
  const char* colour;
  const char* name;
};
// mapKindColour and mapKindName index this table directly by MapKind, which the static_assert
// below keeps sound.
constexpr KindRow KINDS[] = {
    {MAP_CODE, "#3b6fb6", "code"},       {MAP_BYTES, "#9e9e9e", "bytes"},
    {MAP_WORDS, "#e08a1e", "words"},     {MAP_TEXT, "#3aa655", "text"},
    {MAP_BITMAP, "#9b59b6", "bitmaps"},  {MAP_GAP, "#f4c7c3", "gaps"},
    {MAP_NOT_LOADED, "#ececec", "not loaded"},
};
constexpr bool kindsInOrder() {
  for (std::size_t i = 0; i < std::size(KINDS); ++i) {
    if (KINDS[i].kind != i) return false;
  }
  return std::size(KINDS) == MAP_KIND_COUNT;
}
static_assert(kindsInOrder(), "one row per kind, in the enum's order");

// Marks take these in the order their kinds of finding first appear.
constexpr const char* MARK_COLOURS[] = {"#000000", "#e6194b", "#ffe119", "#00b5b5", "#f032e6", "#7fbf00", "#8b4513"};
constexpr std::uint32_t MARK_RADIUS = 3;
constexpr std::uint32_t MAP_RIGHT = 4;
constexpr std::uint32_t MAP_BOTTOM = 4;
constexpr std::uint32_t LABEL_EVERY = 16;  // rows between addresses on the left: 1000H

struct Segment {
  std::uint32_t x;
  std::uint32_t y;
  std::uint32_t width;
};

// The part of each row that bytes first..last cover.
template <typename Visit>
void forEachSegment(std::uint32_t spanFirst, std::uint32_t first, std::uint32_t last, Visit visit) {
  // Walks first..last one row at a time; each segment runs from a to the lesser of last and its
  // row's final byte. With spanFirst 8000H, bytes 80F0H..8110H give x 528, y 10, width 32 on row
  // 0, then x 48, y 13, width 34 on row 1.
  for (std::uint32_t a = first; a <= last;) {
    const std::uint32_t offset = a - spanFirst;
    const std::uint32_t row = offset / MAP_ROW_BYTES;
    const std::uint32_t rowLast = spanFirst + (row + 1) * MAP_ROW_BYTES - 1;
    const std::uint32_t end = std::min(last, rowLast);
    visit(Segment{MAP_LEFT + offset % MAP_ROW_BYTES * MAP_BYTE_WIDTH, MAP_TOP + row * MAP_ROW_HEIGHT,
                  (end - a + 1) * MAP_BYTE_WIDTH});
    // Stops before end + 1 wraps to zero, which would restart the walk at address 0.
    if (end == UINT32_MAX) break;
    a = end + 1;
  }
}

// The colour of each kind of finding, in order of first appearance.
std::vector<std::string> markKinds(const std::vector<MapMark>& marks) {
  std::vector<std::string> kinds;
  for (const MapMark& m : marks) {
    // The linear search keeps first-appearance order, which gives each kind its index in
    // markColour.
    if (std::find(kinds.begin(), kinds.end(), m.how) == kinds.end()) kinds.push_back(m.how);
  }
  return kinds;
}

const char* markColour(const std::vector<std::string>& kinds, const std::string& how) {
  const std::size_t i = static_cast<std::size_t>(std::find(kinds.begin(), kinds.end(), how) - kinds.begin());
  // Past seven kinds the colours repeat, so the eighth kind is drawn black like the first.
  return MARK_COLOURS[i % std::size(MARK_COLOURS)];
}

std::string rangeText(std::uint32_t first, std::uint32_t last) {
  return first == last ? hexAddress(first) : hexAddress(first) + "-" + hexAddress(last);
}

std::uint32_t regionBytes(const MapRegion& r) { return r.last - r.first + 1; }
}  // namespace

const char* mapKindColour(MapKind kind) { return KINDS[kind].colour; }
const char* mapKindName(MapKind kind) { return KINDS[kind].name; }

void MemoryMap::add(std::uint32_t first, std::uint32_t last, MapKind kind, std::string_view target) {
  if (last < first) return;
  if (!regions_.empty()) {
    MapRegion& before = regions_.back();
    // Only the last region is compared, so regions merge only when they are added one after
    // another in address order.
    if (before.kind == kind && before.last + 1 == first) {
      before.last = last;
      return;
    }
  }
  regions_.push_back(MapRegion{first, last, kind, std::string(target)});
}

MemoryMap::Span MemoryMap::span() const {
  std::uint32_t first = UINT32_MAX;
  std::uint32_t last = 0;
  for (const MapRegion& r : regions_) {
    first = std::min(first, r.first);
    last = std::max(last, r.last);
  }
  // Regions from 8005H to 8300H give first 8000H and 300H / 256 + 1 = 4 rows; callers check for an
  // empty list first, since one would leave first at UINT32_MAX.
  first -= first % MAP_ROW_BYTES;
  return Span{first, (last - first) / MAP_ROW_BYTES + 1};
}

std::string MemoryMap::svg() const {
  if (regions_.empty()) return {};
  const Span s = span();
  // 564 pixels wide: 48 for the addresses, 512 for 256 two-pixel bytes and 4 of margin; each row
  // adds 3 to the height.
  const std::uint32_t width = MAP_LEFT + MAP_ROW_BYTES * MAP_BYTE_WIDTH + MAP_RIGHT;
  const std::uint32_t height = MAP_TOP + s.rows * MAP_ROW_HEIGHT + MAP_BOTTOM;
  std::string svg = format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%u\" height=\"%u\" viewBox=\"0 0 %u %u\">"
      "<rect x=\"%u\" y=\"%u\" width=\"%u\" height=\"%u\" fill=\"%s\"/>",
      width, height, width, height, MAP_LEFT, MAP_TOP, MAP_ROW_BYTES * MAP_BYTE_WIDTH, s.rows * MAP_ROW_HEIGHT,
      mapKindColour(MAP_NOT_LOADED));
  // One path per kind: a rectangle for each row a region touches.
  for (std::size_t k = 0; k < MAP_NOT_LOADED; ++k) {
    // The background rectangle already has the not-loaded colour, so that kind is not drawn; each
    // row of a region becomes the closed rectangle "M x y h width v 3 h -width z".
    std::string d;
    for (const MapRegion& r : regions_) {
      if (r.kind != k) continue;
      forEachSegment(s.first, r.first, r.last, [&](const Segment& g) {
        d += format("M%u %uh%uv%uh-%uz", g.x, g.y, g.width, MAP_ROW_HEIGHT, g.width);
      });
    }
    if (!d.empty()) svg += format("<path fill=\"%s\" d=\"%s\"/>", mapKindColour(static_cast<MapKind>(k)), d.c_str());
  }
  const std::vector<std::string> kinds = markKinds(marks_);
  for (const MapMark& m : marks_) {
    // Marks outside the rows shown are skipped; the first test also keeps the unsigned subtraction
    // from wrapping.
    if (m.address < s.first || m.address - s.first >= s.rows * MAP_ROW_BYTES) continue;
    forEachSegment(s.first, m.address, m.address, [&](const Segment& g) {
      svg += format("<circle cx=\"%u\" cy=\"%u\" r=\"%u\" fill=\"%s\" stroke=\"#ffffff\" stroke-width=\"1\"/>",
                    g.x + 1, g.y + 1, MARK_RADIUS, markColour(kinds, m.how));
    });
  }
  // Every 16th row gets its address, right-aligned 4 pixels left of the grid, with its baseline on
  // the row's bottom edge.
  for (std::uint32_t row = 0; row < s.rows; row += LABEL_EVERY) {
    svg += format(
        "<text x=\"%u\" y=\"%u\" font-family=\"monospace\" font-size=\"10\" text-anchor=\"end\">%s</text>",
        MAP_LEFT - 4, MAP_TOP + row * MAP_ROW_HEIGHT + MAP_ROW_HEIGHT, hexAddress(s.first + row * MAP_ROW_BYTES).c_str());
  }
  svg += "</svg>";
  return svg;
}

std::string MemoryMap::html() const {
  if (regions_.empty()) return {};
  const Span s = span();
  const std::uint32_t width = MAP_LEFT + MAP_ROW_BYTES * MAP_BYTE_WIDTH + MAP_RIGHT;
  const std::uint32_t height = MAP_TOP + s.rows * MAP_ROW_HEIGHT + MAP_BOTTOM;
  const std::uint32_t spanLast = s.first + s.rows * MAP_ROW_BYTES - 1;
  const std::string picture = svg();

  std::string html = "<section id=\"map:\" class=\"map\">\n<h2>Memory map</h2>\n<div class=\"mapbox\">\n";
  html += "<p><img class=\"memory\" src=\"data:image/svg+xml;base64,";
  // In base64 the SVG's quotes and angle brackets need no escaping inside the src attribute.
  appendBase64(html, reinterpret_cast<const std::uint8_t*>(picture.data()), picture.size());
  html += format("\" width=\"%u\" height=\"%u\" alt=\"Memory map of %s\" usemap=\"#map:links\"></p>\n", width, height,
                 rangeText(s.first, spanLast).c_str());

  // Marks before regions: where areas overlap, the first one takes the click.
  html += "<map name=\"map:links\" id=\"map:links\">\n";
  for (const MapMark& m : marks_) {
    if (m.address < s.first || m.address > spanLast) continue;
    forEachSegment(s.first, m.address, m.address, [&](const Segment& g) {
      // Each mark's area is the circle the SVG draws, so a click on the dot leads to the entry's
      // label.
      const std::string title = htmlText(m.detail);
      html += format("<area shape=\"circle\" coords=\"%u,%u,%u\" href=\"#%s\" alt=\"%s\" title=\"%s\">\n", g.x + 1,
                     g.y + 1, MARK_RADIUS, m.target.c_str(), title.c_str(), title.c_str());
    });
  }
  for (const MapRegion& r : regions_) {
    // Alt and title read like "code 8000H-80FFH, 256 bytes"; a one-byte region shows a single
    // address.
    const std::string title =
        format("%s %s, %u bytes", mapKindName(r.kind), rangeText(r.first, r.last).c_str(), regionBytes(r));
    // A region that crosses rows gets one rectangle area per row, each linking to its first line.
    forEachSegment(s.first, r.first, r.last, [&](const Segment& g) {
      html += format("<area shape=\"rect\" coords=\"%u,%u,%u,%u\" href=\"#%s\" alt=\"%s\" title=\"%s\">\n", g.x, g.y,
                     g.x + g.width, g.y + MAP_ROW_HEIGHT, r.target.c_str(), title.c_str(), title.c_str());
    });
  }
  html += "</map>\n";

  // The legend: bytes of each kind and their share of the rows shown.
  std::array<std::uint64_t, MAP_KIND_COUNT> bytes{};
  std::uint64_t covered = 0;
  for (const MapRegion& r : regions_) {
    bytes[r.kind] += regionBytes(r);
    covered += regionBytes(r);
  }
  // Counts every byte of the rows drawn, in 64 bits. Bytes there that no region covers count as
  // not loaded, and the subtraction never goes below zero.
  const std::uint64_t shown = std::uint64_t{s.rows} * MAP_ROW_BYTES;
  bytes[MAP_NOT_LOADED] += shown > covered ? shown - covered : 0;
  html += "<div>\n<table class=\"legend\">\n<tr><th></th><th>kind</th><th>bytes</th><th>share</th></tr>\n";
  for (std::size_t k = 0; k < MAP_KIND_COUNT; ++k) {
    // Kinds with no bytes get no row; with 4 rows, 1024 bytes are shown, so 600 code bytes print
    // as 58.6 %.
    if (bytes[k] == 0) continue;
    const auto kind = static_cast<MapKind>(k);
    html += format(
        "<tr><td class=\"swatch\" style=\"background:%s\"></td><td>%s</td><td>%llu</td><td>%.1f %%</td></tr>\n",
        mapKindColour(kind), mapKindName(kind), static_cast<unsigned long long>(bytes[k]),
        100.0 * static_cast<double>(bytes[k]) / static_cast<double>(shown));
  }
  html += "</table>\n";
  const std::vector<std::string> kinds = markKinds(marks_);
  // Each kind of mark is listed once, in first-appearance order, with its dot colour and its
  // number of marks.
  if (!kinds.empty()) {
    html += "<table class=\"legend\">\n<tr><th></th><th>entries found beyond direct flow</th><th>count</th></tr>\n";
    for (const std::string& how : kinds) {
      const auto n = std::count_if(marks_.begin(), marks_.end(), [&](const MapMark& m) { return m.how == how; });
      html += format("<tr><td class=\"dot\" style=\"color:%s\">&#9679;</td><td>%s</td><td>%ld</td></tr>\n",
                     markColour(kinds, how), htmlText(how).c_str(), static_cast<long>(n));
    }
    html += "</table>\n";
  }
  html += "</div>\n</div>\n</section>\n";
  return html;
}
