// Unreached code between code: a run of unreached bytes that decodes into
// instructions ending exactly where the code behind it starts, which a
// tracer should not lose to a linear listing.
#include <memory>
#include <utility>
#include <vector>

#include "trace/opcodes.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {

class SandwichedCode : public Recogniser {
 public:
  void run(FlowWalk& walk) override { claimSandwichedCode(walk); }

 private:
  // Unreached bytes between two pieces of code that decode, from their first
  // byte, into instructions that end exactly where the code behind them
  // starts, the last one never falling through: code that no path reaches
  // (a routine nothing calls, an epilogue behind an endless loop), which a
  // tracer should not lose to a linear listing. Text, fill, NOP and RST 38H
  // keep such a run data.
  void claimSandwichedCode(FlowWalk& walk) {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    std::size_t at = 1;
    while (at < walk.size()) {
      // Behind code, or behind bytes that are not the trace's (a gap, a
      // declared area).
      if (walk.role(at) != ROLE_DATA || walk.blocked(at) || (walk.role(at - 1) == ROLE_DATA && !walk.blocked(at - 1))) {
        ++at;
        continue;
      }
      const std::size_t first = at;
      std::size_t end = first;
      while (end < walk.size() && walk.role(end) == ROLE_DATA && !walk.blocked(end)) ++end;
      if (end >= walk.size() || walk.role(end) != ROLE_START || walk.isTextAt(first) ||
          walk.behindAbandonedCall(first)) {
        at = end;
        continue;
      }
      std::vector<std::pair<std::size_t, Step>> run;
      std::size_t pos = first;
      bool ok = true;
      bool last = false;
      while (ok && pos < end) {
        const Step& in = walk.decodeAt(pos);
        ok = walk.fits(pos, in) && bytes[pos] != NOP_OPCODE && bytes[pos] != RST38_OPCODE && pos + in.length <= end;
        if (!ok) break;
        if (in.hasTarget() && walk.holds(in.target)) {
          const std::size_t target = in.target - walk.start();
          ok = target >= first && target < end ? true : walk.role(target) == ROLE_START;
        } else if (in.hasTarget() && in.kind != FLOW_RESTART) {
          ok = false;
        }
        run.emplace_back(pos, in);
        last = !in.fallsThrough();
        pos += in.length;
      }
      if (ok && pos == end && last) {
        for (const auto& [offset, in] : run) walk.claim(offset, in);
      }
      at = end;
    }
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeSandwichedCode() { return std::make_unique<SandwichedCode>(); }
}  // namespace tracer
