/*
 * Runs the program under emulation from the flow trace's entry points and folds what it executed
 * back into the trace, then reports the outcome on the console. emulateIntoTrace builds the run's
 * entry list and calls emulateRun with the instruction budget of /em. When the run turns up new
 * entries, the image is traced again, and the executed instructions are then joined into the
 * trace. The EmulatedSummary it returns is the only input sayEmulatedRun reads.
 */
#include "front/emulated_trace.h"

#include <algorithm>
#include <string>

#include "common/hex_text.h"
#include "common/text_format.h"
#include "trace/emulated_join.h"
#include "trace/emulated_run.h"

namespace {
// The restart vectors and the NMI address: the processor enters there.
constexpr std::uint32_t PROCESSOR_ENTRIES[] = {0x00, 0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x66};
// Writes into code listed on the console; the rest are counted.
constexpr std::size_t CODE_WRITES_SHOWN = 4;
}  // namespace

EmulatedSummary emulateIntoTrace(const Run& run, FlowTrace& trace, const std::vector<std::uint8_t>& bytes,
                                 const std::vector<std::uint32_t>& entries, const std::vector<FoundEntry>& named,
                                 const std::vector<bool>& declared) {
  const std::uint32_t start = run.image.start;
  std::vector<std::uint32_t> runEntries = entries;
  for (const FoundEntry& entry : named) runEntries.push_back(entry.address);
  // A vector only where the trace took it for code: a ROM fills the unused
  // ones with FFH, which would run as RST 38H over and over.
  for (std::uint32_t vector : PROCESSOR_ENTRIES) {
    // The check vector >= start comes before the subtraction, because an unsigned subtraction
    // would wrap for a vector below the image. The roles are indexed by offset from the start.
    if (run.image.isLoaded(vector) && vector >= start && vector - start < trace.roles.size() &&
        trace.roles[vector - start] == ROLE_START) {
      runEntries.push_back(vector);
    }
  }
  for (const FoundEntry& entry : trace.found) {
    if (entry.kind == ENTRY_INTERRUPT_VECTOR) runEntries.push_back(entry.address);
  }
  EmulationLimits limits;
  limits.instructions = run.options.emulateBudget;
  const EmulatedRun emulated = emulateRun(bytes, start, runEntries, limits);

  EmulatedSummary summary;
  summary.instructions = emulated.instructions;
  summary.outOfTime = emulated.outOfTime;
  // The trace's code bytes are counted before any retrace, so the growth can be measured later.
  // For example, 1200 before and 1500 after gives 300 added; a smaller count after gives 0.
  const std::uint32_t aloneBytes = trace.codeBytes;
  const std::vector<FoundEntry> found = emulatedEntries(emulated, bytes, start, declared, trace);
  if (!found.empty()) {
    std::vector<FoundEntry> all = named;
    all.insert(all.end(), found.begin(), found.end());
    // The retrace starts from the original entries and takes the named handlers and the new
    // entries together as found entries. It replaces `trace` only when the run found something.
    trace = traceFlow(bytes, start, entries, declared, all, run.options.traceLayers, &run.flowNotes);
  }
  const EmulatedJoin join = joinEmulatedRun(trace, emulated, bytes, start, declared);
  summary.entries = static_cast<std::uint32_t>(found.size());
  summary.bytesAdded = trace.codeBytes > aloneBytes ? trace.codeBytes - aloneBytes : 0;
  summary.conflicts = join.conflicts;
  summary.firstConflict = join.firstConflict;
  // The two vectors stay parallel: index i of each belongs to the same write, and sayEmulatedRun
  // pairs them by index.
  for (const CodeWrite& write : emulated.codeWrites) {
    summary.codeWrites.push_back(write.address);
    summary.writers.push_back(write.by);
  }
  return summary;
}

void sayEmulatedRun(Run& run, const EmulatedSummary& summary) {
  say(run, "Emulated run: %llu instructions, %u entries found, %u bytes added to code%s\n",
      static_cast<unsigned long long>(summary.instructions), summary.entries, summary.bytesAdded,
      summary.outOfTime ? " (stopped by its time limit)" : "");
  if (summary.conflicts != 0) {
    say(run, "Emulated run: %u executed instructions overlap the trace's, first at %s\n", summary.conflicts,
        hexAddress(summary.firstConflict).c_str());
  }
  if (summary.codeWrites.empty()) return;
  std::string list;
  // For example, six writes list four addresses, then " and 2 more".
  for (std::size_t i = 0; i < summary.codeWrites.size() && i < CODE_WRITES_SHOWN; ++i) {
    list += format("%s%s by %s", i == 0 ? "" : ", ", hexAddress(summary.codeWrites[i]).c_str(),
                   hexAddress(summary.writers[i]).c_str());
  }
  if (summary.codeWrites.size() > CODE_WRITES_SHOWN) {
    list += format(" and %zu more", summary.codeWrites.size() - CODE_WRITES_SHOWN);
  }
  say(run, "Emulated run: code bytes written by the program: %s\n", list.c_str());
}
