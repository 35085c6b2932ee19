#pragma once
#include "common/console.h"
#include "common/output_file.h"
#include "image/load_input.h"
#include "image/memory_image.h"

// Raw binary: the bytes as they stand, at the address given with /adr.
// False after a reported failure.
[[nodiscard]] bool loadBinary(const LoadInput& input, MemoryImage& image);
// Hexadecimal text: byte pairs, at the address given with /adr; a file whose
// first line begins with ":" is Intel HEX. False after a reported failure.
[[nodiscard]] bool loadHexText(const LoadInput& input, MemoryImage& image);
// The /b conversion: the image bytes, nothing else; false after a reported
// failure.
[[nodiscard]] bool writeBinary(const MemoryImage& image, OutputFile& out, Console& console);
