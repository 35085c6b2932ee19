// Second entries: a few instructions in front of a routine that nothing
// calls and that fall straight into it (a library's `__divschar` widens its
// operands with LD E,L / LD L,A / ... and runs on into `__divsint`). No
// flow reaches them and they are too short for the code model to tell
// apart from data on its own; but a short run that sits exactly between
// code that never falls through (or a zero-ended text) and the first
// instruction of a routine that traced code calls, decodes cleanly onto
// that instruction and holds nothing a routine never does, is such an
// entry far more often than it is data.
#include <array>
#include <memory>
#include <vector>

#include "trace/code_model.h"
#include "trace/code_model_table.h"
#include "trace/opcodes.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
// The longest lead-in kept, in bytes: the compiler's widening entries take
// five to ten; longer runs are judged by the code model alone.
constexpr std::size_t LEAD_IN_LIMIT = 16;
constexpr std::uint32_t LEAD_IN_INSTRUCTIONS = 2;
// The code model's mean score (see Piece::score) from which a lead-in is
// kept, chosen on the tuning programs of the outside corpus: lower than for
// code standing alone, since its place already says much.
constexpr int LEAD_IN_THRESHOLD = -40;

class LeadIns : public Recogniser {
 public:
  void run(FlowWalk& walk) override {
    markRoutines(walk);
    walk.ensureAligned();  // for the text look
    std::size_t at = 0;
    while (at < walk.size()) {
      if (walk.role(at) != ROLE_DATA || walk.blocked(at)) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end < walk.size() && walk.role(end) == ROLE_DATA && !walk.blocked(end)) ++end;
      if (end < walk.size() && routine_[end] && behindAnEnd(walk, at)) judgeRun(walk, at, end);
      at = end;
    }
  }

 private:
  // The first instructions of routines: what traced code calls and the
  // entries found beyond direct flow.
  void markRoutines(FlowWalk& walk) {
    routine_.assign(walk.size(), false);
    for (std::uint32_t offset : walk.claimed()) {
      const Step& in = walk.stepAt(offset);
      if (in.kind == FLOW_CALL && walk.holds(in.target)) routine_[in.target - walk.start()] = true;
    }
    for (const FoundEntry& entry : walk.result().found) {
      if (walk.holds(entry.address)) routine_[entry.address - walk.start()] = true;
    }
    for (std::size_t i = 0; i < walk.size(); ++i) routine_[i] = routine_[i] && walk.role(i) == ROLE_START;
  }

  // Whether the unreached run at `first` starts behind an instruction that
  // never falls through.
  static bool behindAnEnd(const FlowWalk& walk, std::size_t first) {
    if (first == 0) return false;
    std::size_t last = first - 1;
    for (int back = 0; back < 3 && last > 0 && walk.role(last) == ROLE_INSIDE; ++back) --last;
    return walk.role(last) == ROLE_START && !walk.stepAt(last).fallsThrough();
  }

  // The lead-in starts where the run does, or behind a zero-ended text
  // there (a message in front of the routine); the earliest start that
  // passes is kept. A short lead-in may itself read as a text ("]o&" and a
  // zero is LD E,L / LD L,A / LD H,0), so each start is tried in turn.
  void judgeRun(FlowWalk& walk, std::size_t at, std::size_t end) {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    for (;;) {
      if (end - at <= LEAD_IN_LIMIT && judge(walk, at, end)) return;
      if (at >= end || !walk.isText(at)) return;
      while (at < end && bytes[at] != 0) ++at;
      ++at;  // the zero
      if (at >= end) return;
    }
  }

  bool judge(FlowWalk& walk, std::size_t first, std::size_t end) {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    bool printable = true;  // a text without its zero reads as loads
    bool read = false;      // traced code reads it as data, or indexes an array there
    bool repeats = false;   // a byte three times in a row: a table of small values, not a short entry
    for (std::size_t i = first; i < end; ++i) {
      printable = printable && bytes[i] >= 0x20 && bytes[i] < 0x7F;
      read = read || walk.marked(i, MARK_READ | MARK_DATA_BASE);
      repeats = repeats || (i >= first + 2 && bytes[i] == bytes[i - 1] && bytes[i] == bytes[i - 2]);
    }
    if (printable || read || repeats) return false;
    std::uint32_t instructions = 0;
    for (std::size_t pos = first; pos < end;) {
      const Step& in = walk.decodeAt(pos);
      if (!walk.fits(pos, in) || pos + in.length > end || !in.fallsThrough()) return false;
      if (bytes[pos] == NOP_OPCODE || bytes[pos] == RST38_OPCODE) return false;
      const std::array<std::uint8_t, 4> window = walk.windowAt(pos);
      if (instructionClass(window[0], window[1], window[3]) == CLASS_REFUSED) return false;
      if (in.hasTarget() && in.kind != FLOW_RESTART &&
          (!walk.holds(in.target) || walk.role(in.target - walk.start()) != ROLE_START)) {
        return false;
      }
      ++instructions;
      pos += in.length;
    }
    if (instructions < LEAD_IN_INSTRUCTIONS) return false;
    const std::vector<Piece>& pieces = judgeRegion(walk, first, end, scratch_);
    if (pieces.size() != 1 || pieces[0].refusal != REFUSAL_NONE || pieces[0].score < LEAD_IN_THRESHOLD) return false;
    for (std::size_t pos = first; pos < end;) {
      const Step& in = walk.stepAt(pos);
      walk.claim(pos, in);
      pos += in.length;
    }
    walk.noteEntry(FoundEntry{walk.addressOf(first), ENTRY_LEAD_IN, walk.addressOf(end)});
    return true;
  }

  std::vector<bool> routine_;
  CodeModelScratch scratch_;
};
}  // namespace

std::unique_ptr<Recogniser> makeLeadIns() { return std::make_unique<LeadIns>(); }
}  // namespace tracer
