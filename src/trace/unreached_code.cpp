// Code that no flow reaches (dead routines, debug printers, routines copied
// elsewhere before they run), told from data by the code model: each run of
// unreached bytes, decoded in a row from its first byte, becomes code when
// it keeps every rule of a routine and reads far likelier as code than as
// data; or, more leniently, when a listing would read it as code and
// nothing shows it is data, so that the trace never loses to a listing.
#include <memory>

#include "trace/code_model.h"
#include "trace/recogniser.h"

namespace tracer {
namespace {
constexpr std::uint32_t MINIMUM_INSTRUCTIONS = 2;

class UnreachedCode : public Recogniser {
 public:
  void run(FlowWalk& walk) override {
    std::size_t at = 0;
    while (at < walk.size()) {
      if (walk.role(at) == ROLE_START) {
        at += walk.stepAt(at).length;  // over a whole instruction at once
        continue;
      }
      if (walk.role(at) != ROLE_DATA || walk.blocked(at)) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end < walk.size() && walk.role(end) == ROLE_DATA && !walk.blocked(end)) ++end;
      // A single byte holds no two instructions: most runs between the code
      // found in noise are that short.
      if (end - at >= MINIMUM_INSTRUCTIONS) judge(walk, at, end);
      at = end;
    }
  }

 private:
  void judge(FlowWalk& walk, std::size_t first, std::size_t end) {
    for (const Piece& piece : judgeRegion(walk, first, end, scratch_)) {
      // One instruction alone (a stray RET between tables) is too little to go on.
      if (piece.refusal != REFUSAL_NONE || piece.instructions < MINIMUM_INSTRUCTIONS) continue;
      // What a routine that never returns to its caller reads behind the call.
      if (piece.first == first && walk.behindAbandonedCall(first)) continue;
      if (holdsArrayBase(walk, piece.first, piece.end)) continue;
      EntryKind kind = ENTRY_CODE_MODEL;
      if (piece.score < CODE_MODEL_THRESHOLD) {
        if (piece.score < LISTED_CODE_THRESHOLD || readsAsData(walk, piece.first, piece.end)) continue;
        kind = ENTRY_LISTED_CODE;
      }
      const std::size_t last = codeEnd(walk, piece.first, piece.end);
      for (std::size_t pos = piece.first; pos < last;) {
        const Step& in = walk.stepAt(pos);
        walk.claim(pos, in);
        pos += in.length;
      }
      walk.noteEntry(FoundEntry{walk.addressOf(piece.first), kind, walk.addressOf(last - 1)});
    }
  }

  CodeModelScratch scratch_;

  // Traced code indexes or reads through a pointer to a byte of the run:
  // the run holds an array, whatever its bytes decode into.
  static bool holdsArrayBase(const FlowWalk& walk, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
      if (walk.marked(i, MARK_DATA_BASE)) return true;
    }
    return false;
  }

  // Where the code of a piece ends: behind a call of a routine that reads
  // data behind its calls (declared so, or seen to) or never returns there,
  // the bytes that follow are that data, however they decode.
  static std::size_t codeEnd(FlowWalk& walk, std::size_t first, std::size_t end) {
    for (std::size_t pos = first; pos < end;) {
      const Step& in = walk.stepAt(pos);
      pos += in.length;
      if ((in.kind == FLOW_CALL || in.kind == FLOW_RESTART) && walk.holds(in.target) && pos < end) {
        const std::size_t target = in.target - walk.start();
        if (walk.abandonsCaller(target) || walk.inlineLength(target, pos) != 0) return pos;
      }
    }
    return end;
  }

  // What shows a run is data: text at its start, or traced code reading it.
  static bool readsAsData(const FlowWalk& walk, std::size_t first, std::size_t end) {
    if (walk.isTextAt(first)) return true;
    for (std::size_t i = first; i < end; ++i) {
      if (walk.marked(i, MARK_READ)) return true;
    }
    return false;
  }
};
}  // namespace

std::unique_ptr<Recogniser> makeUnreachedCode() { return std::make_unique<UnreachedCode>(); }
}  // namespace tracer
