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
constexpr std::uint8_t EXX_OPCODE = 0xD9;
// CP n, and the jumps that leave a loop when it found its byte.
constexpr std::uint8_t CP_N_OPCODE = 0xFE;
constexpr std::uint8_t JR_Z_OPCODE = 0x28;
constexpr std::uint8_t JP_Z_OPCODE = 0xCA;
constexpr int NO_TERMINATOR = -1;
struct ReturnPair {
  const char* name;
  const char* pop;
  const char* inc;
};
// The ways out of a routine that can stand right behind the put-back of
// its return address.
constexpr FlowKind LEAVING_FLOWS[] = {FLOW_RETURN, FLOW_CONDITIONAL_RETURN, FLOW_JUMP, FLOW_CONDITIONAL_JUMP};
bool leaves(const Step& in) {
  return std::find(std::begin(LEAVING_FLOWS), std::end(LEAVING_FLOWS), static_cast<FlowKind>(in.kind)) !=
         std::end(LEAVING_FLOWS);
}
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
  int leading = 0;  // instructions before the take, jumps and EXX apart
  int advances = 0;
  bool reads = false;  // read through the pair
  bool loops = false;
  // Where the conditional jumps forward of the line lead: a loop that jumps
  // back unconditionally is left through one of them (JR Z,done ... JR loop).
  std::vector<std::size_t> exits;
  // The byte each exit leaves on (CP n / JR Z,exit), or NO_TERMINATOR; and
  // the one of the exit the walk took, once it left the loop.
  std::vector<int> exitBytes;
  int compared = NO_TERMINATOR;  // CP n right before
  int terminator = NO_TERMINATOR;
  std::vector<std::size_t> walked;
  for (; steps < CONSUMER_WINDOW && at < bytes_.size(); ++steps) {
    walked.push_back(at);
    const Instruction in = instructionAt(at);
    if (in.form == FORM_NO_ROW || in.form == FORM_ED_NO_ROW) return known;
    const std::string text = fullText(in);
    if (!pair) {
      if (leading >= CONSUMER_START) return known;  // takes it at the start or not at all
      if (in.flow.kind != FLOW_JUMP && text != "EXX") ++leading;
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
      const bool putBack = (std::string(pair) == "HL" && text == "EX\t(SP),HL") || text == std::string("PUSH\t") + pair;
      if (!putBack && text.find(std::string("(") + pair) != std::string::npos) reads = true;
      // The stack is set anew with the return address taken and read: an
      // error restart that reads its code behind the RST and never returns.
      if (reads && startsWith(text, "LD\tSP,")) {
        known.abandons = true;
        return known;
      }
      if (in.flow.kind == FLOW_CALL ||
          (in.flow.hasTarget && in.flow.target <= start_ + at && in.flow.kind == FLOW_CONDITIONAL_JUMP)) {
        loops = true;
      }
      const bool back = putBack || text == std::string("JP\t(") + pair + ")";
      if (back) {
        // Put back and left at once, having moved past at least one byte:
        // JP (pair) itself, or a return or a jump behind the put-back. The
        // return or jump may be conditional: a restart that checks the
        // byte behind it against the program's text (CP (HL)) steps over
        // it and leaves by JP NZ,error, and whichever way it goes the
        // stack holds the address behind the byte.
        const std::size_t next = at + in.length;
        const bool returns = in.flow.kind == FLOW_INDIRECT_JUMP || (next < bytes_.size() && leaves(decodeAt(next)));
        if (!returns && reads && advances > 0 && text == std::string("PUSH\t") + pair) {
          // Kept on the stack while the routine goes on: it returns
          // behind the bytes when a RET follows plainly, else it reads on
          // through the pointer it keeps (an interpreter of the bytes
          // behind its call) and where it comes back is not known.
          if (plainReturnAt(next)) {
            known.count = static_cast<std::uint8_t>(advances);
          } else {
            known.abandons = true;
          }
          return known;
        }
        if (!returns || advances == 0) return known;
        // A jump back into the line from there reads on: a loop.
        if (in.flow.kind != FLOW_INDIRECT_JUMP) {
          const Step& out = decodeAt(next);
          if (out.hasTarget() && holds(out.target) &&
              std::find(walked.begin(), walked.end(), out.target - start_) != walked.end()) {
            loops = true;
          }
        }
        if (loops) {
          known.terminated = true;
          if (terminator != NO_TERMINATOR) terminators_[offset] = static_cast<std::uint8_t>(terminator);
        } else {
          known.count = static_cast<std::uint8_t>(advances);
        }
        return known;
      }
    }
    if (pair && in.flow.kind == FLOW_CONDITIONAL_JUMP && in.flow.hasTarget && in.flow.target > start_ + at &&
        holds(in.flow.target)) {
      exits.push_back(in.flow.target - start_);
      const bool onEqual = bytes_[at] == JR_Z_OPCODE || bytes_[at] == JP_Z_OPCODE;
      exitBytes.push_back(onEqual ? compared : NO_TERMINATOR);
    }
    compared = bytes_[at] == CP_N_OPCODE && in.length == 2 ? bytes_[at + 1] : NO_TERMINATOR;
    if (in.flow.kind == FLOW_JUMP && in.flow.hasTarget && holds(in.flow.target)) {
      at = in.flow.target - start_;
      if (pair && std::find(walked.begin(), walked.end(), at) != walked.end()) {
        // Back into the line: the loop ends where a conditional jump leaves it.
        loops = true;
        while (!exits.empty() && std::find(walked.begin(), walked.end(), exits.front()) != walked.end()) {
          exits.erase(exits.begin());
          exitBytes.erase(exitBytes.begin());
        }
        if (exits.empty()) return known;
        at = exits.front();
        terminator = exitBytes.front();
        exits.erase(exits.begin());
        exitBytes.erase(exitBytes.begin());
      }
      continue;
    }
    if (!in.flow.fallsThrough || in.flow.kind == FLOW_RETURN) return known;
    at += in.length;
  }
  return known;
}

