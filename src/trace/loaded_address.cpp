// Address loads: LD HL,nn (or IX, IY) whose value a following JP (HL),
// PUSH HL / RET or EX (SP),HL / RET uses. The value is a routine when
// nothing changes the pair before the jump, else the base of a table of
// routine addresses (or of JR or JP rows, a switch).
#include <memory>

#include "trace/opcodes.h"
#include "trace/pair_dispatch.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
class LoadedAddress : public Recogniser {
 public:
  void examine(FlowWalk& walk, std::size_t offset) override {
    const Step& load = walk.stepAt(offset);
    if (!load.hasReference() || load.hasTarget() || load.referenceInMnemonic() || !walk.holds(load.referenceAddress)) {
      return;
    }
    const PairRow* pair = loadedPair(walk.factsAt(offset));
    if (pair == nullptr) return;
    const Dispatch dispatch = dispatchAfter(walk, offset + load.length, *pair);
    if (!dispatch.used) return;
    if (dispatch.changed) {
      const std::uint8_t base = walk.bytes()[load.referenceAddress - walk.start()];
      if (base == JR_OPCODE || base == JP_OPCODE) {
        walk.readJumpRows(load.referenceAddress, load.referenceAddress);
      } else {
        walk.readTable(load.referenceAddress);
      }
    } else {
      walk.tryCandidate(load.referenceAddress, ENTRY_LOADED_ADDRESS, walk.addressOf(offset));
    }
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeLoadedAddress() { return std::make_unique<LoadedAddress>(); }
}  // namespace tracer
