#include "front/disassembler.h"

#include <algorithm>
#include <utility>

#include "common/text_format.h"

#include "front/analysis_passes.h"
#include "front/operand_check.h"
#include "front/run.h"
#include "front/run_outputs.h"
#include "front/run_sequence.h"
#include "front/trace_setup.h"
#include "labels/assembler_names.h"
#include "labels/label_table.h"

namespace {
void release(Run& run) {
  run.dataAreas.clear();
  run.labels.clear();
  run.image.release();
}

// The part of the image --from and --to chose, within the image; false
// (reported) when an end is no loaded byte, as nothing could show where
// the part begins or assemble it there.
bool choosePart(Run& run) {
  const RunOptions& o = run.options;
  const MemoryImage& image = run.image;
  run.shownFirst = std::max(o.rangeFrom.value_or(image.start), image.start);
  run.shownLast = std::min(o.rangeTo.value_or(image.end), image.end);
  if (!showsPart(run)) return true;
  for (const auto& [option, address] : {std::pair{"--from", run.shownFirst}, std::pair{"--to", run.shownLast}}) {
    if (run.shownFirst <= run.shownLast && image.isLoaded(address)) continue;
    say(run, "Address not defined.\n");
    sayDetail(run, format("%s %04XH: no loaded byte of the image %04XH-%04XH there", option, address, image.start,
                          image.end));
    return false;
  }
  return true;
}

// The passes and the output of a loaded image; 0 when everything was written.
int disassembleImage(Run& run) {
  const RunOptions& o = run.options;
  if (!choosePart(run)) return 1;
  // Before any automatic label exists, so that those avoid the new names.
  if (o.sourceMode != 0) respellForSource(run.labels);
  if (run.image.exec != 0) addNamedLabel(run.labels, "START", run.image.exec);
  checkOperandNotes(run);
  if (o.traceFlow) traceImage(run);
  const int passes = runAnalysisPasses(run);
  if (!writeRunOutputs(run, passes)) return 1;
  // A bitmap file that could not be written (said when it failed) fails the run.
  if (run.outputs.anyFailed()) return 1;
  say(run, "DISASSEMBLY COMPLETE\n");
  return 0;
}
}  // namespace

int disassemble(Run& run) {
  int result;
  const SequenceResult sequence = runSequence(run);
  if (sequence != SequenceResult::DISASSEMBLE) {
    release(run);
    result = sequence == SequenceResult::DONE ? 0 : 1;
  } else {
    result = disassembleImage(run);
    release(run);
  }
  if (run.symbolFileFailed) {
    say(run, "Symbol file had errors.\n");
    result = 1;
  }
  return result;
}
