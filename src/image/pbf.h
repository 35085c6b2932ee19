#pragma once
#include <string>

#include "common/console.h"
#include "common/output_file.h"
#include "image/load_input.h"
#include "image/memory_image.h"

// Loads PBF text: a header line with name and addresses, then data lines
// with checksums. True when the image is loaded, false after a reported
// failure.
[[nodiscard]] bool loadPbf(const LoadInput& input, MemoryImage& image);
// The /p conversion: writes the image as a PBF file whose header names
// `outputName`; true written, false after a reported failure.
[[nodiscard]] bool writePbf(const MemoryImage& image, OutputFile& out, Console& console,
                            const std::string& outputName);
