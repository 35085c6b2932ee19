#pragma once
// The code model: how likely a run of bytes that no flow reaches is code as
// compilers and people write it rather than data (text, tables, bitmaps,
// fill, noise), and whether it may be code at all.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "trace/evidence.h"

namespace tracer {
// Mean score per instruction (see Piece::score) from which a piece is code on
// the model's word alone, and from which a piece that nothing shows to be
// data is kept as code, as a listing would read it. Both chosen on the tuning
// programs of the outside corpus, never on its validation programs.
constexpr int CODE_MODEL_THRESHOLD = 40;
constexpr int LISTED_CODE_THRESHOLD = 20;

// Which rule keeps a piece from being code.
enum Refusal : std::uint8_t {
  REFUSAL_NONE,
  REFUSAL_DECODE,        // an instruction without a row, or one running over the run's end
  REFUSAL_UNDOCUMENTED,  // an undocumented form
  REFUSAL_END,           // ends neither in a jump or return nor in front of known code
  REFUSAL_MIDDLE,        // a jump or call into the middle of an instruction
  REFUSAL_FILL,          // fill: one byte over and over, or NOP or RST 38H twice in a row
  REFUSAL_HEAD,          // noise in front of the code a piece behind a refused one runs into
};
// How far below nothing (in the units of Piece::sum) the running score of a
// piece that starts behind a refused one must fall before its instructions
// up to there are cut off as noise standing in front of the code they run
// into (a const table in front of a routine nothing calls). Chosen on the
// tuning programs of the outside corpus and on compiled fixtures of const
// tables in front of routines.
constexpr long HEAD_MARGIN = 256;
// The instructions the rest must hold: a short rest is too easily noise
// that only scores well for having lost its worst part.
constexpr std::uint32_t HEAD_REST = 16;

// A run of a decoding in a row that ends behind a jump or return (or where
// the unreached bytes end): what may become code as one.
struct Piece {
  std::size_t first = 0;
  std::size_t end = 0;
  Refusal refusal = REFUSAL_NONE;
  std::uint32_t instructions = 0;
  // Mean over the instructions of how much likelier each is in code than in
  // data behind the one before it (natural log times LLR_SCALE).
  int score = 0;
  long sum = 0;  // the same, summed
  long uncut = 0;  // the sum with the head kept, when the piece in front is its head (REFUSAL_HEAD)
};

// The class of the instruction the bytes start with (CLASS_REFUSED for an
// undocumented form or one without a row).
std::uint8_t instructionClass(std::uint8_t b0, std::uint8_t b1, std::uint8_t b3);

// What a judgement works in, kept from run to run so that judging the many
// short runs of a big image allocates nothing.
struct CodeModelScratch {
  std::vector<Piece> pieces;
  std::vector<std::uint8_t> starts;  // where the decoding in a row places an instruction
};

// Cuts the unreached bytes [first, end), decoded in a row from the first as
// a listing would, into pieces, each ended by a jump or return, and judges
// each: the hard rules, then the score. Where an instruction breaks a rule,
// its piece is refused there and the next starts at the byte behind it.
// Linear in the run's length. The pieces are kept in the scratch.
const std::vector<Piece>& judgeRegion(const Evidence& evidence, std::size_t first, std::size_t end,
                                      CodeModelScratch& scratch);
}  // namespace tracer
