#pragma once
// What the tracer knows of each byte of the image: the instruction decoded
// at each offset (once), which bytes the trace claimed as code, the marks
// the rules leave (declared data, table words, referenced, tried) and the
// entries it took, with why.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "trace/flow_trace.h"
#include "trace/step.h"
#include "trace/text_facts.h"

namespace tracer {
// Whether a candidate at an offset was walked, and how it went.
enum Attempt : std::uint8_t { UNTRIED, ACCEPTED, REFUSED, TAKEN_BACK };
// What the trace knows of each byte besides its role, a bit each.
using Marks = std::uint16_t;
constexpr Marks MARK_DECLARED = 1;     // declared data
constexpr Marks MARK_TABLE_WORD = 2;   // a word of a table of routine addresses read
constexpr Marks MARK_REFERENCED = 4;   // a traced instruction names the address
constexpr Marks MARK_READ = 8;         // ... as the address of a load or store
constexpr Marks MARK_ALIGNED = 16;     // see Evidence::ensureAligned
constexpr Marks MARK_THIS_WALK = 32;   // claimed by the walk under way
constexpr Marks MARK_MOVED = 64;       // a block move copies from here: no sign of what the bytes are
constexpr Marks MARK_DATA_BASE = 128;  // traced code indexes or reads through a pointer loaded with the address
constexpr int ATTEMPT_SHIFT = 14;      // the top two bits: the Attempt at the byte
// How an unreached word could name a routine (Evidence::leadOf).
enum Lead : std::uint8_t { LEAD_NONE, LEAD_TEXT, LEAD_PLAIN };

class Evidence {
 public:
  Evidence(const std::vector<std::uint8_t>& bytes, std::uint32_t start, const std::vector<bool>& declared);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  std::uint32_t start() const { return start_; }
  std::uint32_t addressOf(std::size_t offset) const { return start_ + static_cast<std::uint32_t>(offset); }
  // The little-endian word at the offset (the caller keeps it inside).
  std::uint32_t wordAt(std::size_t offset) const { return bytes_[offset] + 256u * bytes_[offset + 1]; }
  bool holds(std::uint32_t address) const { return address >= start_ && address - start_ < bytes_.size(); }

  ByteRole role(std::size_t offset) const { return roles_[offset]; }
  // Declared data, and the words of a table of routine addresses the trace
  // has read: no instruction covers them.
  bool declaredAt(std::size_t offset) const { return (marks_[offset] & MARK_DECLARED) != 0; }
  bool blocked(std::size_t offset) const { return (marks_[offset] & (MARK_DECLARED | MARK_TABLE_WORD)) != 0; }
  bool marked(std::size_t offset, Marks mark) const { return (marks_[offset] & mark) != 0; }
  void mark(std::size_t offset, Marks mark) { marks_[offset] |= mark; }
  void unmark(std::size_t offset, Marks mark) { marks_[offset] &= static_cast<Marks>(~mark); }
  Attempt tried(std::size_t offset) const { return static_cast<Attempt>(marks_[offset] >> ATTEMPT_SHIFT); }
  void setTried(std::size_t offset, Attempt attempt) {
    marks_[offset] =
        static_cast<Marks>((marks_[offset] & ((1u << ATTEMPT_SHIFT) - 1)) | attempt << ATTEMPT_SHIFT);
  }
  void holdWord(std::size_t offset) {
    marks_[offset] |= MARK_TABLE_WORD;
    marks_[offset + 1] |= MARK_TABLE_WORD;
  }

  // The instruction at the offset, decoded once and kept as a step: the
  // walks ask for the same instructions many times.
  const Step& decodeAt(std::size_t offset) const {
    ++decoded_;
    return decodedHere_[offset] ? steps_[offset] : decodeFresh(offset);
  }
  // The step of an offset already decoded (claimed code is).
  const Step& stepAt(std::size_t offset) const { return steps_[offset]; }
  // The whole instruction, for the few looks that need its text.
  Instruction instructionAt(std::size_t offset) const;
  // The four bytes from the offset, FFH past the end.
  std::array<std::uint8_t, 4> windowAt(std::size_t offset) const;
  TextFacts factsAt(std::size_t offset) const;

  // Whether the instruction at the offset can be placed: a row, all its bytes
  // inside the image, free and outside declared data.
  bool fits(std::size_t offset, const Step& in) const {
    if (!in.placeable()) return false;
    if (offset + in.length > bytes_.size()) return false;
    for (std::size_t i = offset; i < offset + in.length; ++i) {
      if (roles_[i] != ROLE_DATA || blocked(i)) return false;
    }
    return true;
  }
  void claim(std::size_t offset, const Step& in) {
    roles_[offset] = ROLE_START;
    for (std::size_t i = 1; i < in.length; ++i) roles_[offset + i] = ROLE_INSIDE;
    claimed_.push_back(static_cast<std::uint32_t>(offset));
  }
  // Takes back every claim made since the claim list held `mark` entries.
  void undoClaims(std::size_t mark);
  // Instruction starts in claim order.
  const std::vector<std::uint32_t>& claimed() const { return claimed_; }

