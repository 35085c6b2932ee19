// The routines that read data behind their calls, as the trace worked them
// out: a symbol file written from the run declares them, so that the next
// run reads the same bytes as data whatever it infers.
#include <algorithm>
#include <memory>
#include <vector>

#include "trace/recogniser.h"

namespace tracer {
namespace {
class InlineRoutines : public Recogniser {
 public:
  void run(FlowWalk& walk) override {
    std::vector<std::pair<std::uint32_t, InlineNote>>& routines = walk.result().inlineRoutines;
    std::vector<bool> looked(walk.size(), false);
    for (const std::uint32_t offset : walk.claimed()) {
      const Step& in = walk.stepAt(offset);
      if ((in.kind != FLOW_CALL && in.kind != FLOW_RESTART) ||
          !walk.holds(in.target)) {
        continue;
      }
      const std::size_t target = in.target - walk.start();
      if (looked[target]) continue;
      looked[target] = true;
      InlineNote note;
      if (walk.inferredInline(target, note)) routines.emplace_back(in.target, note);
    }
    std::sort(routines.begin(), routines.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeInlineRoutines() { return std::make_unique<InlineRoutines>(); }
}  // namespace tracer
