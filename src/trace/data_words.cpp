// Data words: in a program that jumps through addresses it holds, words in
// unreached bytes that stand in a table (an array of routine addresses or
// of structures holding one) lead to routines under the strict walk.
#include <memory>
#include <vector>

#include "trace/opcodes.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
// At least TABLE_ROW words at one stride of at most STRIDE_LIMIT bytes.
constexpr std::size_t STRIDE_LIMIT = 8;

class DataWords : public Recogniser {
 public:
  void run(FlowWalk& walk) override { sweepDataWords(walk); }

 private:
  // Words in unreached bytes that stand in a table: at least TABLE_ROW words
  // at one stride (an array of routine addresses or of structures holding
  // one) that each could name a routine. Each is a candidate under the
  // strict walk. A routine whose first bytes read as text (LD C,L / LD B,H /
  // LD HL,0 is "MD!" and a zero) may stand in a row whose other words lead
  // to at least TABLE_ROW routines that do not.
  void sweepDataWords(FlowWalk& walk) {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    walk.ensureAligned();
    // Each word that leads to an unreached address is tried once a stride,
    // in the row of words around it (TABLE_ROW - 1 each way at most), so a
    // long table costs each word a bounded number of looks.
    for (std::size_t at = 0; at + 1 < walk.size(); ++at) {
      if (walk.role(at) != ROLE_DATA || walk.leadOf(at) != LEAD_PLAIN) continue;  // code never leads
      const std::size_t target = bytes[at] + 256u * bytes[at + 1] - walk.start();
      if (walk.role(target) == ROLE_START) continue;
      for (std::size_t stride = 2; stride <= STRIDE_LIMIT; ++stride) {
        int plain = 1;  // words of the row whose routine does not read as text
        auto member = [&](std::size_t word) {
          const Lead lead = walk.leadOf(word);
          plain += lead == LEAD_PLAIN ? 1 : 0;
          return lead != LEAD_NONE;
        };
        int before = 0;
        while (before < TABLE_ROW - 1 && at >= (before + 1) * stride && member(at - (before + 1) * stride)) ++before;
        int after = 0;
        while (after < TABLE_ROW - 1 && member(at + (after + 1) * stride)) ++after;
        if (plain < TABLE_ROW) continue;
        if (tryRow(walk, at - before * stride, stride, before + 1 + after)) break;
      }
    }
  }

  // A row of `count` words at one stride from `first`: all of them must lead
  // to routines that pass the strict walk, or none of them is kept.
  bool tryRow(FlowWalk& walk, std::size_t first, std::size_t stride, int count) {
    std::vector<std::size_t>& words = rowWords_;
    words.clear();
    for (int n = 0; n < count; ++n) words.push_back(first + n * stride);
    return walk.tryWords(words, ENTRY_DATA_WORD);
  }
  std::vector<std::size_t> rowWords_;  // scratch, so that a row allocates nothing
};
}  // namespace

std::unique_ptr<Recogniser> makeDataWords() { return std::make_unique<DataWords>(); }
}  // namespace tracer
