// Address constants: in a program that jumps through addresses it holds,
// the value of LD BC,nn, LD DE,nn or LD HL,nn that points at unreached
// bytes no instruction reads, and that no code met before uses as the base
// of an array, is a routine when it passes the strict walk.
#include <memory>
#include <string_view>
#include <vector>

#include "trace/opcodes.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {

class AddressConstant : public Recogniser {
 public:
  void examine(FlowWalk& walk, std::size_t offset) override {
    const Step& in = walk.stepAt(offset);
    if (in.hasReference()) examineConstant(walk, offset, in);
  }

 private:
  // LD rr,nn whose value is an unreached address in the image: a routine
  // when the code there is plausible under the strict walk.
  void examineConstant(FlowWalk& walk, std::size_t offset, const Step& in) {
    if (!in.hasReference() || in.referenceInMnemonic() || !walk.holds(in.referenceAddress)) return;
    if (in.hasTarget()) return;
    const TextFacts facts = walk.factsAt(offset);
    // Index registers hold the bases of data; SP a stack.
    if (!facts.constantLoad) return;
    const std::size_t target = in.referenceAddress - walk.start();
    // Data the code reads, or the base of an array that code met before
    // indexes (a const table passed by pointer elsewhere).
    if (walk.role(target) != ROLE_DATA || walk.blocked(target) || walk.marked(target, MARK_READ | MARK_DATA_BASE)) {
      return;
    }
    switch (useAfter(walk, offset + in.length, facts)) {
      case Use::BASE:  // the base of an array
        walk.mark(target, MARK_DATA_BASE);
        return;
      case Use::MOVED:  // never run where it stands on this evidence, but it may be elsewhere
        walk.mark(target, MARK_MOVED);
        return;
      case Use::NONE:
        break;
    }
    walk.tryCandidate(in.referenceAddress, ENTRY_ADDRESS_CONSTANT, walk.addressOf(offset), true);
  }

  enum class Use : std::uint8_t { NONE, BASE, MOVED };
  // How the pair that `loadFacts` loads is used along the straight line from
  // `at`, before anything else names it: added to HL (ADD HL,DE: an index
  // into an array), read through ((HL), (DE), (BC)) or used by a block
  // instruction (the destination of LDIR, the pointer of CPIR or OTIR) is
  // a data base, never a routine (BASE). The source of a block move
  // (MOVED) is no routine address either, since a routine copied to RAM
  // runs where it was copied to; but that shows nothing of what its bytes
  // are.
  Use useAfter(FlowWalk& walk, std::size_t at, const TextFacts& loadFacts) {
    std::size_t pair = NO_PAIR;
    for (std::size_t i = 0; i < std::size(STORED_PAIRS); ++i) {
      if (loadFacts.storedLoad & (1u << i)) pair = i;
    }
    if (pair == NO_PAIR) return Use::NONE;
    const auto bit = static_cast<std::uint8_t>(1u << pair);
    const std::string_view name = STORED_PAIRS[pair].names[0];
    const bool hl = name == "HL";
    const bool de = name == "DE";
    for (int n = 0; n < DISPATCH_WINDOW && at < walk.size() && walk.role(at) == ROLE_START; ++n) {
      const Step& in = walk.decodeAt(at);
      const TextFacts facts = walk.factsAt(at);
      if (facts.storedIndexes & bit) return Use::BASE;
      if (hl && facts.blockMove) return Use::MOVED;
      if ((hl && facts.movesHl) || (de && facts.blockMove)) return Use::BASE;
      if ((facts.storedNamed & bit) || in.kind != FLOW_PLAIN) return Use::NONE;
      at += in.length;
    }
    return Use::NONE;
  }

};
}  // namespace

std::unique_ptr<Recogniser> makeAddressConstant() { return std::make_unique<AddressConstant>(); }
}  // namespace tracer
