// The command-line parser on arbitrary arguments (the input cut at NUL
// bytes), and the input format and output name it leads to.
#include <sstream>
#include <string>
#include <vector>

#include "front/command_line.h"
#include "front/run.h"
#include "front/run_sequence.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = FuzzInput(data, size).rest();
  std::vector<std::string> arguments;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t cut = text.find('\0', from);
    if (cut == std::string::npos) cut = text.size();
    arguments.push_back(text.substr(from, cut - from));
    from = cut + 1;
  }
  Run run;
  std::ostringstream console;
  run.console = Console(console);
  if (parseArguments(run, arguments)) {
    inputFormatOf(run.options.sourceName);
    outputNameFor(run.options.outputFormat, run.options.sourceMode, run.options.sourceName);
  }
  return 0;
}
