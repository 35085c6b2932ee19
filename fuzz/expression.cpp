// The number parsers of the command line and the expression evaluator of the
// symbol file on arbitrary text. The first two bytes are the current
// address; the symbol table holds a few labels, one of them far outside the
// 64 KB space.
#include <sstream>
#include <string>

#include "common/run_context.h"
#include "front/command_line.h"
#include "front/option_table.h"
#include "fuzz_input.h"
#include "labels/label_table.h"
#include "symbols/expression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  Run run;
  std::ostringstream console;
  run.console = &console;
  run.options.currentAddress = in.word();
  addNamedLabel(run, "START", 0x7000);
  addNamedLabel(run, "TOP", 0xFFFF);
  addNamedLabel(run, "HUGE", 0xFFFFFFFFu);
  const std::string text = in.rest();

  std::uint32_t value = 0;
  parseNumber(text, value);
  int status = 0;
  parseOperand(text, value, status);
  ValueType type = VALUE_DEFINED;
  evaluateExpression(run, text, value, type);
  return 0;
}
