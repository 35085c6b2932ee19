// The number parsers of the command line and the expression evaluator of the
// symbol file on arbitrary text. The first two bytes are not read, bit 0 of
// the third one says whether an undefined label is an error; the label table
// holds a few labels, one of them far outside the 64 KB space.
#include <sstream>
#include <string>

#include "common/numbers.h"
#include "front/option_table.h"
#include "fuzz_input.h"
#include "labels/label_table.h"
#include "symbols/expression.h"

namespace {
// Evaluation only reads the label table, so one table serves every input; a
// fresh one each time would spend most of the time building it.
struct Evaluation {
  LabelTable labels;
  Evaluation() {
    addNamedLabel(labels, "START", 0x7000);
    addNamedLabel(labels, "TOP", 0xFFFF);
    addNamedLabel(labels, "HUGE", 0xFFFFFFFFu);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Evaluation evaluation;
  FuzzInput in(data, size);
  in.word();  // unused; the corpus inputs keep their layout
  const bool undefinedFails = in.byte() & 1;
  const std::string text = in.rest();

  std::uint32_t value = 0;
  parseNumber(text, value);
  int status = 0;
  parseOperand(text, value, status);
  ValueType type = VALUE_DEFINED;
  evaluateExpression(evaluation.labels, text, value, type, undefinedFails);
  return 0;
}
