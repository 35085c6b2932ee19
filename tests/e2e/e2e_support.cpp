/*
 * Harness for the end-to-end tests. Each run gets a private temporary directory from ScratchDir.
 * runProcess forks and executes a program there, collecting its combined stdout and stderr with
 * the exit status, and runTorvdis, runShell and runWith build the command line for it. checkCase
 * handles one table row: it writes the inputs and links, runs torvdis, then compares console text,
 * status and files through describeBytes. The shared TEST_P runs checkCase for every row a case
 * file instantiates.
 */
#include "e2e_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

// mkdtemp replaces the XXXXXX in the writable buffer and creates the directory, so each object
// holds its own path.
ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "torvdis-e2e-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  if (!made) throw std::runtime_error("cannot make a scratch directory");
  path_ = made;
}

// Owner rights are added back on the directory first so remove_all can clear it after a test
// narrowed them. The error_code forms keep the destructor from throwing.
ScratchDir::~ScratchDir() {
  std::error_code error;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(path_, error);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  fs::path file = path_ / name;
  // Parent directories are created, so a name like Img8000.bmp/keep leaves Img8000.bmp as a
  // directory.
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ScratchDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchDir::exists(const std::string& name) const {
  std::error_code error;
  // symlink_status counts a link whatever its target.
  return fs::exists(fs::symlink_status(path_ / name, error));
}

namespace {
RunResult runProcess(const fs::path& dir, const std::vector<std::string>& argv) {
  int pipes[2];
  if (pipe(pipes) != 0) return {};
  pid_t child = fork();
  // In the child both stdout and stderr go into the pipe, so the text interleaves in write order.
  // A failed chdir or exec exits with 127.
  if (child == 0) {
    close(pipes[0]);
    dup2(pipes[1], STDOUT_FILENO);
    dup2(pipes[1], STDERR_FILENO);
    close(pipes[1]);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // The parent closes its write end so read returns 0 once the child's copies are closed. It
  // drains the pipe before waitpid so that long output cannot block the child.
  close(pipes[1]);
  RunResult result;
  char buffer[65536];
  ssize_t got;
  while ((got = read(pipes[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(got));
  close(pipes[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A death by signal maps to 128 plus the signal number, e.g. 139 for signal 11.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}
}  // namespace

RunResult runTorvdis(const fs::path& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{TORVDIS_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProcess(dir, argv);
}

RunResult runShell(const fs::path& dir, const std::string& command) {
  return runProcess(dir, {"/bin/sh", "-c", command});
}

std::string shellWord(const std::string& text) { return "'" + text + "'"; }

std::string preloadShim() {
  ScratchDir dir;
  // The third field of ldd's libasan line is the library's path. An empty result means no
  // sanitizer runtime, and the shim is then preloaded alone.
  RunResult ldd = runShell(dir.path(), "ldd " + shellWord(TORVDIS_BINARY) + " | awk '/libasan/ {print $3}'");
  std::string asan = ldd.output.substr(0, ldd.output.find('\n'));
  std::string libraries = asan.empty() ? TORVDIS_READ_FAULT_SHIM : asan + ":" + TORVDIS_READ_FAULT_SHIM;
  return "LD_PRELOAD=" + shellWord(libraries);
}

RunResult runWith(const ScratchDir& dir, const std::string& before, const std::string& args) {
  return runShell(dir.path(), before + " " + shellWord(TORVDIS_BINARY) + " " + args);
}

std::set<std::string> namesIn(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.insert(entry.path().filename().string());
  return names;
}

std::string hexBytes(const std::string& text) {
  std::string bytes;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<char>(std::stoul(pair, nullptr, 16)));
  return bytes;
}

std::string describeBytes(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (unsigned char c : bytes) {
    // A backslash is escaped as \x5C so escapes stay unambiguous. A newline also breaks the line,
    // so diffs line up.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else if (c == '\n') {
      out += "\\n\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

void checkCase(const E2ECase& c) {
  ScratchDir dir;
  for (const FileSpec& input : c.inputs) dir.write(input.name, input.bytes);
  for (const FileSpec& link : c.links) fs::create_symlink(link.bytes, dir.path() / link.name);
  RunResult result = runTorvdis(dir.path(), c.args);
  EXPECT_EQ(describeBytes(result.output), describeBytes(c.expectedStdout)) << "console text";
  EXPECT_EQ(result.status, c.exitStatus) << "exit status";
  for (const FileSpec& expected : c.expectedFiles) {
    ASSERT_TRUE(dir.exists(expected.name)) << "missing output file " << expected.name;
    std::string actual = dir.read(expected.name);
    EXPECT_EQ(describeBytes(actual), describeBytes(expected.bytes)) << "content of " << expected.name;
  }
  for (const std::string& absent : c.absentFiles) {
    EXPECT_FALSE(dir.exists(absent)) << "unexpected file " << absent;
  }
}

std::string e2eCaseName(const testing::TestParamInfo<E2ECase>& info) { return info.param.name; }

TEST_P(E2E, Run) { checkCase(GetParam()); }
