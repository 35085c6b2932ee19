#pragma once
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_identity.h"
#include "common/output_file.h"
#include "common/output_register.h"
#include "image/load_input.h"
#include "image/memory_image.h"

// Loads the first machine-code program of a cassette image, or the program
// behind an auto loader; false after a reported failure.
[[nodiscard]] bool loadCmt(const LoadInput& input, MemoryImage& image);
// Splits the cassette image into one file per program, named after
// `outputName`; never over a file in `filesRead`, nor over another output
// of the run (each piece is claimed in `outputs`). True when every piece was
// written, false after a reported failure.
[[nodiscard]] bool splitCmtImage(const LoadInput& input, const std::string& outputName,
                                 const std::vector<FileRead>& filesRead, OutputRegister& outputs);
// Writes the image as one machine-code program of a cassette image (the
// cassette conversion); true written, false after a reported failure.
[[nodiscard]] bool writeCmt(const MemoryImage& image, OutputFile& out, Console& console);
