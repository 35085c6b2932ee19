#pragma once
#include "common/console.h"
#include "common/output_file.h"
// Pushes the output written so far to disk. On a failed write it prints
// "File Write Error.\n" and returns false, so that the caller reports no success.
[[nodiscard]] bool outputWritten(OutputFile& out, Console& console);
