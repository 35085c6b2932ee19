#pragma once
// /em: the emulated run joined with the flow trace of /t.
#include <cstdint>
#include <vector>

#include "front/run.h"
#include "trace/flow_trace.h"

// What the emulated run added, for the console.
struct EmulatedSummary {
  std::uint64_t instructions = 0;
  std::uint32_t entries = 0;     // entries the trace alone did not have
  std::uint32_t bytesAdded = 0;  // code bytes beyond the trace alone
  std::uint32_t conflicts = 0;   // executed instructions overlapping one the trace decoded otherwise
  std::uint32_t firstConflict = 0;
  std::vector<std::uint32_t> codeWrites;  // executed bytes the program wrote
  std::vector<std::uint32_t> writers;     // the instruction that first wrote each
  bool outOfTime = false;
};

// Runs the program from the trace's entries, the handlers `named`, the
// restart and NMI vectors the trace took for code and the IM 2 vectors it
// found; then traces again with the run's targets as further entries and
// adds the executed instructions the trace still lacks. `trace` is the
// trace without the run, and becomes the union.
EmulatedSummary emulateIntoTrace(const Run& run, FlowTrace& trace, const std::vector<std::uint8_t>& bytes,
                                 const std::vector<std::uint32_t>& entries, const std::vector<FoundEntry>& named,
                                 const std::vector<bool>& declared);

// "Emulated run: 1234567 instructions, 12 entries found, 345 bytes added to
// code", and the code the program wrote, if any.
void sayEmulatedRun(Run& run, const EmulatedSummary& summary);
