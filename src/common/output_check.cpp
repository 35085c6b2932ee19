/*
 * Closes an output and reports a failed write with its reason.
 */
#include "common/output_check.h"

bool outputFinished(OutputFile& out, Console& console) {
  if (out.close()) return true;
  say(console, "File Write Error.\n");
  sayFileDetail(console, out.name(), out.error());
  return false;
}
