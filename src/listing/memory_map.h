#pragma once
// The map of memory at the top of the page: a picture of the image's
// address span, 256 bytes to a row, each byte coloured by what the listing
// made of it, with every region a link to its first line, a legend with
// the share of each kind, and marks on the entries that a trace found
// beyond direct flow.
//
// The picture is SVG carried as a data: URI and its links are an image
// map: links inside inline SVG are not HTML that validators accept, and an
// image map needs no script.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum MapKind : std::uint8_t {
  MAP_CODE,
  MAP_BYTES,
  MAP_WORDS,
  MAP_TEXT,
  MAP_BITMAP,
  MAP_GAP,         // inside the image, never loaded (a gap line)
  MAP_NOT_LOADED,  // outside the image, in the rows the map shows
  MAP_KIND_COUNT,
};

struct MapRegion {
  std::uint32_t first;
  std::uint32_t last;
  MapKind kind;
  std::string target;  // id of the region's first line
};

// An entry that a trace found beyond direct flow.
struct MapMark {
  std::uint32_t address;
  std::string how;     // the kind of finding: "word table"; one colour each
  std::string detail;  // "entry: word table at 8123H"
  std::string target;  // id of the entry's label
};

// Geometry of the picture, in screen pixels.
inline constexpr std::uint32_t MAP_ROW_BYTES = 256;
inline constexpr std::uint32_t MAP_BYTE_WIDTH = 2;
inline constexpr std::uint32_t MAP_ROW_HEIGHT = 3;
inline constexpr std::uint32_t MAP_LEFT = 48;  // room for the row addresses
inline constexpr std::uint32_t MAP_TOP = 10;

// The colour ("#rrggbb") and legend name of each kind.
const char* mapKindColour(MapKind kind);
const char* mapKindName(MapKind kind);

class MemoryMap {
 public:
  // Bytes first..last of one kind, whose first line has the id `target`.
  // Joins the region before it when that is of the same kind and ends
  // right before `first`, so that a run of lines becomes one region.
  void add(std::uint32_t first, std::uint32_t last, MapKind kind, std::string_view target);
  void mark(MapMark mark) { marks_.push_back(std::move(mark)); }
  const std::vector<MapRegion>& regions() const { return regions_; }
  const std::vector<MapMark>& marks() const { return marks_; }

  // The section: heading, picture, image map and legend; empty when
  // nothing was added.
  std::string html() const;
  // The SVG document of the picture alone.
  std::string svg() const;

 private:
  struct Span {
    std::uint32_t first;  // first address of the first row
    std::uint32_t rows;
  };
  Span span() const;
  std::vector<MapRegion> regions_;
  std::vector<MapMark> marks_;
};
