// The README is the source of truth for what a user sees: every command in a
// block marked <!-- readme-test: GROUP --> runs, in a copy of the project's
// examples, and must succeed and print exactly the text the README shows
// under it. Blocks of one group share one directory and one shell, in order.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {
struct Command {
  std::string text;
  std::string expected;  // the lines shown under it, each ending in "\n"
  int readmeLine;
};

std::map<std::string, std::vector<Command>> readmeGroups() {
  std::ifstream in(std::string(TORVDIS_SOURCE_DIR) + "/README.md");
  std::map<std::string, std::vector<Command>> groups;
  std::string line;
  std::string group;  // set by a marker, until its block ends
  bool inBlock = false;
  int number = 0;
  const std::string marker = "<!-- readme-test: ";
  while (std::getline(in, line)) {
    ++number;
    if (!inBlock && line.rfind(marker, 0) == 0) {
      group = line.substr(marker.size(), line.find(' ', marker.size()) - marker.size());
      continue;
    }
    if (!group.empty() && !inBlock && line.rfind("```", 0) == 0) {
      inBlock = true;
      continue;
    }
    if (!inBlock) continue;
    if (line.rfind("```", 0) == 0) {
      inBlock = false;
      group.clear();
      continue;
    }
    std::vector<Command>& commands = groups[group];
    if (line.rfind("$ ", 0) == 0) {
      commands.push_back({line.substr(2), "", number});
    } else if (!commands.empty()) {
      commands.back().expected += line + "\n";
    }
  }
  return groups;
}

// Tabs as a terminal shows them (8-column stops) and no blanks at line ends,
// which a Markdown file cannot keep reliably.
std::string asShown(const std::string& text) {
  std::string out;
  std::size_t column = 0;
  for (char c : text) {
    if (c == '\t') {
      do {
        out += ' ';
      } while (++column % 8 != 0);
      continue;
    }
    if (c == '\n') {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      column = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column;  // one column per character, not per byte of UTF-8
    }
    out += c;
  }
  return out;
}

class Readme : public testing::TestWithParam<std::string> {};

TEST_P(Readme, CommandsPrintWhatTheReadmeShows) {
  const std::map<std::string, std::vector<Command>> groups = readmeGroups();
  const std::vector<Command>& commands = groups.at(GetParam());
  ScratchDir dir;
  fs::copy(std::string(TORVDIS_SOURCE_DIR) + "/examples", dir.path() / "examples", fs::copy_options::recursive);
  fs::create_directories(dir.path() / "build");
  fs::create_symlink(TORVDIS_BINARY, dir.path() / "build" / "torvdis");
  // The build and install steps are what produced the binary under test;
  // here they only stand in line. `torvdis` is on the path as after an install.
  std::string script =
      "cmake() { :; }\nctest() { :; }\napt-get() { :; }\nexport PATH=\"$PWD/build:$PATH\"\n";
  for (std::size_t i = 0; i < commands.size(); ++i) {
    script += "echo '@@command " + std::to_string(i) + "'\n" + commands[i].text + "\necho \"@@status $?\"\n";
  }
  dir.write("readme.sh", script);
  const RunResult run = runShell(dir.path(), "bash readme.sh 2>&1");
  std::size_t from = 0;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const Command& c = commands[i];
    SCOPED_TRACE("README.md line " + std::to_string(c.readmeLine) + ": " + c.text);
    const std::string begin = "@@command " + std::to_string(i) + "\n";
    const std::size_t start = run.output.find(begin, from);
    ASSERT_NE(start, std::string::npos) << run.output;
    const std::size_t end = run.output.find("@@status ", start);
    ASSERT_NE(end, std::string::npos) << run.output;
    const std::string output = run.output.substr(start + begin.size(), end - start - begin.size());
    const std::size_t eol = run.output.find('\n', end);
    EXPECT_EQ(run.output.substr(end + 9, eol - end - 9), "0") << output;
    EXPECT_EQ(asShown(output), asShown(c.expected));
    from = eol;
  }
}

std::vector<std::string> groupNames() {
  std::vector<std::string> names;
  for (const auto& [name, commands] : readmeGroups()) names.push_back(name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Readme, Readme, testing::ValuesIn(groupNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;  // test names allow no "-"
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

// A command shown in the README outside a tested block could drift unseen.
TEST(ReadmeCommands, EveryCommandIsInATestedBlock) {
  std::ifstream in(std::string(TORVDIS_SOURCE_DIR) + "/README.md");
  std::string line;
  int number = 0;
  bool inFence = false;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("```", 0) == 0) inFence = !inFence;
    if (inFence) continue;
    // An indented code line that calls the program is a command nobody runs.
    const bool code = line.rfind("    ", 0) == 0;
    const std::string body = code ? line.substr(line.find_first_not_of(' ')) : "";
    EXPECT_FALSE(code && (body.rfind("torvdis ", 0) == 0 || body.find("build/torvdis ") != std::string::npos))
        << "README.md line " << number << " is not in a tested block: " << line;
  }
}
}  // namespace
