#include "trace/evidence.h"

#include <cstring>

namespace tracer {
Evidence::Evidence(const std::vector<std::uint8_t>& bytes, std::uint32_t start, const std::vector<bool>& declared)
    : bytes_(bytes),
      start_(start),
      marks_(bytes.size() + 1, 0),
      roles_(bytes.size(), ROLE_DATA),
      steps_(new Step[bytes.size()]),
      decodedHere_(bytes.size(), 0),
      facts_(FACT_SLOTS),
      factsKnown_(FACT_SLOTS, 0) {
  const std::size_t declaredSize = std::min(declared.size(), bytes.size());
  for (auto it = std::find(declared.begin(), declared.begin() + static_cast<std::ptrdiff_t>(declaredSize), true);
       it != declared.begin() + static_cast<std::ptrdiff_t>(declaredSize);
       it = std::find(it + 1, declared.begin() + static_cast<std::ptrdiff_t>(declaredSize), true)) {
    marks_[static_cast<std::size_t>(it - declared.begin())] = MARK_DECLARED;
  }
  // At most one claim a byte: reserved once, the list never moves (and
  // touches only the memory it fills).
  claimed_.reserve(bytes.size());
}

std::array<std::uint8_t, 4> Evidence::windowAt(std::size_t offset) const {
  std::array<std::uint8_t, 4> window;
  if (offset + window.size() <= bytes_.size()) {
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), window.size(), window.begin());
  } else {
    window.fill(0xFF);
    for (std::size_t i = 0; i < window.size() && offset + i < bytes_.size(); ++i) window[i] = bytes_[offset + i];
  }
  return window;
}

Instruction Evidence::instructionAt(std::size_t offset) const {
  ++decoded_;
  return decodeInstruction(windowAt(offset), start_ + static_cast<std::uint32_t>(offset));
}

const Step& Evidence::decodeFresh(std::size_t offset) const {
  const std::array<std::uint8_t, 4> window = windowAt(offset);
  const std::uint32_t address = start_ + static_cast<std::uint32_t>(offset);
  const std::size_t key = shapeKey(window);
  Step step;
  if (key == NO_SHAPE) {
    step = stepOf(decodeInstruction(window, address));
  } else {
    StepShape& shape = shapes_[key];
    if (!shape.known) shape = shapeOf(decodeInstruction(window, address));
    step = stepFrom(shape, window, address);
  }
  std::memcpy(&steps_[offset], &step, sizeof step);  // one move, not a field at a time
  decodedHere_[offset] = DECODED;
  return steps_[offset];
}

// The facts slot of the instruction at the offset: its shape's, or for the
// CB forms the operation byte's.
std::size_t Evidence::factSlotAt(std::size_t offset) const {
  const std::array<std::uint8_t, 4> window = windowAt(offset);
  const std::size_t key = shapeKey(window);
  if (key == SHAPE_CB) return FACT_CB + window[1];
  if (key == SHAPE_INDEXED_CB || key == SHAPE_INDEXED_CB + 1) {
    return FACT_INDEXED_CB + (key == SHAPE_INDEXED_CB + 1 ? 256 : 0) + window[3];
  }
  if (key != NO_SHAPE && shapes_[key].known) return shapes_[key].factSlot;
  const std::size_t slot = factSlot(instructionAt(offset));
  --decoded_;
  return slot == NO_SLOT ? NO_FACT_SLOT : slot;
}

TextFacts Evidence::factsAt(std::size_t offset) const {
  decodeAt(offset);  // so that its shape is known
  --decoded_;        // the look the caller already made
  const std::size_t slot = factSlotAt(offset);
  if (slot == NO_FACT_SLOT) return factsOfText(fullText(instructionAt(offset)));  // a row outside the tables
  if (!factsKnown_[slot]) {
    facts_[slot] = factsOfText(fullText(instructionAt(offset)));
    --decoded_;
    factsKnown_[slot] = 1;
  }
  return facts_[slot];
}

void Evidence::undoClaims(std::size_t mark) {
  for (std::size_t i = mark; i < claimed_.size(); ++i) {
    const std::size_t at = claimed_[i];
    roles_[at] = ROLE_DATA;
    for (std::size_t k = at + 1; k < bytes_.size() && roles_[k] == ROLE_INSIDE; ++k) roles_[k] = ROLE_DATA;
  }
  claimed_.resize(mark);
}

void Evidence::alignUnreached() {
  // The printable characters from each byte on, counted from the end and
  // capped one short of TEXT_SCAN, so that telling text costs one look-up
  // (at the cap the byte behind tells: zero only when the run ends there).
  printable_.assign(bytes_.size(), 0);
  constexpr auto PRINTABLE = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = (b >= 0x20 && b < 0x7F) || b == '\n' || b == '\r' || b == '\t';
    return table;
  }();
  std::size_t run = 0;  // printable bytes from i + 1 on, capped
  for (std::size_t i = bytes_.size(); i-- > 0;) {
    run = PRINTABLE[bytes_[i]] ? std::min<std::size_t>(run + 1, TEXT_SCAN - 1) : 0;
    printable_[i] = static_cast<std::uint8_t>(run);
  }
  aligned_ = true;
  std::size_t at = 0;
  while (at < bytes_.size()) {
    if (roles_[at] != ROLE_DATA || blocked(at)) {
      ++at;
      continue;
    }
    marks_[at] |= MARK_ALIGNED;
    const Step& in = decodeAt(at);
    at += in.length;
  }
}

// Text in front of the address: printable characters ended by a zero byte,
// as a compiler lays out a string.
bool Evidence::isTextAt(std::size_t offset) const {
  std::size_t at = offset;
  while (at < bytes_.size() && at - offset < TEXT_SCAN && bytes_[at] >= 0x20 && bytes_[at] < 0x7F) ++at;
  return at - offset >= TEXT_MINIMUM;
}

FlowTrace Evidence::finish() {
  for (ByteRole role : roles_) result_.codeBytes += role != ROLE_DATA ? 1 : 0;
  result_.roles = std::move(roles_);
  result_.decoded = decoded_;
  return std::move(result_);
}
}  // namespace tracer