  // Entries beyond direct flow and why each was taken; tables read.
  void noteEntry(const FoundEntry& entry) {
    result_.indirectEntries.push_back(entry.address);
    result_.found.push_back(entry);
  }
  FlowTrace& result() { return result_; }

  // Marks the instruction starts of a straight decoding of each unreached
  // run of bytes from its first byte (MARK_ALIGNED), once, when the first
  // weak candidate is tried: real routines there start on them, stray
  // words mostly do not.
  void ensureAligned() {
    if (!aligned_) alignUnreached();
  }
  // A zero-ended text starts at the offset (after ensureAligned).
  bool isText(std::size_t offset) const;
  // Text in front of the address: printable characters, as a compiler lays
  // out a string.
  bool isTextAt(std::size_t offset) const;
  // Whether the unreached word at the offset could name a routine.
  Lead leadOf(std::size_t at) const;
  // An unreached JP nn at the offset whose target lies in the image: a row
  // of them is a ROM's entry vectors.
  bool unreachedJumpAt(std::size_t offset) const {
    if (offset + JP_LENGTH > bytes_.size() || bytes_[offset] != JP_OPCODE) return false;
    for (std::size_t i = offset; i < offset + JP_LENGTH; ++i) {
      if (roles_[i] != ROLE_DATA) return false;
    }
    return holds(wordAt(offset + 1));
  }

  std::uint64_t decodedCount() const { return decoded_; }
  // A look that does not count as work: the caller counted it.
  void uncount() const { --decoded_; }
  // Hands the roles over into the result, with the counts.
  FlowTrace finish();

 protected:
  const Step& decodeFresh(std::size_t offset) const;
  std::size_t factSlotAt(std::size_t offset) const;
  void alignUnreached();

  const std::vector<std::uint8_t>& bytes_;
  std::uint32_t start_;
  // One byte more than the image, for a table word at its end.
  std::vector<Marks> marks_;
  std::vector<ByteRole> roles_;
  std::vector<std::uint32_t> claimed_;
  mutable std::uint64_t decoded_ = 0;  // instructions looked at, kept or not
  bool aligned_ = false;
  std::vector<std::uint8_t> printable_;
  FlowTrace result_;
  // Room for a step at each offset, filled when it is first decoded
  // (decodedHere_) and left untouched before: the memory a run never looks
  // at costs it nothing.
  mutable std::unique_ptr<Step[]> steps_;
  static constexpr std::uint8_t DECODED = 1;
  mutable std::vector<std::uint8_t> decodedHere_;
  mutable std::vector<StepShape> shapes_ = std::vector<StepShape>(SHAPES);
  mutable std::vector<TextFacts> facts_;
  mutable std::vector<std::uint8_t> factsKnown_;
};
inline bool Evidence::isText(std::size_t offset) const {
  const std::size_t run = printable_[offset];
  const std::size_t end = offset + run;
  return run >= TEXT_MINIMUM && run < TEXT_SCAN && end < bytes_.size() && bytes_[end] == 0;
}

// Whether the unreached word at the offset could name a routine: known
// code, or an unreached address where a straight decoding starts that is
// neither fill nor text (LEAD_PLAIN), or that only reads as text
// (LEAD_TEXT: a routine where text is allowed).
// Inline even where a sweep asks for it from a lambda: the sweeps ask once a
// byte or more.
[[gnu::always_inline]] inline Lead Evidence::leadOf(std::size_t at) const {
  if (at + 1 >= bytes_.size()) return LEAD_NONE;
  // A word of a table already read still counts, so that a row can grow
  // over it.
  if (roles_[at] != ROLE_DATA || roles_[at + 1] != ROLE_DATA || declaredAt(at) || declaredAt(at + 1)) {
    return LEAD_NONE;
  }
  const std::uint32_t word = bytes_[at] + 256u * bytes_[at + 1];
  if (!holds(word)) return LEAD_NONE;
  const std::size_t target = word - start_;
  if (roles_[target] == ROLE_START) return LEAD_PLAIN;
  // An unreached address that traced code names was already judged as that
  // name (an address constant refused, or data the code reads), unless it
  // was named only as the source of a copy: routines copied to RAM are
  // often reached where they stand as well.
  if (marked(target, MARK_REFERENCED) && !marked(target, MARK_MOVED)) return LEAD_NONE;
  if (roles_[target] != ROLE_DATA || blocked(target) || !marked(target, MARK_ALIGNED)) return LEAD_NONE;
  if (target + 1 < bytes_.size() && bytes_[target] == bytes_[target + 1] &&
      (bytes_[target] == NOP_OPCODE || bytes_[target] == RST38_OPCODE)) {
    return LEAD_NONE;
  }
  return isText(target) ? LEAD_TEXT : LEAD_PLAIN;
}
}  // namespace tracer
