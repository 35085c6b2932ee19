#pragma once
// Joins what an emulated run saw with the static trace: the run only adds.
// Its targets become entries the trace follows, its executed instructions
// become code where the trace left data, and it never takes an instruction
// the trace decoded otherwise, nor one whose bytes the program read as data.
#include <cstdint>
#include <vector>

#include "trace/emulated_run.h"
#include "trace/flow_trace.h"

// The run's targets that the trace alone did not reach, as entries for the
// trace to follow: those that start a clean instruction on bytes the trace
// left as data, that are not declared data and that the run never read as
// data. A target read from an image word is found through that word's table.
std::vector<FoundEntry> emulatedEntries(const EmulatedRun& run, const std::vector<std::uint8_t>& bytes,
                                        std::uint32_t start, const std::vector<bool>& declaredData,
                                        const FlowTrace& alone);

struct EmulatedJoin {
  std::uint32_t addedInstructions = 0;  // executed instructions made code behind the trace's back
  std::uint32_t conflicts = 0;          // executed instructions that overlap one the trace decoded otherwise
  std::uint32_t firstConflict = 0;
  std::uint32_t tableWords = 0;         // words the run read its targets from, made tables
};

// Adds to `trace` (the trace that followed the run's entries too) every
// executed instruction it still lacks where that is sound, and the words
// the run's targets were read from as one-word tables unless they are code
// or in a table already; recounts the code bytes.
EmulatedJoin joinEmulatedRun(FlowTrace& trace, const EmulatedRun& run, const std::vector<std::uint8_t>& bytes,
                             std::uint32_t start, const std::vector<bool>& declaredData);
