#include "front/command_line.h"

#include <algorithm>
#include <cctype>

#include "common/numbers.h"
#include "front/run.h"
#include "common/banner.h"
#include "front/disassembler.h"
#include "front/option_table.h"
#include "front/output_formats.h"
#include "front/usage.h"
#include "common/text_format.h"
#include "symbols/status.h"

void RunOptions::clearOutputFormats() {
  outputFormat = OUTPUT_DISASSEMBLY;
  monoBmp = 0;
}

namespace {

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

// Addresses are mostly written in hexadecimal; a bare number as long as an
// address that would be one as hexadecimal too reads as decimal, which is
// seldom what was meant.
constexpr std::size_t DECIMAL_NOTE_DIGITS = 4;

void noteDecimalAddresses(Run& run) {
  const RunOptions& o = run.options;
  for (std::size_t i = 0; i < o.addressTexts.size(); ++i) {
    const std::string& text = o.addressTexts[i];
    if (text.size() < DECIMAL_NOTE_DIGITS) continue;
    if (text.find_first_not_of("0123456789") != std::string::npos) continue;
    // Digits that name no address as hexadecimal (28672) were meant as decimal.
    const std::size_t significant = text.size() - std::min(text.find_first_not_of('0'), text.size());
    if (significant > 4) continue;
    // 0000 to 0009 are the same number either way.
    unsigned long asHexadecimal = 0;
    for (std::size_t k = text.size() - significant; k < text.size(); ++k) {
      asHexadecimal = asHexadecimal * 16 + static_cast<unsigned long>(text[k] - '0');
    }
    if (asHexadecimal == o.addresses[i]) continue;
    const char* fmt = o.addresses[i] < 0xA000 ? "%s is decimal (%04XH); write %sH for hexadecimal"
                                              : "%s is decimal (%05XH); write %sH for hexadecimal";
    sayDetail(run, format(fmt, text.c_str(), o.addresses[i], text.c_str()));
  }
}

// --output - as the arguments hold it; known before they are parsed, since
// the banner already goes where the console goes.
bool wantsStandardOutput(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
    if ((arguments[i] == "--output" || arguments[i] == "-o") && arguments[i + 1] == STANDARD_OUTPUT_NAME) return true;
  }
  return false;
}
}  // namespace

bool parseArguments(Run& run, const std::vector<std::string>& arguments) {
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
    if (!o.refusal.empty()) {
      refuse(run, o.refusal);
      return false;
    }
  }
  // The emulated run only adds to the trace's findings.
  if (o.emulate && !o.traceFlow) {
    refuse(run, "/em: the emulated run needs /t");
    return false;
  }
  // Bytes on a terminal or in a pipe of text tools would be noise.
  const OutputFormatRow& output = outputFormatRow(o.outputFormat);
  if (o.outputChoice == STANDARD_OUTPUT_NAME && output.medium != OutputMedium::TEXT) {
    refuse(run, format("--output -: standard output takes text only; %s writes %s", output.options[0],
                       output.medium == OutputMedium::SEVERAL_FILES ? "several files" : "bytes"));
    return false;
  }
  noteDecimalAddresses(run);
  return true;
}

int runProgram(Run& run, const std::vector<std::string>& arguments) {
  // Asked alone, these are questions about the program, not file names.
  if (arguments.size() == 1 && isHelpRequest(arguments[0])) {
    sayText(run, usageText());
    return 0;
  }
  if (wantsStandardOutput(arguments)) run.console = Console(std::cerr);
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
