#pragma once
// The bytes of a traced image that no instruction holds, as data areas.
#include <cstdint>
#include <vector>

#include "labels/data_areas.h"

// A run of text bytes shorter than this stays hexadecimal: short runs are
// mostly numbers that happen to be printable.
inline constexpr std::uint32_t MIN_TEXT_RUN = 4;

// A run of this many equal bytes or more is fill (cleared memory, padding
// of a ROM): one statement says it better than lines of the same number.
inline constexpr std::uint32_t MIN_FILL_RUN = 16;

// Areas over the bytes whose `isCode` entry is false (offsets from `start`),
// in address order: each run of at least MIN_FILL_RUN equal bytes a fill
// area, each run of at least MIN_TEXT_RUN text bytes (printable ASCII other
// than the quote and the backslash) a string area, every other run a byte
// area. Bytes that an area of `areas` already
// holds keep that area and get none here.
std::vector<DataArea> dataRunAreas(const std::vector<std::uint8_t>& bytes, std::uint32_t start,
                                   const std::vector<bool>& isCode, const DataAreaList& areas);
