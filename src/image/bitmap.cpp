#include "image/bitmap.h"

#include "common/run_context.h"

// Placeholder until the bitmap format lands.
int loadBmp(Run& run) {
  say(run, "BMP input is not supported yet.\n");
  return 1;
}
int writeBmp(Run& run) {
  say(run, "BMP output is not supported yet.\n");
  return 1;
}
