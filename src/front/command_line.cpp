#include "front/command_line.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

#include "common/numbers.h"
#include "front/run.h"
#include "common/banner.h"
#include "front/disassembler.h"
#include "front/option_table.h"
#include "front/output_formats.h"
#include "front/usage.h"
#include "front/several_inputs.h"
#include "common/text_format.h"
#include "symbols/status.h"

void RunOptions::clearOutputFormats() {
  outputFormat = OUTPUT_DISASSEMBLY;
  monoBmp = 0;
}

namespace {
std::string folded(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// How many single-character edits turn one text into the other.
std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The valid spelling nearest to a refused one, by the word after the
// slash or the dashes against both forms of every row: a slash form with
// its long form beside it for a slash, the long form otherwise; the first
// in the table among equals.
std::string nearestOption(const std::string& argument) {
  const auto word = [](const std::string& spelling) { return spelling.substr(spelling.find_first_not_of("/-")); };
  const std::string wanted = word(folded(argument.substr(0, argument.find('='))) + " ");
  const bool slash = argument[0] == '/';
  const OptionRow* best = nullptr;
  std::size_t bestDistance = 0;
  for (const OptionRow& row : optionTable()) {
    const std::size_t distance =
        std::min(editDistance(wanted, word(row.lower) + " "), editDistance(wanted, word(row.longName) + " "));
    if (best == nullptr || distance < bestDistance) {
      best = &row;
      bestDistance = distance;
    }
  }
  if (slash && best->lower[0] == '/') return std::string(best->lower) + " (" + best->longName + ")";
  return best->longName;
}

// Why an argument that no option row took was refused, for the line under
// "Invalid Parameters.".
std::string refusalReason(const std::string& argument) {
  const std::string lower = folded(argument);
  std::uint32_t value = 0;
  int status = 0;
  if (parseOperand(argument, value, status)) {
    return "a number where an option is expected (numbers follow /adr, /bmp, /mono, --from, --to)";
  }
  if (status == STATUS_OPERAND_RANGE_OVER) return "more than 65535";
  if (argument == "--help" || argument == "-h" || argument == "/?" || argument == "--version") {
    return "only as the sole argument";
  }
  const std::string suggestion = "; did you mean " + nearestOption(argument) + "?";
  for (const OptionRow& row : optionTable()) {
    if (lower == row.lower || lower == row.longName) return "options are all lower or all upper case" + suggestion;
  }
  return "no such option (torvdis --help lists them)" + suggestion;
}

void refuse(Run& run, const std::string& detail) {
  say(run, "Invalid Parameters.\n");
  sayDetail(run, detail);
}

// Whether an argument names an input file rather than an option: "-"
// (standard input) and everything that does not look like an option or a
// number. A slash begins an option only when it is one or reads like one
// (no further slash, no dot): /t and /tx are options, /home/prog.bin and
// /prog.bin files.
bool isFileArgument(const std::string& argument) {
  if (argument == STANDARD_INPUT_NAME) return true;
  if (argument.size() > 1 && argument[0] == '-') return false;
  std::uint32_t value = 0;
  int status = 0;
  if (parseOperand(argument, value, status) || status == STATUS_OPERAND_RANGE_OVER) return false;
  if (argument.empty() || argument[0] != '/') return true;
  for (const OptionRow& row : optionTable()) {
    if (argument == row.lower || argument == row.upper) return false;
  }
  return argument.find_first_of("/.", 1) != std::string::npos;
}

// The row an option argument names, and the value written into the same
// argument (--name=value, -oFILE), if any. Null when it names none; then
// `refusal` says why.
const OptionRow* optionRowOf(const std::string& argument, std::optional<std::string>& value, std::string& refusal) {
  const auto& table = optionTable();
  if (argument.rfind("--", 0) == 0) {
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    if (equals != std::string::npos) value = argument.substr(equals + 1);
    std::vector<const OptionRow*> beginning;
    for (const OptionRow& row : table) {
      if (name == row.longName) return &row;
      if (name.size() > 2 && std::string(row.longName).rfind(name, 0) == 0) beginning.push_back(&row);
    }
    if (beginning.size() == 1) return beginning[0];
    if (beginning.size() > 1) {
      refusal = name + ": could be";
      for (const OptionRow* row : beginning) refusal += std::string(" ") + row->longName;
      return nullptr;
    }
  } else if (argument.size() > 2 && argument[0] == '-') {
    // A short option with its value attached: -ofile, -j2.
    for (const OptionRow& row : table) {
      if (argument.compare(0, 2, row.upper) != 0 || *row.operands == '\0') continue;
      value = argument.substr(2);
      return &row;
    }
  } else {
    for (const OptionRow& row : table) {
      if (argument == row.lower || argument == row.upper) return &row;
    }
  }
  refusal = argument + ": " + refusalReason(argument);
  return nullptr;
}

// Applies the option of `argument`, taking its operands from the argument
// itself or from those after it; false (reported) when it is refused.
bool applyOption(Run& run, const std::string& argument, const std::vector<std::string>& arguments,
                 std::size_t& next) {
  RunOptions& o = run.options;
  std::optional<std::string> value;
  std::string refusal;
  const OptionRow* row = optionRowOf(argument, value, refusal);
  if (!row) {
    refuse(run, refusal);
    return false;
  }
  if (value && *row->operands == '\0') {
    refuse(run, argument + ": " + row->longName + " takes no value");
    return false;
  }
  if (row->clearsFormats) o.clearOutputFormats();
  if (!value) {
    row->apply(o, arguments, next);
  } else {
    // The numbers of an option that takes several go comma-separated: --address=0,0.
    std::vector<std::string> operands;
    const bool list = std::string(row->operands).find(' ') != std::string::npos;
    for (std::size_t at = 0;;) {
      const std::size_t comma = list ? value->find(',', at) : std::string::npos;
      operands.push_back(value->substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    std::size_t taken = 0;
    row->apply(o, operands, taken);
    if (o.refusal.empty() && taken != operands.size()) {
      o.refusal = argument + ": " + operands[taken] + " is no operand of " + row->longName;
    }
  }
  if (!o.refusal.empty()) {
    refuse(run, o.refusal);
    return false;
  }
  return true;
}

// With the standard input as FILE there is no name to derive outputs from:
// a text output goes to the standard output unless --output names it, and
// the other outputs need --output.
bool standardInputAllowed(Run& run) {
  RunOptions& o = run.options;
  if (o.sourceName != STANDARD_INPUT_NAME) {
    if (o.inputNameChoice.empty()) return true;
    refuse(run, "--input-name " + o.inputNameChoice + ": only with - (the standard input) as FILE");
    return false;
  }
  o.fromStandardInput = true;
  if (!o.inputNameChoice.empty()) o.sourceName = o.inputNameChoice;
  const OutputFormatRow& output = outputFormatRow(o.outputFormat);
  if (!o.outputDirectory.empty()) {
    refuse(run, "-: the output of the standard input needs a file name, not the directory " + o.outputDirectory);
    return false;
  }
  if (o.outputChoice.empty()) {
    if (output.medium != OutputMedium::TEXT) {
      refuse(run, format("-: %s of the standard input needs --output FILE", output.options[0]));
      return false;
    }
    o.outputChoice = STANDARD_OUTPUT_NAME;
  }
  if (o.outputChoice == STANDARD_OUTPUT_NAME && o.inputNameChoice.empty() && output.readsSymbolFile && (o.writeSymbols || o.writeHtml)) {
    refuse(run, format("-: %s of the standard input needs --output FILE or --input-name NAME to be named after",
                       o.writeSymbols ? "/sym" : "/html"));
    return false;
  }
  return true;
}

// --from and --to choose part of a listing or a source, not of a conversion.
bool rangeAllowed(Run& run) {
  const RunOptions& o = run.options;
  if (!o.rangeFrom && !o.rangeTo) return true;
  if (o.outputFormat != OUTPUT_DISASSEMBLY) {
    refuse(run, format("--from/--to: only for a listing or a source, not for %s",
                       outputFormatRow(o.outputFormat).options[0]));
    return false;
  }
  if (o.rangeFrom && o.rangeTo && *o.rangeFrom > *o.rangeTo) {
    refuse(run, format("--from %04XH --to %04XH: the range ends before it starts", *o.rangeFrom, *o.rangeTo));
    return false;
  }
  return true;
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

}  // namespace

bool parseArguments(Run& run, const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    say(run, "Invalid Source File Name.\n");
    return false;
  }
  RunOptions& o = run.options;
  o = RunOptions{};
  // GNU order: options and FILEs in any order; after "--" only FILEs.
  bool optionsEnded = false;
  std::size_t next = 0;
  while (next < arguments.size()) {
    const std::string argument = arguments[next++];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (optionsEnded || isFileArgument(argument)) {
      o.inputNames.push_back(argument);
    } else if (!applyOption(run, argument, arguments, next)) {
      return false;
    }
  }
  if (o.inputNames.empty()) {
    say(run, "Invalid Source File Name.\n");
    sayDetail(run, "no FILE among the arguments");
    return false;
  }
  o.sourceName = o.inputNames[0];
  // The emulated run only adds to the trace's findings.
  if (o.emulate && !o.traceFlow) {
    refuse(run, "/em: the emulated run needs /t");
    return false;
  }
  if (o.layersChosen && !o.traceFlow) {
    refuse(run, "--trace-layers: the layers are those of /t, which must be given too");
    return false;
  }
  // Bytes on a terminal or in a pipe of text tools would be noise.
  const OutputFormatRow& output = outputFormatRow(o.outputFormat);
  if (o.outputChoice == STANDARD_OUTPUT_NAME && output.medium != OutputMedium::TEXT) {
    refuse(run, format("--output -: standard output takes text only; %s writes %s", output.options[0],
                       output.medium == OutputMedium::SEVERAL_FILES ? "several files" : "bytes"));
    return false;
  }
  if (!severalInputsAllowed(run) || !standardInputAllowed(run) || !rangeAllowed(run)) return false;
  // A listing read in a pipe goes to text tools, which take only UTF-8.
  o.utf8Listing = o.listingCharacters == CHARACTERS_UTF8 ||
                  (o.listingCharacters == CHARACTERS_DEFAULT && o.outputChoice == STANDARD_OUTPUT_NAME);
  noteDecimalAddresses(run);
  return true;
}

int runProgram(Run& run, const std::vector<std::string>& arguments) {
  // Asked alone, these are questions about the program, not file names.
  if (arguments.size() == 1 && isHelpRequest(arguments[0])) {
    sayText(run, usageText());
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    say(run, "%s%s\n", PRODUCT_TEXT, VERSION_TEXT);
    return 0;
  }
  // The banner goes where the console goes, which the arguments tell: the
  // messages of the command line wait until that is known.
  std::ostringstream early;
  std::ostream& console = run.console.stream();
  run.console = Console(early);
  const bool parsed = parseArguments(run, arguments);
  run.console = run.options.outputChoice == STANDARD_OUTPUT_NAME ? Console(std::cerr) : Console(console);
  say(run, "%s%s\n", PRODUCT_TEXT, VERSION_TEXT);
  sayText(run, early.str());
  if (!parsed) {
    if (arguments.empty()) {
      std::string text = "\n";
      text += usageText();
      sayText(run, text);
    }
    return 1;
  }
  if (run.options.inputNames.size() > 1) return runSeveralInputs(run);
  return disassemble(run);
}
