// The number parsers of the command line and the expression evaluator of the
// symbol file on arbitrary text. The first two bytes are the current
// address, bit 0 of the third one says whether this is the final pass (where
// an undefined label is an error); the symbol table holds a few labels, one of them far outside the
// 64 KB space.
#include <sstream>
#include <string>

#include "common/numbers.h"
#include "front/run.h"
#include "front/option_table.h"
#include "fuzz_input.h"
#include "labels/label_table.h"
#include "symbols/expression.h"

namespace {
// Evaluation only reads the symbol table, so one run serves every input; a
// fresh one each time would spend most of the time building the table.
struct Evaluation {
  Run run;
  std::ostringstream console;
  Evaluation() {
    run.console = Console(console);
    addNamedLabel(run, "START", 0x7000);
    addNamedLabel(run, "TOP", 0xFFFF);
    addNamedLabel(run, "HUGE", 0xFFFFFFFFu);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Evaluation evaluation;
  Run& run = evaluation.run;
  evaluation.console.str("");
  FuzzInput in(data, size);
  run.pass.currentAddress = in.word();
  run.pass.finalPass = in.byte() & 1;
  const std::string text = in.rest();

  std::uint32_t value = 0;
  parseNumber(text, value);
  int status = 0;
  parseOperand(text, value, status);
  ValueType type = VALUE_DEFINED;
  evaluateExpression(run, text, value, type);
  return 0;
}
