// Name tables: the commands of a monitor, the statements of an
// interpreter, as names in unreached bytes each followed by the word of its
// routine.
#include <memory>
#include <vector>

#include "trace/opcodes.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
// A name: printable bytes, the last with bit 7 set or followed by a zero, at
// least NAME_MINIMUM and at most NAME_LIMIT of them.
constexpr std::size_t NAME_MINIMUM = 2;
constexpr std::size_t NAME_LIMIT = 16;
constexpr std::uint8_t LAST_LETTER_BIT = 0x80;
constexpr std::size_t NO_WORD = SIZE_MAX;

class NameTables : public Recogniser {
 public:
  void run(FlowWalk& walk) override { sweepNameTables(walk); }

 private:
  // The offset of the word behind a name that starts at `at` in unreached
  // bytes, or NO_WORD.
  std::size_t wordBehindName(FlowWalk& walk, std::size_t at) {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    auto printable = [](std::uint8_t b) { return b >= 0x20 && b < 0x7F; };
    for (std::size_t i = at; i < walk.size() && i - at < NAME_LIMIT; ++i) {
      if (walk.role(i) != ROLE_DATA || walk.blocked(i)) return NO_WORD;
      const std::uint8_t b = bytes[i];
      if (printable(b)) continue;
      const std::size_t letters = i - at + (b == 0 ? 0 : 1);
      const bool ends = b == 0 || ((b & LAST_LETTER_BIT) != 0 && printable(b & ~LAST_LETTER_BIT));
      return ends && letters >= NAME_MINIMUM ? i + 1 : NO_WORD;
    }
    return NO_WORD;
  }

  // Tables of names and routine addresses in unreached bytes: at least
  // TABLE_ROW records back to back, each a name and a word behind it that
  // leads to a routine under the strict walk; all or none of a table's
  // routines are kept. A failed table is passed over whole, so every byte
  // starts a bounded look.
  void sweepNameTables(FlowWalk& walk) {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    walk.ensureAligned();
    std::size_t at = 0;
    std::vector<std::size_t> words;
    while (at < walk.size()) {
      // A name starts with a printable byte in unreached bytes.
      if (walk.role(at) != ROLE_DATA || bytes[at] < 0x20 || bytes[at] >= 0x7F) {
        ++at;
        continue;
      }
      words.clear();
      std::size_t pos = at;
      for (;;) {
        const std::size_t word = wordBehindName(walk, pos);
        if (word == NO_WORD || walk.leadOf(word) == LEAD_NONE) break;
        words.push_back(word);
        pos = word + 2;
      }
      if (words.size() < static_cast<std::size_t>(TABLE_ROW)) {
        ++at;
        continue;
      }
      walk.tryWords(words, ENTRY_NAME_TABLE);
      at = pos;
    }
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeNameTables() { return std::make_unique<NameTables>(); }
}  // namespace tracer
