#pragma once
// The walks over the evidence: the sure walk from the entries, the
// tentative walk that accepts a candidate routine only when every path of
// it is plausible (and undoes its claims when not), and the strict walk
// for candidates with weak evidence.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "labels/flow_notes.h"
#include "trace/evidence.h"

namespace tracer {
class FlowWalk : public Evidence {
 public:
  FlowWalk(const std::vector<std::uint8_t>& bytes, std::uint32_t start, const std::vector<bool>& declared);

  // Follows every path from the offset. A tentative walk fails on the first
  // implausible step and then undoes everything it claimed.
  bool follow(std::size_t offset, bool tentative, bool strict = false);
  // A candidate routine found beyond direct flow, accepted when its walk
  // is plausible and noted with how it was found. Most candidates are
  // known code or were tried before: that answer is looked at inline.
  bool tryCandidate(std::uint32_t address, EntryKind kind, std::uint32_t from, bool strict = false,
                    bool textAllowed = false) {
    if (!holds(address)) return false;
    const std::size_t offset = address - start();
    if (role(offset) == ROLE_START) return true;
    if (tried(offset) != UNTRIED) return tried(offset) == ACCEPTED;
    return tryUntried(offset, kind, from, strict, textAllowed);
  }
  // The words at the offsets: all of them must lead to routines that pass
  // the strict walk, or none of them is kept.
  bool tryWords(const std::vector<std::size_t>& words, EntryKind kind);
  // A table of routine addresses at the address, read word by word.
  void readTable(std::uint32_t address, EntryKind kind = ENTRY_WORD_TABLE, std::uint32_t limit = TABLE_LIMIT);
  // A table of JR e (or JP nn) rows that an indirect jump enters.
  void readJumpRows(std::uint32_t address, std::uint32_t from, EntryKind kind = ENTRY_JUMP_ROW);
  // How many bytes behind a call at `after` belong to the called routine at
  // `target` (data it reads behind its call); 0 when it reads none.
  std::size_t inlineLength(std::size_t target, std::size_t after);
  // Whether the called routine at `target` takes its return address, reads
  // through it and never returns behind the call in a way the trace can
  // tell (an error restart that resets the stack, an interpreter of the
  // bytes behind its call): the walk does not go on behind the call.
  bool abandonsCaller(std::size_t target) { return consumerAt(target).abandons; }
  // Whether the bytes at the offset stand right behind a traced CALL or RST
  // of such a routine: they are what it reads, however they decode.
  bool behindAbandonedCall(std::size_t offset);
  // The symbol file's notes: declared inline data wins over what the
  // routine is seen to read, and no candidate starts at or walks into an
  // address never to be entered.
  void takeNotes(const FlowNotes* notes);
  // What the routine at the offset reads behind its call as the trace works
  // it out, when it reads anything and no note declares it.
  bool inferredInline(std::size_t target, InlineNote& note);

  // Whether the traced code jumps through an address it holds (JP (HL),
  // JP (IX), JP (IY), as compilers call routine pointers): only then are
  // address constants and words in data taken for routines.
  bool indirect() const { return indirect_; }
  void noteIndirect() { indirect_ = true; }

 private:
  bool tryUntried(std::size_t offset, EntryKind kind, std::uint32_t from, bool strict, bool textAllowed);
  // Zero when not worked out yet (a plain byte, so that the table of them
  // is made zero at once).
  struct Consumer {
    std::uint8_t worked : 1;
    std::uint8_t terminated : 1;
    std::uint8_t abandons : 1;  // never returns behind its call (see consumerAt)
    std::uint8_t count : 5;     // at most one a step of the window looked at
  };
  bool takesReturnAddress(std::size_t offset) const;
  bool plainReturnAt(std::size_t at) const;
  Consumer consumerAt(std::size_t offset);
  // The length of the data a note declares behind the call at `after`; false
  // when no note declares the routine at `target`.
  bool declaredInline(std::size_t target, std::size_t after, std::size_t& length) const;
  // The length of the data behind a call at `after` up to and including the
  // first byte that `ends` holds for, within TEXT_SCAN bytes; 0 without one.
  template <typename Ends>
  std::size_t lengthUpTo(std::size_t after, Ends ends) const {
    for (std::size_t at = after; at < bytes_.size() && at - after < TEXT_SCAN; ++at) {
      if (ends(bytes_[at])) return at + 1 - after;
    }
    return 0;
  }
  const FlowNotes* notes_ = nullptr;

  std::vector<Consumer> consumers_;
  // The byte that ends what a terminated consumer reads, where its loop
  // leaves on a compare with a constant; few routines have one.
  std::map<std::size_t, std::uint8_t> terminators_;
  std::uint64_t walked_ = 0;  // instructions the candidate walks took
  std::uint64_t walkBudget_ = 0;
  bool indirect_ = false;
  // Scratch of the walks, kept between them so that a walk allocates nothing.
  std::vector<std::size_t> pending_;
  std::vector<std::size_t> line_;
  std::vector<std::size_t> acceptedScratch_;
  std::vector<std::pair<std::size_t, std::size_t>> passedScratch_;
};
}  // namespace tracer
