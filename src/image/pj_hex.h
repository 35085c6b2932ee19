#pragma once
#include "common/console.h"
#include "common/output_file.h"
#include "image/load_input.h"
#include "image/memory_image.h"

// Loads a PJ HEX dump: address, data bytes and a checksum per line (a file
// whose first line begins with ":" is Intel HEX). True loaded, false after a
// reported failure.
[[nodiscard]] bool loadPjHex(const LoadInput& input, MemoryImage& image);
// The /pj conversion: writes the image as a PJ HEX dump; true written, false
// after a reported failure.
[[nodiscard]] bool writePjHex(const MemoryImage& image, OutputFile& out, Console& console);
