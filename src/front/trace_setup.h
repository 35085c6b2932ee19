#pragma once
// The flow trace (/t), run before the analysis passes: it follows the
// program from its entries and declares every byte no instruction holds as
// a data area, so that the passes decode only traced instructions and the
// data output writes the rest.
#include <vector>

#include "front/run.h"
#include "listing/html_sink.h"

// Traces the run's image: data areas for what is not code, jump labels for
// routines only a table or a loaded address leads to, the entries found
// beyond direct flow in run.foundEntries, and the counts on the console.
void traceImage(Run& run);

// The found entries as the page's map marks them: the kind of finding and
// the comment a label would carry.
std::vector<FoundEntryMark> foundEntryMarks(const Run& run);
