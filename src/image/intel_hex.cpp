#include "image/intel_hex.h"

#include "common/run_context.h"

// Placeholder until the INTEL HEX format lands.
int loadIntelHex(Run& run) {
  say(run, "INTEL HEX input is not supported yet.\n");
  return 1;
}

int writeIntelHex(Run& run) {
  say(run, "INTEL HEX output is not supported yet.\n");
  return 1;
}
