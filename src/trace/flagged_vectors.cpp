// Jump vectors that set something first: rows of entries back to back
// where an entry is JP nn or a one-byte DI, EI or flag instruction (SCF,
// CCF, XOR A, OR A, AND A) and JP nn. A ROM's vectors at four-byte steps
// disable or enable interrupts before they jump; a row of JP nn can hold
// an entry that sets the carry flag to tell its routine which call it was.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "trace/opcodes.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
// DI, EI, SCF, CCF, XOR A, OR A, AND A.
constexpr std::uint8_t SETTERS[] = {0xF3, 0xFB, 0x37, 0x3F, 0xAF, 0xB7, 0xA7};
// Entries in a row at least, as for rows of plain JP nn.
constexpr std::size_t VECTOR_ROW = 3;

class FlaggedVectors : public Recogniser {
 public:
  void run(FlowWalk& walk) override {
    const std::vector<std::uint8_t>& bytes = walk.bytes();
    std::size_t at = 0;
    while (at < walk.size()) {
      // Every entry holds a JP: the bytes up to the next one (and the
      // setter in front of it) are passed at once.
      const void* next = std::memchr(bytes.data() + at, JP_OPCODE, bytes.size() - at);
      if (next == nullptr) break;
      const auto jump = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - bytes.data());
      at = jump > at && isSetter(bytes[jump - 1]) ? jump - 1 : jump;
      const std::size_t end = readRow(walk, at);
      if (end == at) {
        ++at;
        continue;
      }
      // A row without a flagged entry is the plain vectors' to find; one
      // too short is no row. The next row may start at its last entry.
      if (flagged_ && entries_.size() + known_ >= VECTOR_ROW) {
        takeRow(walk);
        at = end;
      } else {
        at = std::max(at + 1, entries_.back());
      }
    }
  }

 private:
  static bool isSetter(std::uint8_t op) {
    return std::find(std::begin(SETTERS), std::end(SETTERS), op) != std::end(SETTERS);
  }

  // The length of the entry at the offset: 3 for an unreached JP nn, 4 for
  // an unreached setter and a JP nn, 0 for none.
  static std::size_t entryAt(const FlowWalk& walk, std::size_t offset) {
    // A row may run up to the image's last byte.
    if (offset >= walk.size()) return 0;
    if (walk.unreachedJumpAt(offset)) return JP_LENGTH;
    if (walk.role(offset) != ROLE_DATA || !isSetter(walk.bytes()[offset])) return 0;
    // The jump behind it may be traced already, as a row's vector.
    const bool tracedJump = offset + 1 < walk.size() && walk.role(offset + 1) == ROLE_START &&
                            walk.bytes()[offset + 1] == JP_OPCODE;
    return walk.unreachedJumpAt(offset + 1) || tracedJump ? JP_LENGTH + 1 : 0;
  }

  // Reads the entries back to back from the offset into entries_, and how
  // many traced JP nn of a row found before stand right in front of them
  // (a row broken by a flagged entry); returns the offset behind the last.
  std::size_t readRow(const FlowWalk& walk, std::size_t from) {
    entries_.clear();
    flagged_ = false;
    std::size_t at = from;
    for (std::size_t length = entryAt(walk, at); length != 0; length = entryAt(walk, at)) {
      entries_.push_back(at);
      flagged_ = flagged_ || length != JP_LENGTH;
      at += length;
    }
    known_ = 0;
    for (std::size_t before = from; !entries_.empty() && before >= JP_LENGTH; before -= JP_LENGTH) {
      const std::size_t jump = before - JP_LENGTH;
      if (walk.role(jump) != ROLE_START || walk.bytes()[jump] != JP_OPCODE) break;
      ++known_;
    }
    return at;
  }

  // Each entry of the row a candidate, up to the first that is no
  // plausible routine.
  void takeRow(FlowWalk& walk) {
    const std::uint32_t first = walk.addressOf(entries_.front());
    for (std::size_t at : entries_) {
      const bool flagged = walk.bytes()[at] != JP_OPCODE;
      if (!walk.tryCandidate(walk.addressOf(at), flagged ? ENTRY_FLAGGED_VECTOR : ENTRY_JUMP_VECTOR, first)) break;
    }
  }

  std::vector<std::size_t> entries_;
  bool flagged_ = false;
  std::size_t known_ = 0;
};
}  // namespace

std::unique_ptr<Recogniser> makeFlaggedVectors() { return std::make_unique<FlaggedVectors>(); }
}  // namespace tracer
