// Patched jump rows: a JR whose offset byte a traced LD (nn),A writes jumps
// to a row the program computes, so the JR or JP rows at its target are a
// table of routines.
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "trace/opcodes.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
// LD (nn),A, which can patch the offset of a JR, and the JR forms.
constexpr std::uint8_t STORE_A_OPCODE = 0x32;
constexpr std::uint8_t JR_OPCODES[] = {0x18, 0x20, 0x28, 0x30, 0x38};

class PatchedRows : public Recogniser {
 public:
  void examine(FlowWalk& walk, std::size_t offset) override {
    if (patched_.empty()) {
      patched_.assign(walk.size(), false);
      rowsRead_.assign(walk.size(), false);
    }
    if (walk.bytes()[offset] == STORE_A_OPCODE || (offset + 1 < walk.size() && patched_[offset + 1])) {
      examinePatchedJump(walk, offset, walk.stepAt(offset));
    }
  }

 private:
  // A JR whose offset byte a traced LD (nn),A rewrites jumps to a row the
  // program computes: the JR or JP rows at its written target are a table.
  void examinePatchedJump(FlowWalk& walk, std::size_t offset, const Step& in) {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    const std::uint8_t op = bytes[offset];
    if (op == STORE_A_OPCODE && in.hasReference() && walk.holds(in.referenceAddress)) {
      const std::size_t written = in.referenceAddress - walk.start();
      patched_[written] = true;
      if (written > 0 && walk.role(written - 1) == ROLE_START) readPatchedRows(walk, written - 1);
      return;
    }
    if (offset + 1 < walk.size() && patched_[offset + 1]) readPatchedRows(walk, offset);
  }

  void readPatchedRows(FlowWalk& walk, std::size_t jump) {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    const std::uint8_t op = bytes[jump];
    if (rowsRead_[jump] || std::find(std::begin(JR_OPCODES), std::end(JR_OPCODES), op) == std::end(JR_OPCODES)) {
      return;
    }
    rowsRead_[jump] = true;
    const Step& in = walk.decodeAt(jump);
    if (!in.hasTarget() || !walk.holds(in.target)) return;
    const std::size_t target = in.target - walk.start();
    if (bytes[target] == JR_OPCODE || bytes[target] == JP_OPCODE) {
      walk.readJumpRows(in.target, walk.start() + static_cast<std::uint32_t>(jump), ENTRY_PATCHED_ROW);
    }
  }
  std::vector<bool> patched_;   // a traced LD (nn),A writes the byte
  std::vector<bool> rowsRead_;  // a patched JR whose rows were read
};
}  // namespace

std::unique_ptr<Recogniser> makePatchedRows() { return std::make_unique<PatchedRows>(); }
}  // namespace tracer
