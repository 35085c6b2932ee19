// Data words: in a program that jumps through addresses it holds, words in
// unreached bytes that stand in a table (an array of routine addresses or
// of structures holding one) lead to routines under the strict walk. Long
// records (a task's nine bytes with its handler at +2) are the same idiom
// at a longer stride, with one record more asked of the row, since a long
// stride meets chance words more easily.
#include <memory>
#include <vector>

#include "trace/opcodes.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
// Arrays of words or short structures: at least TABLE_ROW words at one
// stride of at most SHORT_STRIDES bytes; records: at least RECORD_ROW words
// at a stride of up to RECORD_STRIDES bytes.
constexpr std::size_t SHORT_STRIDES = 8;
constexpr std::size_t RECORD_STRIDES = 16;
constexpr int RECORD_ROW = TABLE_ROW + 1;

class DataWords : public Recogniser {
 public:
  DataWords(std::size_t firstStride, std::size_t lastStride, int row, EntryKind kind)
      : firstStride_(firstStride), lastStride_(lastStride), row_(row), kind_(kind) {}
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
      for (std::size_t stride = firstStride_; stride <= lastStride_; ++stride) {
        int plain = 1;  // words of the row whose routine does not read as text
        auto member = [&](std::size_t word) {
          const Lead lead = walk.leadOf(word);
          plain += lead == LEAD_PLAIN ? 1 : 0;
          return lead != LEAD_NONE;
        };
        int before = 0;
        while (before < row_ - 1 && at >= (before + 1) * stride && member(at - (before + 1) * stride)) ++before;
        int after = 0;
        while (after < row_ - 1 && member(at + (after + 1) * stride)) ++after;
        if (plain < row_) continue;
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
    return walk.tryWords(words, kind_);
  }
  std::size_t firstStride_;
  std::size_t lastStride_;
  int row_;
  EntryKind kind_;
  std::vector<std::size_t> rowWords_;  // scratch, so that a row allocates nothing
};
}  // namespace

std::unique_ptr<Recogniser> makeDataWords() {
  return std::make_unique<DataWords>(2, SHORT_STRIDES, TABLE_ROW, ENTRY_DATA_WORD);
}
std::unique_ptr<Recogniser> makeRecordWords() {
  return std::make_unique<DataWords>(SHORT_STRIDES + 1, RECORD_STRIDES, RECORD_ROW, ENTRY_RECORD_WORD);
}
}  // namespace tracer
