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
  return run.options.leadingData && !run.options.traceFlow && image.exec != 0 && image.exec != image.start;
}

// Decodes one analysis pass from the current address and returns what it
// did to the start of the code: each line's jump or call target is one step.
CodeStartEffect decodeAnalysisPass(Run& run, NamingMode mode, CodeStartMemo* memo) {
  const MemoryImage& image = run.image;
  struct Step {
    std::uint32_t offset;
    CodeStartEffect effect;
  };
  std::vector<Step> steps;
  CodeStartEffect decoded;  // the steps in order, when there is no memo
  CodeStartEffect rest;     // what the memo knows about the rest of the pass
  std::uint32_t address = run.pass.currentAddress;
  for (;;) {
    const std::uint32_t offset = address - image.start;
    if (memo && memo->known(offset)) {
      rest = memo->restFrom(offset);
      break;
    }
    const DecodedLine line = decodeLine(run, address, mode);
    if (memo) {
      steps.push_back({offset, line.codeStart});
    } else {
      decoded = decoded.then(line.codeStart);
    }
    address += line.length;
    if (address > image.end) break;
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
  o.currentAddress = leading ? image.exec : image.start;
  o.collectLabels = !leading;
  // The lowest jump or call target found, or the last address of the data
  // area a target lies in: where the code starts.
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
    phaseStarts.insert(o.currentAddress);
    const bool useMemo = leading && (!o.collectLabels || run.dataAreas.entries.empty());
    const NamingMode mode = o.collectLabels ? NAMING_COLLECT : NAMING_NOTE;
    codeStart = decodeAnalysisPass(run, mode, useMemo ? &memo : nullptr).applyTo(codeStart);
    ++passes;
    say(run, " PASS %d END \n", passes);
    o.currentAddress = leading ? codeStart : image.start;
    if (phaseStarts.count(o.currentAddress) == 0) continue;
    if (o.collectLabels) break;
    o.collectLabels = true;
    phaseStarts.clear();
    if (leading) memo.reset(span);
  }
  return passes;
}
