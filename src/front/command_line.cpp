#include "front/command_line.h"

#include <cctype>

#include "common/numbers.h"
#include "front/run.h"
#include "front/banner.h"
#include "front/disassembler.h"
#include "front/option_table.h"
#include "front/usage.h"
#include "common/text_format.h"
#include "symbols/status.h"

void RunOptions::clearOutputFormats() {
  outputFormat = OUTPUT_DISASSEMBLY;
  monoBmp = 0;
}

namespace {
constexpr std::size_t MAX_ARGUMENTS = 8;

// Why an argument that no option row took was refused, for the line under
// "Invalid Parameters.".
std::string refusalReason(const std::string& argument) {
  std::string folded = argument;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const OptionRow& row : optionTable()) {
    if (folded == row.lower) return "options are all lower or all upper case";
  }
  std::uint32_t value = 0;
  int status = 0;
  if (parseOperand(argument, value, status)) return "a number where an option is expected";
  if (status == STATUS_OPERAND_RANGE_OVER) return "more than 65535";
  return "no such option (torvdis --help lists them)";
}

void refuse(Run& run, const std::string& detail) {
  say(run, "Invalid Parameters.\n");
  sayDetail(run, detail);
}

bool isHelpRequest(const std::string& argument) {
  return argument == "--help" || argument == "-h" || argument == "/?";
}
}  // namespace

bool parseArguments(Run& run, const std::vector<std::string>& arguments) {
  if (arguments.size() > MAX_ARGUMENTS) {
    refuse(run, format("%zu arguments: at most %zu", arguments.size(), MAX_ARGUMENTS));
    return false;
  }
  if (arguments.empty()) {
    say(run, "Invalid Source File Name.\n");
    return false;
  }
  RunOptions& o = run.options;
  o = RunOptions{};
  o.sourceName = arguments[0];
  std::size_t next = 1;
  while (next < arguments.size()) {
    const std::string& argument = arguments[next++];
    const OptionRow* row = nullptr;
    for (const OptionRow& candidate : optionTable()) {
      if (argument == candidate.lower || argument == candidate.upper) {
        row = &candidate;
        break;
      }
    }
    if (!row) {
      refuse(run, argument + ": " + refusalReason(argument));
      return false;
    }
    if (row->clearsFormats) o.clearOutputFormats();
    row->apply(o, arguments, next);
  }
  return true;
}

int runProgram(Run& run, const std::vector<std::string>& arguments) {
  // Asked alone, these are questions about the program, not file names.
  if (arguments.size() == 1 && isHelpRequest(arguments[0])) {
    sayText(run, usageText());
    return 0;
  }
  say(run, "%s%s\n", PRODUCT_TEXT, VERSION_TEXT);
  if (arguments.size() == 1 && arguments[0] == "--version") return 0;
  if (!parseArguments(run, arguments)) {
    if (arguments.empty()) {
      std::string text = "\n";
      text += usageText();
      sayText(run, text);
    }
    return 1;
  }
  return disassemble(run);
}
