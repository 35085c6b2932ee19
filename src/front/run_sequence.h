#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "front/run_options.h"

struct Run;

void resetRunState(Run& run);

// The input format chosen by the extension of a name.
InputFormat inputFormatOf(const std::string& name);

// The output name that an output format and a source mode (/nc, /ac) give
// for a source name.
std::string outputNameFor(OutputFormat format, std::uint32_t sourceMode, const std::string& sourceName);
// The symbol file that /sym writes: the input's name with the extension .sym.
std::string symbolOutputName(const std::string& sourceName);

enum class SequenceResult {
  DISASSEMBLE,  // the image is loaded and the disassembly follows
  DONE,         // a conversion or split ended the run and went well
  FAILED,       // the run is over; the failure has been reported
};

// Reset, symbol file, load, check, and conversion.
[[nodiscard]] SequenceResult runSequence(Run& run);
