// Jump vectors: rows of unreached JP nn back to back, the entry vectors of
// a ROM that other programs call.
#include <cstring>
#include <memory>
#include <vector>

#include "trace/opcodes.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
// How many JP in a row at three-byte steps make a table of jumps.
constexpr int JUMP_ROW = 3;

class JumpVectors : public Recogniser {
 public:
  void run(FlowWalk& walk) override { findJumpVectors(walk); }

 private:
  // Rows of at least JUMP_ROW unreached JP instructions back to back: entry
  // vectors that other programs call. Each one is a candidate routine.
  void findJumpVectors(FlowWalk& walk) {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    std::size_t at = 0;
    while (at < walk.size()) {
      // A row starts with JP: the bytes up to the next one are passed at once.
      const void* next = std::memchr(bytes.data() + at, JP_OPCODE, walk.size() - at);
      if (next == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - bytes.data());
      bool row = true;
      for (int k = 0; k < JUMP_ROW && row; ++k) row = walk.unreachedJumpAt(at + k * JP_LENGTH);
      if (!row) {
        ++at;
        continue;
      }
      const std::uint32_t first = walk.start() + static_cast<std::uint32_t>(at);
      while (walk.unreachedJumpAt(at) &&
             walk.tryCandidate(walk.start() + static_cast<std::uint32_t>(at), ENTRY_JUMP_VECTOR, first)) {
        at += JP_LENGTH;
      }
      ++at;
    }
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeJumpVectors() { return std::make_unique<JumpVectors>(); }
}  // namespace tracer
