#pragma once
// What the symbol file says about the program's flow that the trace cannot
// always see: routines whose CALL or RST is followed by data they read
// (inline data), and addresses that must never be taken for an entry.
#include <cstdint>
#include <map>
#include <set>

// How the data behind a call of the routine ends.
enum InlineKind : std::uint8_t {
  INLINE_COUNT = 0,  // a fixed number of bytes
  INLINE_TEXT = 1,   // up to a zero byte or a byte with bit 7 set, that byte included
  INLINE_ZERO = 2,   // up to a zero byte, included
  INLINE_BIT7 = 3,   // up to a byte with bit 7 set, included
};

struct InlineNote {
  InlineKind kind = INLINE_COUNT;
  std::uint32_t count = 0;  // INLINE_COUNT only: 1 to 255
  bool declared = false;    // from the symbol file, not worked out by the trace
  bool operator==(const InlineNote& other) const { return kind == other.kind && count == other.count; }
};

struct FlowNotes {
  std::map<std::uint32_t, InlineNote> inlineData;  // by the routine's address
  std::set<std::uint32_t> neverEnter;
};

// The words of the statement for the kinds that are not a count; INLINE_COUNT
// has none (its count is written).
struct InlineKindRow {
  InlineKind kind;
  const char* word;
};
inline constexpr InlineKindRow INLINE_KIND_WORDS[] = {
    {INLINE_TEXT, "TEXT"},
    {INLINE_ZERO, "ZERO"},
    {INLINE_BIT7, "BIT7"},
};
constexpr std::uint32_t INLINE_COUNT_LIMIT = 255;
