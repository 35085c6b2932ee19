#pragma once
#include <cstdint>
struct Run;
// Writes a bit-pattern area as a bitmap file and prepares its INCBIN line in
// run.line: true done, false nothing extracted (the caller writes binary DB
// lines; a failed write has been reported).
[[nodiscard]] bool writeBitmapArea(Run& run, std::uint32_t offset, std::uint32_t count, std::uint32_t columns);
