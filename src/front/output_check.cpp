/*
 * Flushes the run's output and reports a failed write with its file's error.
 */
#include "front/output_check.h"

#include "front/run.h"

bool outputWritten(Run& run) {
  if (run.outputFile.flush()) return true;
  say(run, "File Write Error.\n");
  sayFileDetail(run, run.outputFile.name(), run.outputFile.error());
  return false;
}
