// Processor entries: in an image that holds 0000H, the restart vectors and
// the non-maskable interrupt, where the processor itself enters.
#include <memory>

#include "trace/recogniser.h"

namespace tracer {
namespace {
constexpr std::uint32_t HARDWARE_VECTORS[] = {0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x66};

class ProcessorVectors : public Recogniser {
 public:
  void run(FlowWalk& walk) override {
    if (!walk.holds(0)) return;
    for (std::uint32_t vector : HARDWARE_VECTORS) walk.tryCandidate(vector, ENTRY_PROCESSOR, vector);
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeProcessorVectors() { return std::make_unique<ProcessorVectors>(); }
}  // namespace tracer
