#pragma once
#include <cstdint>
struct Run;
// Writes a bit-pattern area as a bitmap file and prepares its INCBIN line in
// run.line: 0 done, 1 nothing extracted (the caller writes binary DB lines).
int writeBitmapArea(Run& run, std::uint32_t offset, std::uint32_t count, std::uint32_t columns);
