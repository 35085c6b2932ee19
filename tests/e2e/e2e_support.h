#pragma once
// Runs the built torvdis in a scratch directory and compares what it leaves:
// console text, exit status and output files byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

inline const std::string BANNER = "[TORV] Z80 DISASSEMBLER Rev 0.15\n";

struct FileSpec {
  std::string name;   // relative to the scratch directory; may hold directories
  std::string bytes;  // exact content
};

struct E2ECase {
  std::string name;                      // test name: letters, digits and _
  std::vector<FileSpec> inputs;          // written before the run
  std::vector<std::string> args;         // arguments after the program name
  std::string expectedStdout;            // the whole console text
  std::vector<FileSpec> expectedFiles;   // must exist with exactly these bytes
  int exitStatus = 0;
  std::vector<std::string> absentFiles;  // must not exist after the run
  std::vector<FileSpec> links;           // symbolic links made before the run: name -> target (bytes)
};

// Keeps gtest from dumping the raw bytes of a case in its messages.
inline void PrintTo(const E2ECase& c, std::ostream* os) { *os << c.name; }

struct RunResult {
  std::string output;
  int status = -1;
};

// A fresh empty directory, removed when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Runs torvdis with the arguments, the directory as working directory.
RunResult runTorvdis(const std::filesystem::path& dir, const std::vector<std::string>& args);
// Runs a shell command in the directory; output is stdout and stderr together.
RunResult runShell(const std::filesystem::path& dir, const std::string& command);

// The text quoted as one shell word.
std::string shellWord(const std::string& text);
// The shell words that preload the read-fault shim (tests/shim). A sanitizer
// runtime must come first in the preload order, so it is named before the
// shim when the binary was built with one.
std::string preloadShim();
// Runs torvdis in the directory through the shell, with shell words in front
// (variables, limits, redirections) and the arguments as shell text.
RunResult runWith(const ScratchDir& dir, const std::string& before, const std::string& args);
// The names in the directory, links included.
std::set<std::string> namesIn(const ScratchDir& dir);

// Bytes from hexadecimal text such as "3E 01 C9".
std::string hexBytes(const std::string& text);
// Printable form of bytes for failure messages.
std::string describeBytes(const std::string& bytes);

// Runs one case and reports every difference.
void checkCase(const E2ECase& c);

std::string e2eCaseName(const testing::TestParamInfo<E2ECase>& info);

class E2E : public testing::TestWithParam<E2ECase> {};

// Each case file instantiates the shared test over its own table:
//   INSTANTIATE_E2E(Foundation, foundationCases);
#define INSTANTIATE_E2E(group, table) \
  INSTANTIATE_TEST_SUITE_P(group, E2E, testing::ValuesIn(table), e2eCaseName)
