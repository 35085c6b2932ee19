#pragma once
#include <cstddef>
#include <string>

#include "front/run_options.h"

struct Run;

void resetRunState(Run& run);

// The input format chosen by the extension of a name.
InputFormat inputFormatOf(const std::string& name);

// The output name that the options give for a source name.
std::string outputNameFor(const RunOptions& options, const std::string& sourceName);
// The symbol file that /sym writes: the input's name with the extension .sym.
std::string symbolOutputName(const std::string& sourceName);

// Reset, symbol file, load, check, and conversion. 0: the image is loaded and
// the disassembly follows; otherwise the run is over (see Run::succeeded).
int runSequence(Run& run);
