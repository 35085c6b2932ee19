#include "image/basic_data.h"

#include "common/run_context.h"

// Placeholder until the BASIC format lands.
int loadBasicData(Run& run) {
  say(run, "BASIC input is not supported yet.\n");
  return 1;
}

int writeBasicData(Run& run) {
  say(run, "BASIC output is not supported yet.\n");
  return 1;
}
