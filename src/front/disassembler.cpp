#include "front/disassembler.h"

#include "common/run_context.h"
#include "front/run_sequence.h"

namespace {
void release(Run& run) {
  run.dataAreas.clear();
  run.labels.clear();
  run.image.release();
}
}  // namespace

int disassemble(Run& run) {
  int result = runSequence(run);
  if (result != 0) {
    release(run);
    return run.succeeded ? 0 : 1;
  }
  // Placeholder until the passes land.
  say(run, "Disassembly is not available yet.\n");
  release(run);
  return 1;
}
