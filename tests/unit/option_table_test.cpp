// The option table is the one list of options: the parser accepts exactly its
// rows, and the usage text and the manual page describe the same rows.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "front/run.h"
#include "front/command_line.h"
#include "front/option_table.h"
#include "front/usage.h"

namespace {
// "/adr LOAD [EXEC]" for the row of /adr: how the usage text and the manual
// page head the option.
std::string heading(const OptionRow& row) {
  std::string text = row.lower;
  if (text != row.longName) text += std::string(", ") + row.longName;
  if (*row.operands != '\0') text += std::string(" ") + row.operands;
  return text;
}

// An operand each kind of option takes, as the usage text names the kind.
std::string operandFor(const OptionRow& row) {
  const std::string kind = row.operands;
  if (kind == "FILE") return "out.txt";
  if (kind == "NAME") return std::string(row.longName) == "--format" ? "ihx" : "x.ihx";
  if (kind == "ADDRESS" || kind == "N") return "1";
  if (kind == "LIST") return "flow,idioms";
  return "";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The headings of the OPTIONS section: the ".B" line after each ".TP".
std::vector<std::string> manualOptionHeadings(const std::string& page) {
  std::vector<std::string> headings;
  std::istringstream in(page);
  std::string line;
  bool inOptions = false;
  bool afterTp = false;
  while (std::getline(in, line)) {
    if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    if (afterTp && line.rfind(".B \"", 0) == 0 && line.back() == '"') {
      std::string heading = line.substr(4, line.size() - 5);
      // A minus sign is written \- in a manual page.
      for (std::size_t at = heading.find("\\-"); at != std::string::npos; at = heading.find("\\-", at)) {
        heading.erase(at, 1);
      }
      headings.push_back(heading);
    }
    afterTp = line == ".TP";
  }
  return headings;
}

TEST(OptionTable, ParserAcceptsEverySpellingOfEveryRow) {
  for (const OptionRow& row : optionTable()) {
    const std::string operand = operandFor(row);
    // --input-name names the standard input only.
    const std::string file = std::string(row.longName) == "--input-name" ? "-" : "a.bin";
    const std::string attached = std::string(row.longName) + "=" + operand;
    for (const std::string& spelling : {std::string(row.lower), std::string(row.upper), std::string(row.longName)}) {
      ::Run run;
      std::ostringstream console;
      run.console = Console(console);
      std::vector<std::string> arguments{file, spelling};
      // A value that is no optional number: an option that takes one needs it.
      if (!operand.empty()) arguments.push_back(operand);
      // The emulated run adds to the trace and is refused without it.
      arguments.push_back("/t");
      EXPECT_TRUE(parseArguments(run, arguments)) << spelling << ": " << console.str();
      // The same with the option in front of FILE.
      ::Run before;
      before.console = Console(console);
      std::vector<std::string> reordered(arguments.begin() + 1, arguments.end());
      reordered.push_back(file);
      EXPECT_TRUE(parseArguments(before, reordered)) << spelling << ": " << console.str();
    }
    if (operand.empty()) continue;
    ::Run run;
    std::ostringstream console;
    run.console = Console(console);
    EXPECT_TRUE(parseArguments(run, {attached, file, "/t"})) << attached << ": " << console.str();
  }
}

TEST(OptionTable, UsageTextHasALineForEveryRow) {
  const std::string usage = usageText();
  for (const OptionRow& row : optionTable()) {
    const std::string line = "\n  " + heading(row);
    const std::size_t at = usage.find(line);
    ASSERT_NE(at, std::string::npos) << heading(row);
    EXPECT_NE(usage.find(row.summary, at), std::string::npos) << heading(row);
  }
}

TEST(OptionTable, ManualPageListsExactlyTheRows) {
  const std::string page = readFile(std::string(TORVDIS_SOURCE_DIR) + "/doc/torvdis.1");
  ASSERT_FALSE(page.empty());
  std::vector<std::string> expected;
  for (const OptionRow& row : optionTable()) expected.push_back(heading(row));
  EXPECT_EQ(manualOptionHeadings(page), expected);
}
}  // namespace
