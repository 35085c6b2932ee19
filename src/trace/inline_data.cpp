#include <algorithm>
#include <string>

#include "trace/flow_walk.h"

// Data that a called routine reads behind its CALL or RST (a text to print,
// a fixed count of parameter bytes): the walks go on behind it.
namespace tracer {
namespace {
// Instructions of a called routine looked at for how it uses its return
// address, and the pairs that can take it from the stack.
constexpr int CONSUMER_WINDOW = 24;
constexpr int CONSUMER_START = 4;
constexpr std::uint8_t EX_SP_HL_OPCODE = 0xE3;
struct ReturnPair {
  const char* name;
  const char* pop;
  const char* inc;
};
constexpr ReturnPair RETURN_PAIRS[] = {
    {"HL", "POP\tHL", "INC\tHL"}, {"DE", "POP\tDE", "INC\tDE"}, {"BC", "POP\tBC", "INC\tBC"},
    {"IX", "POP\tIX", "INC\tIX"}, {"IY", "POP\tIY", "INC\tIY"},
};
}  // namespace

// What the routine at the offset does with the address its caller left on
// the stack, worked out once from its straight line: nothing, reads a fixed
// number of bytes behind the call, or reads up to a terminator.
FlowWalk::Consumer FlowWalk::consumerAt(std::size_t offset) {
  if (consumers_.empty()) consumers_.resize(bytes_.size());
  Consumer& known = consumers_[offset];
  if (known.worked) return known;
  known.worked = true;
  if (!takesReturnAddress(offset)) return known;
  std::size_t at = offset;
  int depth = 0;               // words pushed since the routine began
  const char* pair = nullptr;  // the pair that holds the return address
  int steps = 0;
  int advances = 0;
  bool loops = false;
  // Where the conditional jumps forward of the line lead: a loop that jumps
  // back unconditionally is left through one of them (JR Z,done ... JR loop).
  std::vector<std::size_t> exits;
  std::vector<std::size_t> walked;
  for (; steps < CONSUMER_WINDOW && at < bytes_.size(); ++steps) {
    walked.push_back(at);
    const Instruction in = instructionAt(at);
    if (in.form == FORM_NO_ROW || in.form == FORM_ED_NO_ROW) return known;
    const std::string text = fullText(in);
    if (!pair) {
      if (steps >= CONSUMER_START) return known;  // takes it at the start or not at all
      if (startsWith(text, "PUSH\t")) ++depth;
      if (startsWith(text, "POP\t")) {
        if (depth == 0) {
          if (startsWith(text, "POP\tAF")) return known;
          for (const ReturnPair& row : RETURN_PAIRS) {
            if (text == row.pop) pair = row.name;
          }
          if (!pair) return known;
        } else {
          --depth;
        }
      } else if (depth == 0 && text == "EX\t(SP),HL") {
        pair = "HL";
      }
    } else {
      for (const ReturnPair& row : RETURN_PAIRS) {
        if (std::string(row.name) == pair && text == row.inc) ++advances;
      }
      if (in.flow.kind == FLOW_CALL ||
          (in.flow.hasTarget && in.flow.target <= start_ + at && in.flow.kind == FLOW_CONDITIONAL_JUMP)) {
        loops = true;
      }
      const bool back = (std::string(pair) == "HL" && text == "EX\t(SP),HL") || text == std::string("PUSH\t") + pair ||
                        text == std::string("JP\t(") + pair + ")";
      if (back) {
        // Put back and returned to at once (RET, or JP (pair) itself, or a
        // tail jump), having moved past at least one byte.
        const std::size_t next = at + in.length;
        const bool returns = in.flow.kind == FLOW_INDIRECT_JUMP ||
                             (next < bytes_.size() && (bytes_[next] == RET_OPCODE || bytes_[next] == JP_OPCODE));
        if (!returns || advances == 0) return known;
        if (loops) {
          known.terminated = true;
        } else {
          known.count = static_cast<std::uint8_t>(advances);
        }
        return known;
      }
    }
    if (pair && in.flow.kind == FLOW_CONDITIONAL_JUMP && in.flow.hasTarget && in.flow.target > start_ + at &&
        holds(in.flow.target)) {
      exits.push_back(in.flow.target - start_);
    }
    if (in.flow.kind == FLOW_JUMP && in.flow.hasTarget && holds(in.flow.target)) {
      at = in.flow.target - start_;
      if (pair && std::find(walked.begin(), walked.end(), at) != walked.end()) {
        // Back into the line: the loop ends where a conditional jump leaves it.
        loops = true;
        while (!exits.empty() && std::find(walked.begin(), walked.end(), exits.front()) != walked.end()) {
          exits.erase(exits.begin());
        }
        if (exits.empty()) return known;
        at = exits.front();
        exits.erase(exits.begin());
      }
      continue;
    }
    if (!in.flow.fallsThrough || in.flow.kind == FLOW_RETURN) return known;
    at += in.length;
  }
  return known;
}

// Whether one of the first CONSUMER_START instructions of the straight
// line from the offset is POP or EX (SP),HL, read from the bytes: most
// routines take nothing from behind their call, and this spares them the
// closer look.
bool FlowWalk::takesReturnAddress(std::size_t offset) const {
  std::size_t at = offset;
  for (int n = 0; n < CONSUMER_START && at < bytes_.size(); ++n) {
    const std::uint8_t op = bytes_[at];
    const bool indexed = op == INDEX_PREFIXES[0] || op == INDEX_PREFIXES[1];
    const std::uint8_t code = indexed && at + 1 < bytes_.size() ? bytes_[at + 1] : op;
    if ((code & 0xCF) == 0xC1 || code == EX_SP_HL_OPCODE) return true;
    const Step& in = decodeAt(at);
    if (in.kind == FLOW_JUMP && in.hasTarget() && holds(in.target)) {
      at = in.target - start_;
      continue;
    }
    if (!in.fallsThrough() || in.length == 0) return false;
    at += in.length;
  }
  return false;
}

// How many bytes behind a call at `after` belong to the called routine at
// `target`: a zero-ended text, or a text whose last byte has bit 7 set, or
// a fixed count; 0 when the routine reads nothing there.
std::size_t FlowWalk::inlineLength(std::size_t target, std::size_t after) {
  if (std::size_t declared = 0; declaredInline(target, after, declared)) return declared;
  const Consumer consumer = consumerAt(target);
  if (consumer.count > 0) {
    return after + consumer.count <= bytes_.size() ? consumer.count : 0;
  }
  if (!consumer.terminated) return 0;
  for (std::size_t at = after; at < bytes_.size() && at - after < TEXT_SCAN; ++at) {
    if (bytes_[at] == 0 || bytes_[at] >= 0x80) return at + 1 - after;
  }
  return 0;
}
}  // namespace tracer
