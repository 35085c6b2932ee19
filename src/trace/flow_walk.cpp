#include "trace/flow_walk.h"

#include "trace/overlap_skips.h"

namespace tracer {
namespace {
// Instructions a candidate routine may hold before it counts as implausible.
constexpr std::size_t CANDIDATE_LIMIT = 4096;
// Instructions all candidate walks together may take, a byte of the image
// and in all: a candidate that fails can leave code that the next one walks
// again, and without a bound images built for it would cost the square of
// their size. Real programs take fewer than 4 a byte.
constexpr std::uint64_t WALK_BUDGET_PER_BYTE = 32;
constexpr std::uint64_t WALK_BUDGET_BASE = 0x10000;
}  // namespace

FlowWalk::FlowWalk(const std::vector<std::uint8_t>& bytes, std::uint32_t start, const std::vector<bool>& declared)
    : Evidence(bytes, start, declared), walkBudget_(WALK_BUDGET_BASE + WALK_BUDGET_PER_BYTE * bytes.size()) {}

// A strict walk (a candidate with weak evidence: an address constant, a
// word in data) also fails where it falls through into code known before
// it, as text in front of a routine does, on NOP and RST 38H, the fill
// bytes of data, and on a jump or call out of the image.
bool FlowWalk::follow(std::size_t offset, bool tentative, bool strict) {
  const std::size_t mark = claimed_.size();
  std::vector<std::size_t>& pending = pending_;
  pending.assign(1, offset);
  // The straight line being walked; when it fails, every start on it is
  // refused, so that no later attempt walks it again (linear time).
  std::vector<std::size_t>& line = line_;
  line.clear();
  bool ok = true;
  while (ok && !pending.empty()) {
    std::size_t at = pending.back();
    pending.pop_back();
    line.clear();
    bool fell = false;
    for (;;) {
      if (tentative && at < bytes_.size() && tried(at) == REFUSED) {
        ok = false;
        break;
      }
      if (at >= bytes_.size()) {
        ok = !tentative;  // ran off the image's end
        break;
      }
      if (roles_[at] == ROLE_START) {  // joins known code
        if (strict && fell && !marked(at, MARK_THIS_WALK)) ok = false;
        break;
      }
      if (roles_[at] == ROLE_INSIDE || blocked(at)) {
        // Into an instruction or into declared data; a skip's operand is
        // the instruction it skips.
        ok = !tentative || (!blocked(at) && landsInSkip(*this, at));
        break;
      }
      const Step& in = decodeAt(at);
      if (!fits(at, in) || (strict && (bytes_[at] == NOP_OPCODE || bytes_[at] == RST38_OPCODE))) {
        ok = !tentative;
        break;
      }
      if (tentative && (claimed_.size() - mark >= CANDIDATE_LIMIT || walked_ >= walkBudget_)) {
        ok = false;
        break;
      }
      if (tentative) ++walked_;
      claim(at, in);
      // So that a strict walk can tell code it found itself from code known
      // before it; only a tentative walk can fail and refuse its line.
      if (strict) marks_[at] |= MARK_THIS_WALK;
      if (tentative) line.push_back(at);
      if (strict && in.hasTarget() && in.kind != FLOW_RESTART && !holds(in.target)) {
        ok = false;  // a routine known only from a weak hint stays inside the image
        break;
      }
      if (in.hasTarget() && holds(in.target)) {
        const std::size_t target = in.target - start_;
        if (tentative && roles_[target] == ROLE_INSIDE && !landsInSkip(*this, target)) {
          ok = false;
          break;
        }
        pending.push_back(target);
      }
      if (!in.fallsThrough()) break;
      at += in.length;
      // A routine that reads what follows its call returns behind it.
      if ((in.kind == FLOW_CALL || in.kind == FLOW_RESTART) && holds(in.target)) {
        if (abandonsCaller(in.target - start_)) break;
        at += inlineLength(in.target - start_, at);
      }
      fell = true;
    }
  }
  for (std::size_t i = mark; strict && i < claimed_.size(); ++i) {
    marks_[claimed_[i]] &= static_cast<Marks>(~MARK_THIS_WALK);
  }
  if (ok) return true;
  for (std::size_t at : line) setTried(at, REFUSED);
  undoClaims(mark);
  return false;
}

bool FlowWalk::tryUntried(std::size_t offset, EntryKind kind, std::uint32_t from, bool strict, bool textAllowed) {
  const std::uint32_t address = start_ + static_cast<std::uint32_t>(offset);
  if (offset + 1 < bytes_.size() && bytes_[offset] == bytes_[offset + 1] &&
      (bytes_[offset] == NOP_OPCODE || bytes_[offset] == RST38_OPCODE)) {
    return false;  // a run of fill bytes never starts a routine
  }
  if (strict) {
    if (!aligned_) alignUnreached();
    if (!marked(offset, MARK_ALIGNED) || (!textAllowed && isText(offset))) return false;
  }
  const bool accepted = follow(offset, true, strict);
  setTried(offset, accepted ? ACCEPTED : REFUSED);
  if (accepted) {
    result_.indirectEntries.push_back(address);
    result_.found.push_back(FoundEntry{address, kind, from});
  }
  return accepted;
}

// A table of routine addresses: words that each lead to a plausible routine,
// up to the first that does not, to bytes that are code or that another
// instruction names (the next object), or to the limit.
void FlowWalk::readTable(std::uint32_t address, EntryKind kind, std::uint32_t limit) {
  if (!holds(address)) return;
  const std::size_t first = address - start_;
  std::uint32_t words = 0;
  for (std::size_t at = first; at + 1 < bytes_.size() && words < limit; at += 2) {
    if (roles_[at] != ROLE_DATA || roles_[at + 1] != ROLE_DATA || blocked(at) || blocked(at + 1)) break;
    if (at != first && (marked(at, MARK_REFERENCED) || marked(at + 1, MARK_REFERENCED))) break;
    const std::uint32_t target = bytes_[at] + 256u * bytes_[at + 1];
    if (!holds(target) || (target - start_ >= first && target - start_ <= at + 1)) break;
    if (!tryCandidate(target, kind, address)) break;
    holdWord(at);
    ++words;
  }
  if (words != 0) result_.tables.push_back(RoutineTable{address, words});
}

// A table of JR e (or JP nn) rows that an indirect jump enters at a
// computed row: each row is a routine, up to the first that is not.
void FlowWalk::readJumpRows(std::uint32_t address, std::uint32_t from, EntryKind kind) {
  const std::size_t first = address - start_;
  const std::uint8_t opcode = bytes_[first];
  const std::size_t stride = opcode == JR_OPCODE ? JR_LENGTH : JP_LENGTH;
  std::uint32_t rows = 0;
  for (std::size_t at = first; at < bytes_.size() && bytes_[at] == opcode && rows < TABLE_LIMIT; at += stride) {
    if (!tryCandidate(start_ + static_cast<std::uint32_t>(at), kind, from)) break;
    ++rows;
  }
}

// The words at the offsets: all of them must lead to routines that pass the
// strict walk, or none of them is kept.
bool FlowWalk::tryWords(const std::vector<std::size_t>& words, EntryKind kind) {
  const std::size_t mark = claimed_.size();
  const std::size_t foundMark = result_.found.size();
  std::vector<std::size_t>& accepted = acceptedScratch_;
  accepted.clear();
  // Routines an earlier row found and took back: they passed, and are
  // walked again only when this row stands, so that no routine is walked
  // more than twice however many rows name it.
  std::vector<std::pair<std::size_t, std::size_t>>& passed = passedScratch_;
  passed.clear();
  for (std::size_t at : words) {
    const std::uint32_t word = bytes_[at] + 256u * bytes_[at + 1];
    const std::size_t target = word - start_;
    if (tried(target) == TAKEN_BACK) {
      passed.emplace_back(at, target);
      continue;
    }
    const bool known = roles_[target] == ROLE_START;
    if (!tryCandidate(word, kind, start_ + static_cast<std::uint32_t>(at), true, true)) {
      // What the row found so far is taken back; its routines may be
      // found again by another row.
      undoClaims(mark);
      for (std::size_t t : accepted) setTried(t, TAKEN_BACK);
      result_.found.resize(foundMark);
      result_.indirectEntries.resize(result_.indirectEntries.size() - accepted.size());
      return false;
    }
    if (!known) accepted.push_back(target);
  }
  for (const auto& [word, target] : passed) {
    setTried(target, UNTRIED);
    tryCandidate(start_ + static_cast<std::uint32_t>(target), kind, start_ + static_cast<std::uint32_t>(word), true,
                 true);
  }
  return true;
}
}  // namespace tracer
