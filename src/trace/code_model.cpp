// The scorer of the code model: a decoding in a row, checked against the
// rules no routine breaks, then weighed by the learnt class bigrams.
#include "trace/code_model.h"

#include <algorithm>

#include "trace/code_model_table.h"
#include "trace/opcodes.h"

namespace tracer {
std::uint8_t instructionClass(std::uint8_t b0, std::uint8_t b1, std::uint8_t b3) {
  if (b0 == CB_PREFIX) return CB_CLASS[b1];
  if (b0 == ED_PREFIX) return ED_CLASS[b1];
  if (b0 == INDEX_PREFIXES[0] || b0 == INDEX_PREFIXES[1]) {
    if (b1 != CB_PREFIX) return INDEXED_CLASS[b1];
    // DD CB d op: documented only on (IX+d) itself, and never SLL.
    return (b3 & 7) == 6 && CB_CLASS[b3] != CLASS_REFUSED ? INDEXED_CLASS[CB_PREFIX] : CLASS_REFUSED;
  }
  return MAIN_CLASS[b0];
}

namespace {
bool isFill(std::uint8_t byte) { return byte == NOP_OPCODE || byte == RST38_OPCODE; }

struct Scan {
  const Evidence& evidence;
  std::size_t first;
  std::size_t end;
  std::vector<std::uint8_t>& starts;
  std::vector<Piece>& pieces;
};

// Pass one: the decoding, its forms, the pieces and the sums of their pair
// scores.
void decodePieces(Scan& scan) {
  const std::vector<std::uint8_t>& bytes = scan.evidence.bytes();
  Piece piece{scan.first, scan.first};
  std::size_t previous = CLASS_START;
  std::size_t pos = scan.first;
  // In a piece behind a refused one (noise that decoding fell in step with
  // somewhere): the lowest running sum so far, and in front of which
  // instruction, its class, the class before and the count up to it.
  long lowest = 0;
  std::size_t lowestAt = scan.first;
  std::uint8_t lowestClass = 0;
  std::size_t lowestPrevious = CLASS_START;
  std::uint32_t lowestCount = 0;
  auto close = [&](std::size_t end, Refusal refusal) {
    if (refusal == REFUSAL_NONE && lowest <= -HEAD_MARGIN && piece.instructions - lowestCount >= HEAD_REST) {
      // The head goes as noise; the rest is scored as a piece of its own.
      scan.pieces.push_back(Piece{piece.first, lowestAt, REFUSAL_HEAD, lowestCount});
      piece.uncut = piece.sum;
      piece.first = lowestAt;
      piece.instructions -= lowestCount;
      piece.sum += -lowest - CLASS_LLR[lowestPrevious * CLASS_COUNT + lowestClass] +
                   CLASS_LLR[CLASS_START * CLASS_COUNT + lowestClass];
    }
    lowest = 0;
    piece.end = end;
    piece.refusal = refusal;
    // Refused pieces in a row are kept as one: noise gives many.
    if (refusal != REFUSAL_NONE && !scan.pieces.empty() && scan.pieces.back().refusal == refusal &&
        scan.pieces.back().end == piece.first) {
      scan.pieces.back().end = end;
    } else {
      scan.pieces.push_back(piece);
    }
    piece = Piece{end, end};
    previous = CLASS_START;
  };
  while (pos < scan.end) {
    const Step& in = scan.evidence.decodeAt(pos);
    const std::uint8_t* at = &bytes[pos];
    const std::uint8_t cls = pos + 3 < bytes.size() ? instructionClass(at[0], at[1], at[3])
                                                    : instructionClass(at[0], scan.evidence.windowAt(pos)[1],
                                                                       scan.evidence.windowAt(pos)[3]);
    Refusal refusal = REFUSAL_NONE;
    if (!in.placeable() || pos + in.length > scan.end) {
      refusal = REFUSAL_DECODE;
    } else if (cls == CLASS_REFUSED) {
      refusal = REFUSAL_UNDOCUMENTED;
    } else if (isFill(at[0]) && pos > piece.first && bytes[pos - 1] == at[0] && previous == cls) {
      refusal = REFUSAL_FILL;
    }
    if (refusal != REFUSAL_NONE) {
      close(pos + 1, refusal);
      ++pos;
      continue;
    }
    scan.starts[pos - scan.first] = 1;
    const bool behindRefusal = !scan.pieces.empty() && scan.pieces.back().refusal != REFUSAL_NONE &&
                               scan.pieces.back().end == piece.first;
    if (behindRefusal && piece.sum < lowest) {  // the sum in front of this instruction
      lowest = piece.sum;
      lowestAt = pos;
      lowestClass = cls;
      lowestPrevious = previous;
      lowestCount = piece.instructions;
    }
    piece.sum += CLASS_LLR[previous * CLASS_COUNT + cls];
    previous = cls;
    ++piece.instructions;
    pos += in.length;
    if (!in.fallsThrough()) close(pos, REFUSAL_NONE);
  }
  if (piece.instructions == 0) return;
  // The last piece runs into the bytes behind the run: only known code
  // there lets it.
  const bool intoCode = scan.end < scan.evidence.size() && scan.evidence.role(scan.end) == ROLE_START;
  close(scan.end, intoCode ? REFUSAL_NONE : REFUSAL_END);
}

// A head that a jump or call of the run lands in is no noise: it goes back
// to the piece it was cut from.
void healHeads(Scan& scan) {
  std::vector<Piece>& pieces = scan.pieces;
  if (std::none_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.refusal == REFUSAL_HEAD; })) return;
  constexpr std::uint8_t LANDED = 2;  // beside the start mark, on starts only
  // Only what may be code counts: noise jumps into noise.
  for (const Piece& piece : pieces) {
    if (piece.refusal != REFUSAL_NONE) continue;
    for (std::size_t pos = piece.first; pos < piece.end;) {
      const Step& in = scan.evidence.stepAt(pos);
      pos += in.length;
      if (!in.hasTarget() || in.kind == FLOW_RESTART || !scan.evidence.holds(in.target)) continue;
      const std::size_t target = in.target - scan.evidence.start();
      if (target >= scan.first && target < scan.end && (scan.starts[target - scan.first] & 1) != 0) {
        scan.starts[target - scan.first] |= LANDED;
      }
    }
  }
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    Piece& head = pieces[i];
    if (head.refusal != REFUSAL_HEAD) continue;
    bool landed = false;
    for (std::size_t pos = head.first; pos < head.end && !landed; ++pos) {
      landed = (scan.starts[pos - scan.first] & LANDED) != 0;
    }
    if (!landed) continue;
    Piece& rest = pieces[i + 1];
    rest.first = head.first;
    rest.sum = rest.uncut;
    rest.instructions += head.instructions;
    head.end = head.first;  // emptied, and dropped below
  }
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                              [](const Piece& p) { return p.refusal == REFUSAL_HEAD && p.end == p.first; }),
               pieces.end());
}

