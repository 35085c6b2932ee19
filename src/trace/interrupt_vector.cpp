// IM 2 vector tables: LD A,n followed, before A changes, by LD I,A puts the
// table at n*256, and its words are the interrupt routines.
#include <memory>
#include <vector>

#include "trace/opcodes.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
// LD A,n and LD I,A.
constexpr std::uint8_t LD_A_OPCODE = 0x3E;
constexpr std::uint8_t LD_I_A = 0x47;
// Words of an IM 2 vector table: 128 vectors of two bytes.
constexpr std::uint32_t VECTOR_LIMIT = 128;

class InterruptVector : public Recogniser {
 public:
  void examine(FlowWalk& walk, std::size_t offset) override {
    if (walk.bytes()[offset] == LD_A_OPCODE) examineInterruptBase(walk, offset);
  }

 private:
  // LD A,n followed, before A changes, by LD I,A: the IM 2 vector table is at
  // n*256, and its words are the interrupt routines.
  void examineInterruptBase(FlowWalk& walk, std::size_t offset) {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    if (bytes[offset] != LD_A_OPCODE || offset + 1 >= walk.size()) return;
    const std::uint32_t base = 256u * bytes[offset + 1];
    std::size_t at = offset + 2;
    for (int n = 0; n < DISPATCH_WINDOW && at + 1 < walk.size() && walk.role(at) == ROLE_START; ++n) {
      if (bytes[at] == ED_PREFIX && bytes[at + 1] == LD_I_A) {
        walk.readTable(base, ENTRY_INTERRUPT_VECTOR, VECTOR_LIMIT);
        return;
      }
      const Step& in = walk.decodeAt(at);
      if (walk.factsAt(at).changesA || in.kind != FLOW_PLAIN) return;
      at += in.length;
    }
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeInterruptVector() { return std::make_unique<InterruptVector>(); }
}  // namespace tracer
