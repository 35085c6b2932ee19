#pragma once
#include <cstdint>

#include "listing/final_pass.h"
#include "z80/line_record.h"

// Writes a bit-pattern area as a bitmap file and prepares its INCBIN line in
// `line`: true done, false nothing extracted (the caller writes binary DB
// lines; a failed write has been reported on the input's console).
[[nodiscard]] bool writeBitmapArea(const FinalPassInput& input, LineRecord& line, std::uint32_t offset,
                                   std::uint32_t count, std::uint32_t columns);