// Pass two: every jump or call of a piece lands on an instruction start, of
// the decoding or of known code, or outside the image.
Refusal landing(const Scan& scan, const Piece& piece) {
  for (std::size_t pos = piece.first; pos < piece.end;) {
    const Step& in = scan.evidence.stepAt(pos);
    if (in.hasTarget() && in.kind != FLOW_RESTART && scan.evidence.holds(in.target)) {
      const std::size_t target = in.target - scan.evidence.start();
      const bool lands = target >= scan.first && target < scan.end ? scan.starts[target - scan.first] != 0
                                                                   : scan.evidence.role(target) != ROLE_INSIDE;
      if (!lands) return REFUSAL_MIDDLE;
    }
    pos += in.length;
  }
  return REFUSAL_NONE;
}
}  // namespace

const std::vector<Piece>& judgeRegion(const Evidence& evidence, std::size_t first, std::size_t end,
                                      CodeModelScratch& scratch) {
  scratch.pieces.clear();
  scratch.starts.assign(end - first, 0);
  Scan scan{evidence, first, end, scratch.starts, scratch.pieces};
  const std::vector<std::uint8_t>& bytes = evidence.bytes();
  bool varied = false;
  for (std::size_t i = first + 1; i < end && !varied; ++i) varied = bytes[i] != bytes[first];
  if (!varied) {
    scan.pieces.push_back(Piece{first, end, REFUSAL_FILL});
    return scan.pieces;
  }
  decodePieces(scan);
  healHeads(scan);
  for (Piece& piece : scan.pieces) {
    if (piece.instructions != 0) piece.score = static_cast<int>(piece.sum / static_cast<long>(piece.instructions));
    if (piece.refusal == REFUSAL_NONE) piece.refusal = landing(scan, piece);
  }
  return scan.pieces;
}
}  // namespace tracer
