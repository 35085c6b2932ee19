#pragma once
#include <cstdint>
struct Run;
// Writes run.line to run.outputFile in the layout of run.options.sourceMode.
void writeLine(Run& run);
// The one comment line that stands for bytes first..last (addresses) that
// were never loaded; in assembler source the next block's ORG follows it.
void writeGapLine(Run& run, std::uint32_t first, std::uint32_t last);
