#include "common/output_check.h"

bool outputWritten(OutputFile& out, Console& console) {
  if (out.flush()) return true;
  say(console, "File Write Error.\n");
  sayFileDetail(console, out.name(), out.error());
  return false;
}
