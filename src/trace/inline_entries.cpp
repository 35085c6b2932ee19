// Entries behind inline data: where the trace went on behind the data a
// called routine reads after its CALL or RST, told by the routine.
#include <memory>
#include <vector>

#include "trace/recogniser.h"

namespace tracer {
namespace {

class InlineEntries : public Recogniser {
 public:
  void run(FlowWalk& walk) override { noteInlineEntries(walk); }

 private:
  // Where the trace went on behind data that a called routine reads after
  // its CALL or RST: an entry, told by the routine that reads the data.
  void noteInlineEntries(FlowWalk& walk) {
    const std::size_t known = walk.claimed().size();
    for (std::size_t i = 0; i < known; ++i) {
      const std::size_t offset = walk.claimed()[i];
      const Step& in = walk.decodeAt(offset);
      if ((in.kind != FLOW_CALL && in.kind != FLOW_RESTART) || !walk.holds(in.target)) continue;
      const std::size_t after = offset + in.length;
      const std::size_t length = walk.inlineLength(in.target - walk.start(), after);
      if (length == 0 || after + length >= walk.size() || walk.role(after + length) != ROLE_START) continue;
      const std::uint32_t address = walk.start() + static_cast<std::uint32_t>(after + length);
      walk.noteEntry(FoundEntry{address, in.kind == FLOW_CALL ? ENTRY_INLINE_CALL : ENTRY_INLINE_RESTART, in.target});
    }
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeInlineEntries() { return std::make_unique<InlineEntries>(); }
}  // namespace tracer
