#include "front/command_line.h"

#include <functional>

#include "common/run_context.h"
#include "front/banner.h"
#include "front/disassembler.h"
#include "image/hex_fields.h"
#include "symbols/status.h"

void RunOptions::clearOutputFormats() {
  toBin = toBmp = monoBmp = toDb = toPbf = toBasic = toPjHex = toIntelHex = toCmt = splitCmt = 0;
}

namespace {
constexpr std::size_t MAX_ARGUMENTS = 8;
constexpr std::size_t MAX_NUMBER_TEXT = 32;
constexpr std::size_t MAX_ADDRESSES = 6;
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
// An operand as the command line offers it: a leading 0x becomes "$0".
bool parseOperand(const std::string& argument, std::uint32_t& value) {
  std::string work = argument.substr(0, 255);
  if (work.size() >= 2 && work[0] == '0' && (work[1] == 'x' || work[1] == 'X')) {
    work[0] = '$';
    work[1] = '0';
  }
  std::uint32_t parsed = 0;
  if (parseNumber(work, parsed) != STATUS_OK) return false;
  // A quoted character can exceed the 64 KB space; no address can.
  if (parsed >= VALUE_LIMIT) return false;
  value = parsed;
  return true;
}

struct OptionRow {
  const char* lower;
  const char* upper;
  bool clearsFormats;
  // Applies the option; may consume following arguments through `next`.
  std::function<void(RunOptions&, const std::vector<std::string>&, std::size_t&)> apply;
};

void takeBmpAddress(RunOptions& o, const std::vector<std::string>& args, std::size_t& next) {
  o.toBmp = 1;
  if (next >= args.size()) return;
  std::uint32_t value = 0;
  if (parseOperand(args[next], value)) {
    o.bmpAddress = value;
    ++next;
  } else {
    o.bmpAddress = 0;
  }
}

const std::vector<OptionRow>& optionTable() {
  static const std::vector<OptionRow> table = {
      {"/cmt", "/CMT", true, [](RunOptions& o, auto&, auto&) { o.toCmt = 1; }},
      {"/spl", "/SPL", true, [](RunOptions& o, auto&, auto&) { o.splitCmt = 1; }},
      {"/hex", "/HEX", true, [](RunOptions& o, auto&, auto&) { o.toIntelHex = 1; }},
      {"/pj", "/PJ", true, [](RunOptions& o, auto&, auto&) { o.toPjHex = 1; }},
      {"/db", "/DB", true, [](RunOptions& o, auto&, auto&) { o.toDb = 1; }},
      {"/bas", "/BAS", true, [](RunOptions& o, auto&, auto&) { o.toBasic = 1; }},
      {"/p", "/P", true, [](RunOptions& o, auto&, auto&) { o.toPbf = 1; }},
      {"/b", "/B", true, [](RunOptions& o, auto&, auto&) { o.toBin = 1; }},
      {"/mono", "/MONO", true,
       [](RunOptions& o, auto& args, auto& next) {
         o.monoBmp = 1;
         takeBmpAddress(o, args, next);
       }},
      {"/pb", "/PB", false, [](RunOptions& o, auto&, auto&) { o.pixelOrder = 1; }},
      {"/p8", "/P8", false, [](RunOptions& o, auto&, auto&) { o.pixelOrder = 2; }},
      {"/bmp", "/BMP", true, [](RunOptions& o, auto& args, auto& next) { takeBmpAddress(o, args, next); }},
      {"/adr", "/ADR", false,
       [](RunOptions& o, auto& args, auto& next) {
         std::uint32_t value = 0;
         while (next < args.size() && o.addresses.size() < MAX_ADDRESSES && parseOperand(args[next], value)) {
           o.addresses.push_back(value);
           o.addressCount = static_cast<std::uint32_t>(o.addresses.size());
           ++next;
         }
       }},
      {"/nc", "/NC", false, [](RunOptions& o, auto&, auto&) { o.sourceMode = 1; }},
      {"/ac", "/AC", false, [](RunOptions& o, auto&, auto&) { o.sourceMode = 2; }},
      {"/s", "/S", false, [](RunOptions& o, auto&, auto&) { o.leadingData = 1; }},
      {"/d", "/D", false, [](RunOptions& o, auto&, auto&) { o.overlapAsData = 1; }},
      {"/ntab", "/NTAB", false, [](RunOptions& o, auto&, auto&) { o.useTabs = 0; }},
      {"/c", "/C", false, [](RunOptions& o, auto&, auto&) { o.comments = 1; }},
      {"/img", "/IMG", false, [](RunOptions& o, auto&, auto&) { o.extractImages = 1; }},
      {"/t", "/T", false, [](RunOptions& o, auto&, auto&) { o.traceFlow = 1; }},
      {"/sym", "/SYM", false, [](RunOptions& o, auto&, auto&) { o.writeSymbols = 1; }},
  };
  return table;
}
}  // namespace

bool parseArguments(Run& run, const std::vector<std::string>& arguments) {
  if (arguments.size() > MAX_ARGUMENTS) {
    say(run, "Invalid Parameters.\n");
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
      say(run, "Invalid Parameters.\n");
      return false;
    }
    if (row->clearsFormats) o.clearOutputFormats();
    row->apply(o, arguments, next);
  }
  return true;
}

int runProgram(Run& run, const std::vector<std::string>& arguments) {
  say(run, "%s%s\n", PRODUCT_TEXT, VERSION_TEXT);
  if (!parseArguments(run, arguments)) return 1;
  return disassemble(run);
}
