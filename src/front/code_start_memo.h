#pragma once
// What the rest of an analysis pass does to the start of the code, kept per
// instruction boundary, so that a later pass that reaches a boundary an
// earlier pass of the same phase decoded can stop there and take the result.
// Decoding from a boundary depends only on the bytes, the data areas and the
// pass phase, so the rest of the pass would repeat exactly.
#include <cstdint>
#include <vector>

#include "z80/code_start.h"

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
