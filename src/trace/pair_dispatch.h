#pragma once
// What the straight line behind a load does with the loaded pair.
#include <cstddef>

#include "trace/flow_walk.h"
#include "trace/text_facts.h"

namespace tracer {
// Whether an indirect jump uses the pair, and whether it (or the pushed
// pair) changed first.
struct Dispatch {
  bool used = false;
  bool changed = false;
  int reads = 0;  // instructions on the way that read or write through the pair
};
// The straight line from `at` (through JP and JR): JP (pair), PUSH / RET,
// EX (SP),pair / RET, or a CALL of a routine that is JP (pair).
Dispatch dispatchAfter(const FlowWalk& walk, std::size_t at, const PairRow& pair);
// The row of PAIRS that the load's facts load, or nullptr.
const PairRow* loadedPair(const TextFacts& loadFacts);
}  // namespace tracer
