#include "front/analysis_passes.h"

#include <cstdint>
#include <set>
#include <vector>

#include "front/code_start_memo.h"
#include "labels/data_areas.h"

namespace {
// A traced image has no leading block to find: the trace already knows
// which bytes before the execute address are code.
bool leadingDataMode(const Run& run) {
  const MemoryImage& image = run.image;
  return run.options.leadingData && run.options.traceFlow == 0 && image.exec != 0 && image.exec != image.start;
}

void startPassAt(Run& run, std::uint32_t address) {
  run.pass.currentAddress = address;
  run.pass.currentOffset = address - run.image.start;
}

// Decodes one analysis pass from the current address and returns what it
// did to the start of the code. The start itself is held aside: during the
// pass the label table sees a start that no target can lie above, so after
// each line the value it left is exactly that line's step (an address in a
// data area is an area's last address, assigned; any other is a minimum).
CodeStartEffect decodeAnalysisPass(Run& run, CodeStartMemo* memo) {
  PassState& o = run.pass;
  struct Step {
    std::uint32_t offset;
    CodeStartEffect effect;
  };
  std::vector<Step> steps;
  CodeStartEffect decoded;  // the steps in order, when there is no memo
  CodeStartEffect rest;     // what the memo knows about the rest of the pass
  for (;;) {
    if (memo && memo->known(o.currentOffset)) {
      rest = memo->restFrom(o.currentOffset);
      break;
    }
    const std::uint32_t offset = o.currentOffset;
    o.codeStart = UINT32_MAX;
    const int done = decodeLine(run);
    CodeStartEffect step;
    if (o.codeStart != UINT32_MAX) {
      step = {findDataArea(run.dataAreas, o.codeStart) != nullptr, o.codeStart};
    }
    if (memo) {
      steps.push_back({offset, step});
    } else {
      decoded = decoded.then(step);
    }
    if (done != 0) break;
  }
  if (!memo) return decoded;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    rest = it->effect.then(rest);
    memo->record(it->offset, rest);
  }
  return rest;
}

}  // namespace

// Runs analysis passes until the start of the code stops moving; returns the
// number of passes. A start that an earlier pass of the same phase already
// used ends the phase: jumps into data areas raise the start while others
// lower it, and such starts could otherwise take turns for ever.
int runAnalysisPasses(Run& run) {
  const bool leading = leadingDataMode(run);
  PassState& o = run.pass;
  const MemoryImage& image = run.image;
  if (leading) {
    startPassAt(run, image.exec);
    o.collectLabels = 0;
  } else {
    startPassAt(run, image.start);
    o.collectLabels = 1;
  }
  std::uint32_t codeStart = image.exec != 0 ? image.exec : image.end;
  // Passes with /s may each walk back only a little; the memo keeps them
  // from decoding the same rest of the image over and over. While labels
  // are collected, a repeat is free of effects only without data areas:
  // a label added since could become the base of an area's relative texts.
  CodeStartMemo memo;
  const std::uint32_t span = image.end - image.start + 1;
  if (leading) memo.reset(span);
  std::set<std::uint32_t> phaseStarts;
  int passes = 0;
  for (;;) {
    phaseStarts.insert(o.currentOffset);
    o.finalPass = 0;
    const bool useMemo = leading && (o.collectLabels == 0 || run.dataAreas.entries.empty());
    codeStart = decodeAnalysisPass(run, useMemo ? &memo : nullptr).applyTo(codeStart);
    o.codeStart = codeStart;
    ++passes;
    say(run, " PASS %d END \n", passes);
    startPassAt(run, leading ? o.codeStart : image.start);
    if (phaseStarts.count(o.currentOffset) == 0) continue;
    if (o.collectLabels != 0) break;
    o.collectLabels = 1;
    phaseStarts.clear();
    if (leading) memo.reset(span);
  }
  return passes;
}