bool FlowWalk::behindAbandonedCall(std::size_t offset) {
  for (const std::size_t length : {std::size_t{1}, std::size_t{3}}) {
    if (offset < length || roles_[offset - length] != ROLE_START) continue;
    const Step& in = stepAt(offset - length);
    if (in.length == length && (in.kind == FLOW_CALL || in.kind == FLOW_RESTART) && holds(in.target) &&
        abandonsCaller(in.target - start_)) {
      return true;
    }
  }
  return false;
}

// Whether a RET follows at the offset behind plain instructions, calls
// among them, that leave the stack alone.
bool FlowWalk::plainReturnAt(std::size_t at) const {
  for (int n = 0; n < CONSUMER_START && at < bytes_.size(); ++n) {
    const Step& in = decodeAt(at);
    if (!in.placeable()) return false;
    if (in.kind == FLOW_RETURN) return true;
    if ((in.kind != FLOW_PLAIN && in.kind != FLOW_CALL) || factsAt(at).touchesStack) return false;
    at += in.length;
  }
  return false;
}

// Whether one of the first CONSUMER_START instructions of the straight
// line from the offset is POP or EX (SP),HL, read from the bytes: most
// routines take nothing from behind their call, and this spares them the
// closer look.
bool FlowWalk::takesReturnAddress(std::size_t offset) const {
  std::size_t at = offset;
  // Jumps on the way (a restart vector that jumps to its handler) do not
  // count, up to a few of them.
  int hops = 0;
  for (int n = 0; n < CONSUMER_START && at < bytes_.size() && hops < CONSUMER_START; ++n) {
    const std::uint8_t op = bytes_[at];
    const bool indexed = op == INDEX_PREFIXES[0] || op == INDEX_PREFIXES[1];
    const std::uint8_t code = indexed && at + 1 < bytes_.size() ? bytes_[at + 1] : op;
    if ((code & 0xCF) == 0xC1 || code == EX_SP_HL_OPCODE) return true;
    const Step& in = decodeAt(at);
    if (in.kind == FLOW_JUMP && in.hasTarget() && holds(in.target)) {
      at = in.target - start_;
      --n;
      ++hops;
      continue;
    }
    if (in.length == 1 && op == EXX_OPCODE) {
      --n;
      ++at;
      continue;
    }
    if (!in.fallsThrough() || in.length == 0) return false;
    at += in.length;
  }
  return false;
}

// How many bytes behind a call at `after` belong to the called routine at
// `target`: up to the byte its loop compares with to leave (CP '$' /
// JR Z,done), else a zero-ended text or a text whose last byte has bit 7
// set, or a fixed count; 0 when the routine reads nothing there.
std::size_t FlowWalk::inlineLength(std::size_t target, std::size_t after) {
  if (std::size_t declared = 0; declaredInline(target, after, declared)) return declared;
  const Consumer consumer = consumerAt(target);
  if (consumer.count > 0) {
    return after + consumer.count <= bytes_.size() ? consumer.count : 0;
  }
  if (!consumer.terminated) return 0;
  const auto known = terminators_.find(target);
  if (known != terminators_.end()) {
    return lengthUpTo(after, [end = known->second](std::uint8_t b) { return b == end; });
  }
  return lengthUpTo(after, [](std::uint8_t b) { return b == 0 || b >= 0x80; });
}
}  // namespace tracer
