// Addresses stored a byte at a time: in a program that jumps through
// addresses it holds, two immediate byte loads close together
// (LD (IY+0),low / LD (IY+1),high, or LD (HL),low / INC HL / LD (HL),high)
// make an address constant.
#include <memory>
#include <vector>

#include "trace/opcodes.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
// Instructions between the two halves of an address stored a byte at a time.
constexpr int BYTE_PAIR_WINDOW = 3;

class BytePair : public Recogniser {
 public:
  void examine(FlowWalk& walk, std::size_t offset) override {
    // Only an immediate byte can be half of one.
    const std::uint8_t op = walk.bytes()[offset];
    if ((op & 0xC7) == 0x06 || op == INDEX_PREFIXES[0] || op == INDEX_PREFIXES[1]) {
      examineBytePair(walk, offset, walk.stepAt(offset));
    }
  }

 private:
  // The byte a load of an immediate byte (LD r,n, LD (HL),n, LD (IX+d),n)
  // loads, or -1.
  int immediateByte(FlowWalk& walk, std::size_t offset, const Step& in) {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    const std::uint8_t op = bytes[offset];
    if ((op & 0xC7) == 0x06 && in.length == 2) return bytes[offset + 1];
    if (op != INDEX_PREFIXES[0] && op != INDEX_PREFIXES[1]) return -1;
    const std::uint8_t second = bytes[offset + 1];
    if (second == 0x36 && in.length == 4) return bytes[offset + 3];
    if ((second == 0x26 || second == 0x2E) && in.length == 3) return bytes[offset + 2];
    return -1;
  }

  // A routine address stored a byte at a time (LD (IY+0),low / LD (IY+1),high,
  // or LD (HL),low / INC HL / LD (HL),high): the two immediate bytes within
  // BYTE_PAIR_WINDOW instructions make an address constant.
  void examineBytePair(FlowWalk& walk, std::size_t offset, const Step& in) {
    const int low = immediateByte(walk, offset, in);
    if (low < 0) return;
    std::size_t at = offset + in.length;
    for (int n = 0; n < BYTE_PAIR_WINDOW && at < walk.size() && walk.role(at) == ROLE_START; ++n) {
      const Step& next = walk.decodeAt(at);
      const int high = immediateByte(walk, at, next);
      if (high >= 0) {
        const std::uint32_t word = static_cast<std::uint32_t>(low + 256 * high);
        if (walk.holds(word) && walk.role(word - walk.start()) == ROLE_DATA && !walk.blocked(word - walk.start())) {
          walk.tryCandidate(word, ENTRY_ADDRESS_CONSTANT, walk.start() + static_cast<std::uint32_t>(offset), true);
        }
        return;
      }
      if (!next.fallsThrough() || next.kind != FLOW_PLAIN) return;
      at += next.length;
    }
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeBytePair() { return std::make_unique<BytePair>(); }
}  // namespace tracer
