#pragma once
// Address ranges that the symbol file declares as data rather than code.
#include <cstdint>
#include <map>
#include <vector>

#include "labels/data_area_kind.h"

struct DataArea {
  DataAreaKind kind = AREA_BYTES;
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  std::uint32_t elementSize = 0;
};

// Areas in insertion order; the first area containing an address wins.
// `entries` is read freely, but only addDataArea may grow it, because the
// owner index beside it must stay in step.
class DataAreaList {
 public:
  std::vector<DataArea> entries;

  void clear() {
    entries.clear();
    ownerInSpace_.clear();
    owners_.clear();
    covered_.clear();
  }
  // Index into entries of the first area holding the address, or -1.
  long ownerOf(std::uint32_t address) const;
  void append(const DataArea& area);

 private:
  // The union of all areas cut into disjoint pieces, each piece marked with
  // the earliest area covering it: the same answer as a walk from the head,
  // found in logarithmic time. Key: first address; ends are exclusive and
  // 64-bit so an area reaching past FFFFFFFFH does not wrap.
  struct Piece {
    std::uint64_t end;
    std::size_t owner;
  };
  // Within the 64 KB space the owner of every address stands in a flat
  // table (-1 for none): many small areas would otherwise cost a map node
  // each. Only pieces at or above 10000H go into the map.
  std::vector<std::int32_t> ownerInSpace_;
  std::map<std::uint64_t, Piece> owners_;
  void own(std::uint64_t start, std::uint64_t end, std::size_t owner);
  // The same union as merged disjoint intervals (first address -> exclusive
  // end). A new area visits only the intervals it touches and merges them
  // into one, so it costs the gaps it fills rather than every piece that
  // earlier areas left inside its range.
  std::map<std::uint64_t, std::uint64_t> covered_;
};

// The bytes a string area writes as text. The quote cannot stand inside a
// quoted operand, and in source neither can the backslash, which most
// assemblers read as an escape; control codes and the graphic ranges would
// not survive an editor.
inline bool isTextByte(std::uint8_t byte, bool source) {
  if (byte == 0x22 || byte < 0x20) return false;
  if (source && byte == 0x5C) return false;
  if (byte >= 0x80 && byte <= 0x9F) return false;
  return byte <= 0xE0;
}

// Adds an area unless one already holds its start: 0, 16 (an area holds the
// start) or 15 (no memory).
int addDataArea(DataAreaList& areas, DataAreaKind kind, std::uint32_t start, std::uint32_t length,
                std::uint32_t elementSize);
// The first area holding the address; nullptr when there is none. The
// pointer lasts until the next area is added.
const DataArea* findDataArea(const DataAreaList& areas, std::uint32_t address);
