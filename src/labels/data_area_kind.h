#pragma once
// The kinds of data area the symbol file declares, each with its keyword
// and the length an area has when the statement names no end. The reader,
// the /sym writer, the listing, the usage text and the fuzz target all take
// their kinds from here, so a new kind is one enumerator and one row.
#include <cstddef>
#include <cstdint>
#include <iterator>

enum DataAreaKind : std::uint8_t {
  AREA_BYTES = 0,   // SA: DB lines of bytes
  AREA_WORDS = 1,   // SAW: DW lines of words
  AREA_STRING = 2,  // SAS: quoted text where the bytes allow it
  AREA_BITS = 3,    // SAB: one bit pattern per line, or a bitmap with /img
  AREA_FILL = 4,    // SAF: each run of one byte value as one fill statement
  AREA_KIND_COUNT,
};

struct DataAreaKindRow {
  DataAreaKind kind;
  const char* keyword;          // as the symbol file and /sym spell it
  std::uint32_t defaultLength;  // bytes when the statement names no end
};

// Indexed by DataAreaKind.
inline constexpr DataAreaKindRow DATA_AREA_KINDS[] = {
    {AREA_BYTES, "SA", 1},
    {AREA_WORDS, "SAW", 2},
    {AREA_STRING, "SAS", 1},
    {AREA_BITS, "SAB", 1},
    {AREA_FILL, "SAF", 1},
};

constexpr bool dataAreaKindsFollowTheEnum() {
  for (std::size_t i = 0; i < std::size(DATA_AREA_KINDS); ++i) {
    if (DATA_AREA_KINDS[i].kind != i) return false;
  }
  return std::size(DATA_AREA_KINDS) == AREA_KIND_COUNT;
}
static_assert(dataAreaKindsFollowTheEnum(), "one row per kind, in the enum's order");

inline const DataAreaKindRow& dataAreaKindRow(DataAreaKind kind) { return DATA_AREA_KINDS[kind]; }
