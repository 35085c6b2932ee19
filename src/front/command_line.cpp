#include "front/command_line.h"

#include <cctype>

#include "common/run_context.h"
#include "front/banner.h"
#include "front/disassembler.h"
#include "front/option_table.h"
#include "front/usage.h"
#include "common/text_format.h"
#include "image/hex_fields.h"
#include "symbols/status.h"

void RunOptions::clearOutputFormats() {
  toBin = toBmp = monoBmp = toDb = toPbf = toBasic = toPjHex = toIntelHex = toCmt = splitCmt = 0;
}

namespace {
constexpr std::size_t MAX_ARGUMENTS = 8;
constexpr std::size_t MAX_NUMBER_TEXT = 32;
constexpr std::uint32_t VALUE_LIMIT = 0x10000;

// Digits of one base; 6 on a stray character or no digit, 13 at 65536 or more.
int parseDigits(const std::string& digits, int base, bool allowEmpty, std::uint32_t& value) {
  if (digits.empty() && !allowEmpty) return STATUS_ILLEGAL_OPERAND;
  std::uint32_t result = 0;
  bool overflow = false;
  for (char c : digits) {
    const int digit = hexDigitValue(c);
    if (digit < 0 || digit >= base) return STATUS_ILLEGAL_OPERAND;
    if (!overflow) {
      result = result * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
      if (result >= VALUE_LIMIT) overflow = true;
    }
  }
  if (overflow) return STATUS_OPERAND_RANGE_OVER;
  value = result;
  return STATUS_OK;
}

std::uint32_t signedByte(char c) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
}
}  // namespace

int parseNumber(const std::string& token, std::uint32_t& value) {
  const std::size_t n = token.size();
  if (n == 0 || n > MAX_NUMBER_TEXT) return STATUS_OPERAND_TOO_LONG;
  if (n >= 2 && token.front() == '"' && token.back() == '"') {
    if (n == 3) {
      value = signedByte(token[1]);
      return STATUS_OK;
    }
    if (n == 4) {
      value = signedByte(token[1]) * 256u + signedByte(token[2]);
      return STATUS_OK;
    }
    return STATUS_ILLEGAL_OPERAND;
  }
  if (n >= 2 && token[0] == '&' && (token[1] == 'B' || token[1] == 'b')) {
    return parseDigits(token.substr(2), 2, true, value);
  }
  if (token[0] == '$' || token[0] == '&' || (n >= 2 && token[0] == '0' && token[1] == 'x')) {
    std::size_t from = 1;
    if (n >= 2 && (token[1] == 'x' || token[1] == 'h' || token[1] == 'H')) from = 2;
    return parseDigits(token.substr(from), 16, false, value);
  }
  if (token.back() == 'H' || token.back() == 'h') {
    return parseDigits(token.substr(0, n - 1), 16, false, value);
  }
  return parseDigits(token, 10, false, value);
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
    if (arguments.empty()) sayText(run, "\n" + usageText());
    return 1;
  }
  return disassemble(run);
}
