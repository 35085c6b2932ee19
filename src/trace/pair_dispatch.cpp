#include "trace/pair_dispatch.h"

#include "trace/opcodes.h"

namespace tracer {
namespace {
// Plain instructions that may stand between the push of an address (or
// EX (SP),pair) and the RET that jumps to it, when none of them touches
// the stack: EXX, or a register the routine it enters reads.
constexpr int RETURN_GAP = 3;

// Whether a RET follows at the offset, behind at most RETURN_GAP plain
// instructions that leave the stack alone.
bool returnsAhead(const FlowWalk& walk, std::size_t at) {
  for (int n = 0; n <= RETURN_GAP && at < walk.size() && walk.role(at) == ROLE_START; ++n) {
    const Step& in = walk.decodeAt(at);
    if (in.kind == FLOW_RETURN) return true;
    if (in.kind != FLOW_PLAIN || walk.factsAt(at).touchesStack) return false;
    at += in.length;
  }
  return false;
}
}  // namespace

Dispatch dispatchAfter(const FlowWalk& walk, std::size_t at, const PairRow& pair) {
  Dispatch dispatch;
  const auto bit = static_cast<std::uint8_t>(1u << (&pair - PAIRS));
  for (int n = 0; n < DISPATCH_WINDOW && at < walk.size() && walk.role(at) == ROLE_START; ++n) {
    const Step& in = walk.decodeAt(at);
    const TextFacts facts = walk.factsAt(at);
    if (facts.pairJump & bit) {
      dispatch.used = true;
      return dispatch;
    }
    const std::size_t next = at + in.length;
    const bool returnsNext = (facts.pushNotAf || facts.pairExchange) && returnsAhead(walk, next);
    // PUSH / RET jumps to the pushed address; another pair than the one
    // loaded was read from the table at the load. EX (SP),pair / RET jumps
    // to the pair and leaves its old value on the stack.
    if (returnsNext && facts.pushNotAf) {
      dispatch.used = true;
      dispatch.changed = dispatch.changed || !(facts.pairPush & bit);
      return dispatch;
    }
    if (returnsNext && (facts.pairExchange & bit)) {
      dispatch.used = true;
      return dispatch;
    }
    if (in.kind == FLOW_CALL && walk.holds(in.target) && walk.role(in.target - walk.start()) == ROLE_START &&
        (walk.factsAt(in.target - walk.start()).pairJump & bit)) {
      dispatch.used = true;
      return dispatch;
    }
    if (facts.pairTouch & bit) dispatch.changed = true;
    if (facts.pairRead & bit) ++dispatch.reads;
    if (in.kind == FLOW_JUMP && in.hasTarget() && walk.holds(in.target)) {
      at = in.target - walk.start();
      continue;
    }
    if (!in.fallsThrough()) break;
    at = next;
  }
  return dispatch;
}

const PairRow* loadedPair(const TextFacts& loadFacts) {
  const PairRow* pair = nullptr;
  for (std::size_t i = 0; i < std::size(PAIRS); ++i) {
    if (loadFacts.pairLoad & (1u << i)) pair = &PAIRS[i];
  }
  return pair;
}
}  // namespace tracer
