#include "image/pj_hex.h"

#include "common/run_context.h"

// Placeholder until the PJ HEX format lands.
int loadPjHex(Run& run) {
  say(run, "PJ HEX input is not supported yet.\n");
  return 1;
}

int writePjHex(Run& run) {
  say(run, "PJ HEX output is not supported yet.\n");
  return 1;
}
