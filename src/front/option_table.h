#pragma once
// The one list of command-line options: the parser matches arguments against
// it, and the usage text and the manual page describe exactly these rows.
#include <cstddef>
#include <string>
#include <vector>

#include "front/run_options.h"

struct OptionRow {
  const char* lower;
  const char* upper;
  // The GNU spelling: --name, --name=value and --name value; any
  // unambiguous beginning of it also serves.
  const char* longName;
  const char* operands;  // as the usage text shows them; "" when none
  const char* summary;   // one line for the usage text
  bool clearsFormats;
  // Applies the option; may consume following arguments through `next`.
  void (*apply)(RunOptions&, const std::vector<std::string>&, std::size_t& next);
};

// In the order in which an argument is tried against them.
const std::vector<OptionRow>& optionTable();

// An operand as the command line offers it (a leading 0x becomes "$0"); false
// when it is no number below 10000H, with the parser's status in `status`.
bool parseOperand(const std::string& argument, std::uint32_t& value, int& status);
