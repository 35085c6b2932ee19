// Stored addresses: LD HL,nn (or BC, DE, IX, IY) stored to a variable
// (LD (v),HL) that traced code elsewhere loads (LD HL,(v)) and jumps
// through unchanged: a hook or routine pointer in a variable, in RAM or not.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "trace/opcodes.h"
#include "trace/pair_dispatch.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
class StoredAddress : public Recogniser {
 public:
  // LD HL,(nn) used for an indirect jump makes nn a variable holding
  // routines; the constants stored to it are routines.
  void examine(FlowWalk& walk, std::size_t offset) override {
    const Step& load = walk.stepAt(offset);
    // A jump or call names an address too, but loads nothing.
    if (!load.hasReference() || load.hasTarget()) return;
    const TextFacts loadFacts = walk.factsAt(offset);
    if (load.referenceInMnemonic()) {
      const PairRow* pair = loadedPair(loadFacts);
      if (pair == nullptr) return;
      const Dispatch dispatch = dispatchAfter(walk, offset + load.length, *pair);
      if (dispatch.used && !dispatch.changed) dispatchVariable(walk, load.referenceAddress);
      return;
    }
    examineStoredConstant(walk, offset, loadFacts, load.referenceAddress);
  }

 private:
  // LD rr,nn followed, before rr changes, by LD (v),rr: the constant is kept
  // for the variable, and is a routine once the variable is jumped through.
  void examineStoredConstant(FlowWalk& walk, std::size_t offset, const TextFacts& loadFacts, std::uint32_t value) {
    std::size_t pair = NO_PAIR;
    for (std::size_t i = 0; i < std::size(STORED_PAIRS); ++i) {
      if (loadFacts.storedLoad & (1u << i)) pair = i;
    }
    if (pair == NO_PAIR || !walk.holds(value)) return;
    const auto bit = static_cast<std::uint8_t>(1u << pair);
    const bool hl = STORED_PAIRS[pair].names[0] == std::string("HL");
    std::size_t at = offset + walk.decodeAt(offset).length;
    for (int n = 0; n < DISPATCH_WINDOW && at < walk.size() && walk.role(at) == ROLE_START; ++n) {
      const Step& in = walk.decodeAt(at);
      const TextFacts facts = walk.factsAt(at);
      if (in.hasReference() && in.referenceInMnemonic() && (facts.storedStore & bit)) {
        storeToVariable(walk, in.referenceAddress, value, walk.start() + static_cast<std::uint32_t>(offset));
        return;
      }
      if ((facts.storedNamed & bit) || (hl && facts.movesHl) || in.kind != FLOW_PLAIN) {
        return;
      }
      at += in.length;
    }
  }

  void storeToVariable(FlowWalk& walk, std::uint32_t variable, std::uint32_t value, std::uint32_t from) {
    Variable& known = variables_[variable];
    if (known.dispatched) {
      walk.tryCandidate(value, ENTRY_STORED_ADDRESS, from);
    } else {
      known.stored.emplace_back(value, from);
    }
  }

  void dispatchVariable(FlowWalk& walk, std::uint32_t variable) {
    Variable& known = variables_[variable];
    if (known.dispatched) return;
    known.dispatched = true;
    const auto stored = std::move(known.stored);
    known.stored.clear();
    for (const auto& [value, from] : stored) walk.tryCandidate(value, ENTRY_STORED_ADDRESS, from);
  }

  // Variables (in the image or not) that traced code loads a pair from and
  // jumps through unchanged, and the constants stored to them.
  struct Variable {
    bool dispatched = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stored;  // value, the load that gave it
  };
  std::map<std::uint32_t, Variable> variables_;
};
}  // namespace

std::unique_ptr<Recogniser> makeStoredAddress() { return std::make_unique<StoredAddress>(); }
}  // namespace tracer
