// The README is the source of truth for what a user sees: every command in a
// block marked <!-- readme-test: GROUP --> runs, in a copy of the project's
// tracked examples, and must succeed and print exactly the text the README
// shows under it. Blocks of one group share one shell, in order; the whole
// README is also followed twice in one clone, which must stay clean.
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

// One tested block: its group and its commands, in the README's order.
struct Block {
  std::string group;
  std::vector<Command> commands;
};

std::vector<Block> readmeBlocks() {
  std::ifstream in(std::string(TORVDIS_SOURCE_DIR) + "/README.md");
  std::vector<Block> blocks;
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
      blocks.push_back({group, {}});
      continue;
    }
    if (!inBlock) continue;
    if (line.rfind("```", 0) == 0) {
      inBlock = false;
      group.clear();
      continue;
    }
    std::vector<Command>& commands = blocks.back().commands;
    if (line.rfind("$ ", 0) == 0) {
      commands.push_back({line.substr(2), "", number});
    } else if (!commands.empty()) {
      commands.back().expected += line + "\n";
    }
  }
  return blocks;
}

std::map<std::string, std::vector<Command>> readmeGroups() {
  std::map<std::string, std::vector<Command>> groups;
  for (const Block& block : readmeBlocks()) {
    std::vector<Command>& commands = groups[block.group];
    commands.insert(commands.end(), block.commands.begin(), block.commands.end());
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

// A clone as a reader has it: the tracked files of examples/ only (a stray
// file left in the source tree cannot change what the README shows), the
// binary under test as build/torvdis, and a directory of its own for what
// the examples' `mktemp -d` makes.
fs::path makeClone(const ScratchDir& dir) {
  const fs::path root = dir.path() / "clone";
  fs::create_directories(root / "build");
  fs::create_directories(dir.path() / "tmp");
  const RunResult tracked = runShell(TORVDIS_SOURCE_DIR, "git ls-files examples README.md .gitignore");
  EXPECT_EQ(tracked.status, 0) << tracked.output;
  std::istringstream names(tracked.output);
  std::string name;
  while (std::getline(names, name)) {
    const fs::path from = fs::path(TORVDIS_SOURCE_DIR) / name;
    if (!fs::is_regular_file(from)) continue;
    fs::create_directories((root / name).parent_path());
    fs::copy_file(from, root / name);
  }
  EXPECT_TRUE(fs::exists(root / "examples" / "hello.bin")) << tracked.output;
  fs::create_symlink(TORVDIS_BINARY, root / "build" / "torvdis");
  return root;
}

// The build and install steps are what produced the binary under test; here
// they only stand in line. `torvdis` is on the path as after an install.
std::string scriptHead(const ScratchDir& dir) {
  return "cmake() { :; }\nctest() { :; }\napt-get() { :; }\nexport PATH=\"$PWD/build:$PATH\"\nexport TMPDIR=" +
         shellWord((dir.path() / "tmp").string()) + "\n";
}

// The commands, each followed by its exit status, as one script; a block of
// another group than the one before starts again in the clone's top
// directory, as a reader does.
std::string commandScript(const std::vector<Block>& blocks, const std::string& root) {
  std::string script;
  std::size_t i = 0;
  std::string group;
  for (const Block& block : blocks) {
    if (block.group != group) script += "cd " + shellWord(root) + "\n";
    group = block.group;
    for (const Command& c : block.commands) {
      script += "echo '@@command " + std::to_string(i++) + "'\n" + c.text + "\necho \"@@status $?\"\n";
    }
  }
  return script;
}

// Every command exited with 0 and printed what the README shows under it.
void checkOutputs(const std::vector<Block>& blocks, const std::string& output) {
  std::size_t from = 0;
  std::size_t i = 0;
  for (const Block& block : blocks) {
    for (const Command& c : block.commands) {
      SCOPED_TRACE("README.md line " + std::to_string(c.readmeLine) + ": " + c.text);
      const std::string begin = "@@command " + std::to_string(i++) + "\n";
      const std::size_t start = output.find(begin, from);
      ASSERT_NE(start, std::string::npos) << output;
      const std::size_t end = output.find("@@status ", start);
      ASSERT_NE(end, std::string::npos) << output;
      const std::string printed = output.substr(start + begin.size(), end - start - begin.size());
      const std::size_t eol = output.find('\n', end);
      EXPECT_EQ(output.substr(end + 9, eol - end - 9), "0") << printed;
      EXPECT_EQ(asShown(printed), asShown(c.expected));
      from = eol;
    }
  }
}

class Readme : public testing::TestWithParam<std::string> {};

TEST_P(Readme, CommandsPrintWhatTheReadmeShows) {
  std::vector<Block> blocks;
  for (const Block& block : readmeBlocks()) {
    if (block.group == GetParam()) blocks.push_back(block);
  }
  ScratchDir dir;
  const fs::path root = makeClone(dir);
  dir.write("readme.sh", scriptHead(dir) + commandScript(blocks, root.string()));
  const RunResult run = runShell(root, "bash ../readme.sh 2>&1");
  checkOutputs(blocks, run.output);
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

// The whole README followed from the top to the bottom in one clone, and
// then once more: every command does what the README shows both times, and
// the clone keeps every tracked file as it was and gains no other.
TEST(ReadmeFollowed, TwiceInOneCloneLeavesItClean) {
  const std::vector<Block> blocks = readmeBlocks();
  ScratchDir dir;
  const fs::path root = makeClone(dir);
  const std::string git = "git -c user.name=readme -c user.email=readme@example.invalid ";
  const RunResult init = runShell(root, git + "init -q && " + git + "add -A && " + git + "commit -qm clone");
  ASSERT_EQ(init.status, 0) << init.output;
  dir.write("readme.sh", scriptHead(dir) + commandScript(blocks, root.string()));
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    const RunResult run = runShell(root, "bash ../readme.sh 2>&1");
    checkOutputs(blocks, run.output);
    const RunResult status = runShell(root, "git status --porcelain");
    EXPECT_EQ(status.status, 0);
    EXPECT_EQ(status.output, "");
  }
}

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
