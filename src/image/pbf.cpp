#include "image/pbf.h"

#include "common/run_context.h"

// Placeholder until the PBF format lands.
int loadPbf(Run& run) {
  say(run, "PBF input is not supported yet.\n");
  return 1;
}

int writePbf(Run& run) {
  say(run, "PBF output is not supported yet.\n");
  return 1;
}
