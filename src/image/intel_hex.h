#pragma once
#include "common/console.h"
#include "common/output_file.h"
#include "image/load_input.h"
#include "image/memory_image.h"

// Loads Intel HEX records from the start of the open input file, placed at
// the addresses they carry. True loaded, false after a reported failure.
[[nodiscard]] bool loadIntelHex(const LoadInput& input, MemoryImage& image);
// The /hex conversion: writes the image as Intel HEX records; true written,
// false after a reported failure.
[[nodiscard]] bool writeIntelHex(const MemoryImage& image, OutputFile& out, Console& console);
