// Jumps between restart vectors: a ROM that holds page zero often puts a
// restart's JP nn at each multiple of eight and another entry's JP nn in
// the free bytes behind it (000CH, 0014H, 001CH ...).
#include <memory>
#include <vector>

#include "trace/opcodes.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
// The restart vectors 0008H to 0030H, each with a neighbour behind it, and
// where in a vector's eight bytes the jump between stands.
constexpr std::uint32_t FIRST_RESTART = 0x08;
constexpr std::uint32_t LAST_RESTART = 0x30;
constexpr std::uint32_t RESTART_STEP = 8;
constexpr std::uint32_t GAP_OFFSET = 4;
// Gaps that hold such a jump, at least: one alone can be a chance.
constexpr std::size_t GAP_ROW = 2;

class RestartGaps : public Recogniser {
 public:
  void run(FlowWalk& walk) override {
    if (walk.start() != 0 || !walk.holds(LAST_RESTART + RESTART_STEP)) return;
    // A gap counts when its restart vector is a JP nn too, traced or not.
    std::vector<std::uint32_t> gaps;
    for (std::uint32_t restart = FIRST_RESTART; restart <= LAST_RESTART; restart += RESTART_STEP) {
      if (walk.bytes()[restart] == JP_OPCODE && walk.unreachedJumpAt(restart + GAP_OFFSET)) {
        gaps.push_back(restart);
      }
    }
    if (gaps.size() < GAP_ROW) return;
    for (std::uint32_t restart : gaps) walk.tryCandidate(restart + GAP_OFFSET, ENTRY_RESTART_GAP, restart);
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeRestartGaps() { return std::make_unique<RestartGaps>(); }
}  // namespace tracer
