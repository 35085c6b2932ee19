#pragma once
#include "common/console.h"
#include "common/output_file.h"
#include "image/load_input.h"
#include "image/memory_image.h"

// Loads BASIC DATA statements of hexadecimal bytes, optionally led by an
// address line (DATA &Hstart,&Hend,&Hexec). True loaded, false after a
// reported failure.
[[nodiscard]] bool loadBasicData(const LoadInput& input, MemoryImage& image);
// The /bas conversion: writes an address line and the image as DATA
// statements; true written, false after a reported failure.
[[nodiscard]] bool writeBasicData(const MemoryImage& image, OutputFile& out, Console& console);
