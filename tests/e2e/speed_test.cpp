// The whole disassembly of a 64 KB image of random bytes (some 6 000
// automatic labels over 50 000 lines) takes at most five times the CPU time of
// GNU objdump on the same file.
// The bound is loose on purpose: it catches a run that grows worse than
// linearly, while bench/run measures the real ratio on a quiet machine.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "e2e_support.h"

namespace {
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
TEST(Speed, RandomImageWithinFiveTimesObjdump) {
  GTEST_SKIP() << "timing is only meaningful in an optimised build without sanitizers";
}
#else
// CPU seconds (user and system) of one child process, or a negative value.
double cpuSeconds(const std::filesystem::path& dir, const std::vector<std::string>& argv, const std::string& output) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen(output.c_str(), "w", stdout)) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return -1;
  if (WEXITSTATUS(status) != 0) return -1;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST(Speed, RandomImageWithinFiveTimesObjdump) {
  ScratchDir dir;
  std::mt19937 random(20261215);
  std::string image(0x10000, '\0');
  for (char& c : image) c = static_cast<char>(random() & 0xFF);
  dir.write("rnd.bin", image);

  double ours = 1e9;
  double theirs = 1e9;
  for (int round = 0; round < 5; ++round) {
    double t = cpuSeconds(dir.path(), {TORVDIS_BINARY, "rnd.bin", "/adr", "0"}, "console.txt");
    ASSERT_GE(t, 0) << "torvdis failed";
    ours = std::min(ours, t);
    t = cpuSeconds(dir.path(), {"z80-unknown-coff-objdump", "-D", "-b", "binary", "-m", "z80", "rnd.bin"}, "objdump.txt");
    ASSERT_GE(t, 0) << "objdump failed";
    theirs = std::min(theirs, t);
  }
  ASSERT_TRUE(dir.exists("rnd.lst"));
  // A few milliseconds of slack: both are near the clock's resolution.
  EXPECT_LE(ours, 5 * theirs + 0.05) << "torvdis " << ours << " s, objdump " << theirs << " s";
  std::cout << "torvdis " << ours << " s CPU, objdump " << theirs << " s CPU\n";
}
#endif
}  // namespace
