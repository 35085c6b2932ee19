#pragma once
// The outputs of a run once its passes are done: the final pass into the
// listing or the source (and with /html into the page as well), then the
// symbol file (/sym) and the page closed.
#include "front/run.h"

// Writes every output of the run, saying " PASS n END" for the final pass
// (`passes` being the number of analysis passes) and "... Created." for
// each file written whole; false, with the failure said, when one could not
// be written.
bool writeRunOutputs(Run& run, int passes);
