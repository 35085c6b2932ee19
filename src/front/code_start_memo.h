#pragma once
// What the rest of an analysis pass does to the start of the code, kept per
// instruction boundary, so that a later pass that reaches a boundary an
// earlier pass of the same phase decoded can stop there and take the result.
// Decoding from a boundary depends only on the bytes, the data areas and the
// pass phase, so the rest of the pass would repeat exactly.
#include <cstdint>
#include <vector>

// One jump or call target moves the start of the code either down to the
// target (a minimum) or, for a target inside a data area, to that area's
// last address (a plain assignment, which may raise it). A run of such steps
// is again one of the two.
struct CodeStartEffect {
  bool assigns = false;
  std::uint32_t value = UINT32_MAX;  // the minimum, or the assigned address

  std::uint32_t applyTo(std::uint32_t codeStart) const {
    return assigns ? value : (codeStart < value ? codeStart : value);
  }
  // This effect followed by `later`.
  CodeStartEffect then(const CodeStartEffect& later) const {
    if (later.assigns) return later;
    return {assigns, value < later.value ? value : later.value};
  }
};

class CodeStartMemo {
 public:
  // Forgets every boundary; offsets from 0 to size - 1 can be recorded.
  void reset(std::uint32_t size) {
    known_.assign(size, false);
    rest_.assign(size, CodeStartEffect{});
  }
  bool known(std::uint32_t offset) const { return offset < known_.size() && known_[offset]; }
  const CodeStartEffect& restFrom(std::uint32_t offset) const { return rest_[offset]; }
  void record(std::uint32_t offset, const CodeStartEffect& rest) {
    if (offset >= known_.size()) return;
    known_[offset] = true;
    rest_[offset] = rest;
  }

 private:
  std::vector<bool> known_;
  std::vector<CodeStartEffect> rest_;
};
