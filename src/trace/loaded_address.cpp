// Address loads: LD HL,nn (or IX, IY) whose value a following JP (HL),
// PUSH HL / RET or EX (SP),HL / RET uses. The value is a routine when
// nothing changes the pair before the jump, else the base of a table of
// routine addresses (or of JR or JP rows, a switch). A base loaded into
// BC or DE and added to HL (IX, IY) is a table's too.
#include <memory>

#include "trace/opcodes.h"
#include "trace/pair_dispatch.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
// Instructions between LD DE,nn (or BC) and the ADD HL,DE that makes it
// the base of the address HL holds.
constexpr int ADD_WINDOW = 4;
// ADD HL,BC and ADD HL,DE, each behind DD or FD for IX or IY; the rows of
// STORED_PAIRS they add, in the same order.
constexpr std::uint8_t ADD_OPCODES[] = {0x09, 0x19};
// Reads through the pair between the load and the jump that make a word.
constexpr int WORD_READS = 2;

class LoadedAddress : public Recogniser {
 public:
  void examine(FlowWalk& walk, std::size_t offset) override {
    const Step& load = walk.stepAt(offset);
    if (!load.hasReference() || load.hasTarget() || load.referenceInMnemonic() || !walk.holds(load.referenceAddress)) {
      return;
    }
    const TextFacts facts = walk.factsAt(offset);
    const PairRow* pair = loadedPair(facts);
    if (pair == nullptr) {
      examineAddedBase(walk, offset, facts, load);
      return;
    }
    const Dispatch dispatch = dispatchAfter(walk, offset + load.length, *pair);
    if (!dispatch.used) return;
    if (dispatch.changed) {
      readBase(walk, load.referenceAddress, dispatch);
    } else {
      walk.tryCandidate(load.referenceAddress, ENTRY_LOADED_ADDRESS, walk.addressOf(offset));
    }
  }

 private:
  static bool jumpRowAt(const FlowWalk& walk, std::uint32_t address) {
    const std::uint8_t first = walk.bytes()[address - walk.start()];
    return first == JR_OPCODE || first == JP_OPCODE;
  }

  // A word is read through the pair a byte at a time (LD E,(HL) / INC HL /
  // LD D,(HL)): one read alone is an offset (LD C,(HL) / LD B,0 /
  // ADD HL,BC / JP (HL)) into rows of code, and the bytes at the base are
  // no routine addresses.
  static void readBase(FlowWalk& walk, std::uint32_t base, const Dispatch& dispatch) {
    if (jumpRowAt(walk, base)) {
      walk.readJumpRows(base, base);
    } else if (dispatch.reads >= WORD_READS) {
      walk.readTable(base);
    }
  }

  // LD DE,nn (or BC) added to HL, IX or IY before anything else names the
  // pair, where HL (IX, IY) then leads to an indirect jump: nn is the base
  // of the table the jump goes through (LD DE,table / LD H,0 /
  // ADD HL,DE / LD E,(HL) / INC HL / LD D,(HL) / PUSH DE / RET).
  static void examineAddedBase(FlowWalk& walk, std::size_t offset, const TextFacts& facts, const Step& load) {
    const std::size_t stored = storedPairOf(facts);
    if (stored >= std::size(ADD_OPCODES)) return;
    const auto bit = static_cast<std::uint8_t>(1u << stored);
    std::size_t at = offset + load.length;
    for (int n = 0; n < ADD_WINDOW && at < walk.size() && walk.role(at) == ROLE_START; ++n) {
      const Step& in = walk.decodeAt(at);
      const std::size_t added = addedTo(walk, at, ADD_OPCODES[stored]);
      if (added != NO_PAIR) {
        // Jumped to unchanged, the sum is a row of the base: only rows of
        // JR or JP make a table then.
        const Dispatch dispatch = dispatchAfter(walk, at + in.length, PAIRS[added]);
        if (dispatch.used && (dispatch.changed || jumpRowAt(walk, load.referenceAddress))) {
          readBase(walk, load.referenceAddress, dispatch);
        }
        return;
      }
      if (in.kind != FLOW_PLAIN || (walk.factsAt(at).storedNamed & bit)) return;
      at += in.length;
    }
  }

  // The row of PAIRS (HL, IX, IY) that the ADD at the offset adds to, or
  // NO_PAIR when it is no ADD of that opcode.
  static std::size_t addedTo(const FlowWalk& walk, std::size_t at, std::uint8_t opcode) {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    if (bytes[at] == opcode) return 0;
    for (std::size_t i = 0; i < std::size(INDEX_PREFIXES); ++i) {
      if (bytes[at] == INDEX_PREFIXES[i] && at + 1 < bytes.size() && bytes[at + 1] == opcode) return i + 1;
    }
    return NO_PAIR;
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeLoadedAddress() { return std::make_unique<LoadedAddress>(); }
}  // namespace tracer
