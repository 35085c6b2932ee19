#pragma once
#include "common/console.h"
#include "common/output_file.h"
// Closes the output, which puts it under its final name. When a write, the
// close or the renaming failed it prints "File Write Error.\n" with the
// reason and returns false, so that no success message is printed for it:
// a writer says "... Created." only after this returned true.
[[nodiscard]] bool outputFinished(OutputFile& out, Console& console);
