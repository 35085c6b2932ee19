#pragma once
// The analysis passes: decoding the image over and over, collecting the
// automatic labels, until the start of the code stops moving. With /s the
// first passes start at the execute address and walk back over the
// leading data block, without labels; the final pass then starts where
// they ended.
#include "front/run.h"

// Runs the analysis passes of the run's image, saying " PASS n END " after
// each; returns the number of passes. The final pass starts at the pass's
// current address when they are done.
int runAnalysisPasses(Run& run);
