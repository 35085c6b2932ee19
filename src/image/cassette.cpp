#include "image/cassette.h"

#include "common/run_context.h"

// Placeholder until the cassette format lands.
int loadCmt(Run& run) {
  say(run, "CMT input is not supported yet.\n");
  return 1;
}
int splitCmtImage(Run& run) {
  say(run, "CMT split is not supported yet.\n");
  return 1;
}
int writeCmt(Run& run) {
  say(run, "CMT output is not supported yet.\n");
  return 1;
}
