#include "trace/pair_dispatch.h"

#include "trace/opcodes.h"

namespace tracer {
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
    const bool returnsNext =
        next < walk.size() && walk.role(next) == ROLE_START && walk.decodeAt(next).kind == FLOW_RETURN;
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
