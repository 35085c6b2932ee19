// Inputs that once made a run grow with the square of their size. Each must
// finish within a bound that only such growth could exceed (a plain listing
// of 64 KB takes a small fraction of a second), and must still write what it
// always wrote.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "e2e_support.h"
#include "listing_frame.h"

namespace {
constexpr double BOUND_SECONDS = 10.0;

struct TimedRun {
  std::string console;
  int status = -1;
  double cpuSeconds = -1;
};

// Runs torvdis in the directory, its console into a file there.
TimedRun timedRun(const ScratchDir& dir, const std::vector<std::string>& args) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    if (!freopen("console.txt", "w", stdout)) _exit(127);
    std::vector<char*> argv{const_cast<char*>(TORVDIS_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  TimedRun result;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  result.console = dir.read("console.txt");
  return result;
}

std::string randomImage() {
  std::mt19937 random(20261215);
  std::string image(0x10000, '\0');
  for (char& c : image) c = static_cast<char>(random() & 0xFF);
  return image;
}

// 64 KB of JR -4 run with /s from the top: every analysis pass moves the start
// of the code back by one instruction, 32 769 passes in all.
TEST(GrowthBound, LeadingDataOverAChainOfBackwardJumps) {
  ScratchDir dir;
  std::string chain;
  for (int i = 0; i < 0x8000; ++i) chain += "\x18\xFC";
  dir.write("chain.bin", chain);
  const TimedRun run = timedRun(dir, {"chain.bin", "/adr", "0", "0FFFEH", "/s"});
  EXPECT_LT(run.cpuSeconds, BOUND_SECONDS);
  EXPECT_EQ(run.status, 0);

  EXPECT_EQ(run.console, passConsole("chain.bin", 0x8002));

  // The code begins at 0000H, whose jump wraps round to START at the top.
  const std::string listing = dir.read("chain.lst");
  const std::string head =
      "[TORV] Z80 DISASSEMBLER Rev 0.15 - DISASSEMBLY LIST OF [chain.bin]\n"
      "0000: \t\t\tLBL0000:\n0000: 18FC\t\"  \"\t\tJR\tSTART\n"
      "0002: \t\t\tLBL0002:\n0002: 18FC\t\"  \"\t\tJR\tLBL0000\n";
  EXPECT_EQ(listing.substr(0, head.size()), head);
  EXPECT_NE(listing.find("FFFE: \t\t\tSTART:\t\nFFFE: 18FC\t\"  \"\t\tJR\tLBLFFFC\n"), std::string::npos);
  const std::string tail =
      " LBLFFFA         :   0FFFAh        LBLFFFC         :   0FFFCh\n\n"
      " START ADDRESS   = 0000h\n END ADDRESS     = FFFFh\n EXECUTE ADDRESS = FFFEh\n";
  ASSERT_GE(listing.size(), tail.size());
  EXPECT_EQ(listing.substr(listing.size() - tail.size()), tail);
}

// 65 535 areas, each one byte lower than the last and ending at FFFFH, cover
// what the single area 0001H..FFFFH covers, and list the same.
TEST(GrowthBound, NestedDataAreasEachOneByteLower) {
  const std::string image = randomImage();
  ScratchDir nested;
  nested.write("rnd.bin", image);
  std::string symbols;
  for (std::uint32_t start = 0xFFFF; start >= 1; --start) {
    char line[32];
    std::snprintf(line, sizeof line, "\tSA\t%05XH,0FFFFH\n", start);
    symbols += line;
  }
  nested.write("symbol.h", symbols);
  const TimedRun run = timedRun(nested, {"rnd.bin", "/adr", "0"});
  EXPECT_LT(run.cpuSeconds, BOUND_SECONDS);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, passConsole("rnd.bin", 2, {.beforeInput = "Read Symbol file.\n"}));

  ScratchDir single;
  single.write("rnd.bin", image);
  single.write("symbol.h", "\tSA\t00001H,0FFFFH\n");
  ASSERT_EQ(timedRun(single, {"rnd.bin", "/adr", "0"}).status, 0);
  const std::string listing = nested.read("rnd.lst");
  EXPECT_EQ(listing.substr(0, 100), single.read("rnd.lst").substr(0, 100));
  EXPECT_TRUE(listing == single.read("rnd.lst")) << "the listings differ";
}

// The code model over the unreached bytes of a trace: 64 KB of random bytes
// (thousands of short runs, most refused on the way), 64 KB of LD A,1 / RET
// (21 844 routines that nothing calls, each taken with a label of its own)
// and 64 KB of INC A / JR back to it (one long run, every jump back into it).
TEST(GrowthBound, CodeModelOverUnreachedBytes) {
  std::string routines;
  std::string loops;
  for (int i = 0; i < 0x5555; ++i) {
    routines += "\x3E\x01\xC9";
    loops += "\x3C\x18\xFD";
  }
  routines += '\0';
  loops += '\0';
  const struct {
    const char* name;
    std::string image;
    const char* seen;  // in the listing
  } cases[] = {
      {"random", randomImage(), "0000:"},
      {"routines nothing calls", routines, "; entry: unreached, read as code by the code model up to 0FFFEH"},
      {"jumps back into the run", loops, "0000:"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("in.bin", c.image);
    const TimedRun run = timedRun(dir, {"in.bin", "/adr", "0", "/t", "/sym"});
    EXPECT_LT(run.cpuSeconds, BOUND_SECONDS) << c.name;
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_NE(run.console.find("TRACE: "), std::string::npos) << c.name;
    EXPECT_NE(dir.read("in.lst").find(c.seen), std::string::npos) << c.name;
  }
}
}  // namespace
