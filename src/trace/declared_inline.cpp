// The symbol file's word on the flow: routines declared to read data behind
// their calls, and addresses never to be entered.
#include "trace/flow_walk.h"

namespace tracer {
void FlowWalk::takeNotes(const FlowNotes* notes) {
  notes_ = notes;
  if (notes == nullptr) return;
  // Refused before any walk: no candidate starts there, and a candidate
  // walk that runs into one fails as on any refused start.
  for (const std::uint32_t address : notes->neverEnter) {
    if (holds(address)) setTried(address - start_, REFUSED);
  }
}

bool FlowWalk::declaredInline(std::size_t target, std::size_t after, std::size_t& length) const {
  if (notes_ == nullptr || notes_->inlineData.empty()) return false;
  const auto it = notes_->inlineData.find(addressOf(target));
  if (it == notes_->inlineData.end()) return false;
  const InlineNote& note = it->second;
  length = 0;
  if (note.kind == INLINE_COUNT) {
    if (after + note.count <= bytes_.size()) length = note.count;
    return true;
  }
  const bool zero = note.kind != INLINE_BIT7;
  const bool bit7 = note.kind != INLINE_ZERO;
  length = lengthUpTo(after, [&](std::uint8_t b) { return (zero && b == 0) || (bit7 && b >= 0x80); });
  return true;
}

bool FlowWalk::inferredInline(std::size_t target, InlineNote& note) {
  if (notes_ != nullptr && notes_->inlineData.count(addressOf(target)) != 0) return false;
  const Consumer consumer = consumerAt(target);
  if (consumer.count > 0) {
    note = InlineNote{INLINE_COUNT, consumer.count, false};
    return true;
  }
  // A text ended by a byte of its own (a compare with '$') has no form in
  // the statement's words; the next run infers it again from the bytes.
  if (consumer.terminated && terminators_.count(target) == 0) {
    note = InlineNote{INLINE_TEXT, 0, false};
    return true;
  }
  return false;
}
}  // namespace tracer
