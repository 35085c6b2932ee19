#include "listing/data_output.h"

#include "common/run_context.h"

// Placeholder until the data statements land.
int writeDbFormat(Run& run) {
  say(run, "DB output is not supported yet.\n");
  return 1;
}
