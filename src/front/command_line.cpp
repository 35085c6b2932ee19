#include "front/command_line.h"

#include <functional>

#include "common/numbers.h"
#include "front/run.h"
#include "front/banner.h"
#include "front/disassembler.h"
#include "symbols/status.h"

void RunOptions::clearOutputFormats() {
  toBin = toBmp = monoBmp = toDb = toPbf = toBasic = toPjHex = toIntelHex = toCmt = splitCmt = 0;
}

namespace {
constexpr std::size_t MAX_ARGUMENTS = 8;
constexpr std::size_t MAX_ADDRESSES = 6;
constexpr std::uint32_t VALUE_LIMIT = 0x10000;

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
