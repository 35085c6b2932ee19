#include <iterator>

#include "trace/recogniser.h"

namespace tracer {
std::unique_ptr<Recogniser> makeProcessorVectors();
std::unique_ptr<Recogniser> makeJumpVectors();
std::unique_ptr<Recogniser> makeFlaggedVectors();
std::unique_ptr<Recogniser> makeRestartGaps();
std::unique_ptr<Recogniser> makeInterruptVector();
std::unique_ptr<Recogniser> makePatchedRows();
std::unique_ptr<Recogniser> makeStoredAddress();
std::unique_ptr<Recogniser> makeLoadedAddress();
std::unique_ptr<Recogniser> makeBytePair();
std::unique_ptr<Recogniser> makeAddressConstant();
std::unique_ptr<Recogniser> makeDataWords();
std::unique_ptr<Recogniser> makeRecordWords();
std::unique_ptr<Recogniser> makeNameTables();
std::unique_ptr<Recogniser> makeEpilogues();
std::unique_ptr<Recogniser> makeSandwichedCode();
std::unique_ptr<Recogniser> makeInlineEntries();
std::unique_ptr<Recogniser> makeUnreachedCode();
std::unique_ptr<Recogniser> makeLeadIns();
std::unique_ptr<Recogniser> makeInlineRoutines();
std::unique_ptr<Recogniser> makeOperandUses();

namespace {
// The order matters where two rules could take the same bytes: the rule
// with the stronger evidence comes first.
constexpr RecogniserRow RECOGNISERS[] = {
    {"processor vectors", Stage::SEED, false, makeProcessorVectors},
    {"jump vectors", Stage::SEED, false, makeJumpVectors},
    {"flagged vectors", Stage::SEED, false, makeFlaggedVectors},
    {"restart gaps", Stage::SEED, false, makeRestartGaps},
    {"interrupt vector", Stage::INSTRUCTION, false, makeInterruptVector},
    {"patched rows", Stage::INSTRUCTION, false, makePatchedRows},
    {"stored address", Stage::INSTRUCTION, false, makeStoredAddress},
    {"loaded address", Stage::INSTRUCTION, false, makeLoadedAddress},
    {"byte pair", Stage::CONSTANT, true, makeBytePair},
    {"address constant", Stage::CONSTANT, true, makeAddressConstant},
    {"data words", Stage::SWEEP, true, makeDataWords},
    {"record words", Stage::SWEEP, true, makeRecordWords},
    {"name tables", Stage::SWEEP, false, makeNameTables},
    {"epilogues", Stage::FINISH, false, makeEpilogues},
    {"sandwiched code", Stage::FINISH, false, makeSandwichedCode},
    {"inline entries", Stage::FINISH, false, makeInlineEntries},
    {"unreached code", Stage::FINISH, false, makeUnreachedCode},
    {"lead-ins", Stage::FINISH, false, makeLeadIns},
    {"inline routines", Stage::FINISH, false, makeInlineRoutines},
    {"operand uses", Stage::FINISH, false, makeOperandUses},
};
}  // namespace

std::span<const RecogniserRow> recognisers() { return RECOGNISERS; }

// The code model judges what no other rule reached, and the lead-ins are
// taken on its score; the rows that only report what the trace found (for
// the symbol file and the operands) look whatever the layers; every other
// row is an idiom.
std::uint8_t layerOf(const RecogniserRow& row) {
  if (row.make == makeUnreachedCode || row.make == makeLeadIns) return LAYER_MODEL;
  if (row.make == makeInlineRoutines || row.make == makeOperandUses) return ALL_TRACE_LAYERS;
  return LAYER_IDIOMS;
}
}  // namespace tracer
