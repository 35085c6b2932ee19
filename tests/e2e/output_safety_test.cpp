// No run damages a file it was not asked to write: outputs are named beside
// the input, refused when they are a file the run read or no regular file,
// written through temporaries of their own that no signal, parallel run or
// failure leaves behind, and reported only once they are in place.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {
const std::string PROG = "\x3E\x01\xC9";
const std::string PROG_IHX = ":037000003E01C985\n:00000001FF\n";

// A number from the environment, for longer runs than CI makes by hand.
int countFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : fallback;
}

// Temporaries of the run: hidden names that no test file has.
bool isTemporary(const std::string& name) { return name.rfind(".torv", 0) == 0; }

// ---------------------------------------------------------------------------
// The output name replaces the extension of the file name only and lands
// beside the input, whatever dots the directories hold and however long the
// name is.

const std::string LONG_STEM(251, 'n');

const E2ECase OUTPUT_NAME_CASES[] = {
    {.name = "DotInADirectoryNameIsNoExtension",
     .inputs = {{"projects.old/rom", PROG}, {"projects.ihx", "unrelated\n"}},
     .args = {"projects.old/rom", "/adr", "7000H", "/hex"},
     .expectedStdout = BANNER + "Input : projects.old/rom \nINTEL HEX format File Created.\n",
     .expectedFiles = {{"projects.old/rom.ihx", PROG_IHX}, {"projects.ihx", "unrelated\n"}}},
    {.name = "NameAfterADotDirectoryGetsTheExtension",
     .inputs = {{"prog", PROG}},
     .args = {"./prog", "/adr", "7000H", "/hex"},
     .expectedStdout = BANNER + "Input : ./prog \nINTEL HEX format File Created.\n",
     .expectedFiles = {{"prog.ihx", PROG_IHX}},
     .absentFiles = {".ihx"}},
    {.name = "HiddenNameKeepsItsDot",
     .inputs = {{"sub/.prog", PROG}},
     .args = {"sub/.prog", "/adr", "7000H", "/hex"},
     .expectedStdout = BANNER + "Input : sub/.prog \nINTEL HEX format File Created.\n",
     .expectedFiles = {{"sub/.prog.ihx", PROG_IHX}},
     .absentFiles = {"sub.ihx", "sub/.ihx"}},
    // 255 bytes, the longest name a file system takes: the temporary beside
    // it has a short name of its own.
    {.name = "LongestNameWithExtension",
     .inputs = {{LONG_STEM + ".bin", PROG}},
     .args = {LONG_STEM + ".bin", "/adr", "7000H", "/hex"},
     .expectedStdout = BANNER + "Input : " + LONG_STEM + ".bin \nINTEL HEX format File Created.\n",
     .expectedFiles = {{LONG_STEM + ".ihx", PROG_IHX}}},
    {.name = "LongestNameAppended",
     .inputs = {{LONG_STEM, PROG}},
     .args = {LONG_STEM, "/adr", "7000H", "/hex"},
     .expectedStdout = BANNER + "Input : " + LONG_STEM + " \nINTEL HEX format File Created.\n",
     .expectedFiles = {{LONG_STEM + ".ihx", PROG_IHX}}},
};

INSTANTIATE_E2E(OutputNames, OUTPUT_NAME_CASES);

// ---------------------------------------------------------------------------
// An output that exists and is not a regular file is refused before any work:
// a FIFO would block the run until a reader came.

void makeSocket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

TEST(OutputSafety, NonRegularOutputIsRefusedBeforeAnyWork) {
  struct Case {
    std::string kind;  // "fifo", "socket", "directory" or a device to link to
    std::string name;  // of the output that is made so
    std::string args;
    std::string console;
  };
  const std::string refusal = "File Create Error.\n  ";
  const Case cases[] = {
      {"fifo", "p.lst", "p.bin /adr 7000H", refusal + "p.lst: not a regular file\n"},
      {"fifo", "p.sym", "p.bin /adr 7000H /sym", refusal + "p.sym: not a regular file\n"},
      {"fifo", "p.ihx", "p.bin /adr 7000H /hex", refusal + "p.ihx: not a regular file\n"},
      {"socket", "p.s", "p.bin /adr 7000H /nc", refusal + "p.s: not a regular file\n"},
      {"directory", "p.lst", "p.bin /adr 7000H", refusal + "p.lst: Is a directory\n"},
      {"/dev/zero", "p.bin", "p.dat /adr 7000H /b", refusal + "p.bin: not a regular file\n"},
      {"/dev/urandom", "p.lst", "p.bin /adr 7000H", refusal + "p.lst: not a regular file\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    if (c.name != "p.bin") dir.write("p.bin", PROG);
    dir.write("p.dat", PROG);
    const fs::path path = dir.path() / c.name;
    if (c.kind == "fifo") {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else if (c.kind == "socket") {
      makeSocket(path);
    } else if (c.kind == "directory") {
      fs::create_directory(path);
    } else {
      fs::create_symlink(c.kind, path);
    }
    const std::set<std::string> before = namesIn(dir);
    // The time limit turns a run that blocks into a failure instead of a hang.
    RunResult r = runWith(dir, "timeout 20", c.args);
    EXPECT_EQ(r.output, BANNER + c.console) << c.kind << " " << c.name;
    EXPECT_EQ(r.status, 1) << c.kind << " " << c.name;
    EXPECT_EQ(namesIn(dir), before) << c.kind << " " << c.name;
  }
}

// The devices that keep nothing are outputs like files.
TEST(OutputSafety, DeviceThatKeepsNothingIsWritten) {
  ScratchDir dir;
  dir.write("p.bin", PROG);
  fs::create_symlink("/dev/null", dir.path() / "p.ihx");
  RunResult r = runTorvdis(dir.path(), {"p.bin", "/adr", "7000H", "/hex"});
  EXPECT_EQ(r.output, BANNER + "Input : p.bin \nINTEL HEX format File Created.\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fs::read_symlink(dir.path() / "p.ihx"), "/dev/null");
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"p.bin", "p.ihx"}));
}

// ---------------------------------------------------------------------------
// A hard link is the file it links: an output that is a hard link of a file
// the run read is refused like the file itself.

TEST(OutputSafety, HardLinkOfAFileReadIsRefused) {
  struct Case {
    std::string original;  // a file the run reads
    std::string link;      // its hard link under an output's name
    std::string symbolFile;
    std::string args;
    std::string console;
  };
  const Case cases[] = {
      {"p.bin", "p.lst", "", "p.bin /adr 7000H",
       "Invalid Source File Name.\n  p.lst: the output would be the input file\n"},
      {"symbol.h", "p.sym", "A EQU 1 ; mine\n", "p.bin /adr 7000H /sym",
       "Read Symbol file.\nInvalid Source File Name.\n  p.sym: the output would be the symbol file symbol.h\n"},
      {"sub.h", "p.s", "#INCLUDE(sub.h)\n", "p.bin /adr 7000H /nc",
       "Read Symbol file.\n#INCLUDE(sub.h)\nInvalid Source File Name.\n"
       "  p.s: the output would be the included file sub.h\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("p.bin", PROG);
    if (!c.symbolFile.empty()) dir.write("symbol.h", c.symbolFile);
    if (c.original == "sub.h") dir.write("sub.h", "A EQU 1 ; mine\n");
    const std::string kept = dir.read(c.original);
    fs::create_hard_link(dir.path() / c.original, dir.path() / c.link);
    const std::set<std::string> before = namesIn(dir);
    RunResult r = runWith(dir, "", c.args);
    EXPECT_EQ(r.output, BANNER + c.console) << c.link;
    EXPECT_EQ(r.status, 1) << c.link;
    EXPECT_EQ(dir.read(c.original), kept) << c.link;
    EXPECT_EQ(namesIn(dir), before) << c.link;
  }
}

// ---------------------------------------------------------------------------
// A replaced file passes on its read and write bits, nothing else; a new
// file has read and write bits as the umask allows.

TEST(OutputSafety, ReplacedFileKeepsOnlyItsReadAndWriteBits) {
  const struct {
    fs::perms old;
    fs::perms made;
  } cases[] = {
      {fs::perms(04755), fs::perms(0644)},  // set-user-ID program
      {fs::perms(02775), fs::perms(0664)},  // set-group-ID
      {fs::perms(01666), fs::perms(0666)},  // sticky
      {fs::perms(0600), fs::perms(0600)},
      {fs::perms(0640), fs::perms(0640)},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("p.bin", PROG);
    dir.write("p.ihx", "placeholder\n");
    fs::permissions(dir.path() / "p.ihx", c.old);
    RunResult r = runWith(dir, "umask 077;", "p.bin /adr 7000H /hex");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(dir.read("p.ihx"), PROG_IHX);
    EXPECT_EQ(fs::status(dir.path() / "p.ihx").permissions(), c.made) << static_cast<int>(c.old);
  }
  for (const auto& [umask, made] : {std::pair{"022", fs::perms(0644)}, std::pair{"077", fs::perms(0600)}}) {
    ScratchDir dir;
    dir.write("p.bin", PROG);
    RunResult r = runWith(dir, std::string("umask ") + umask + ";", "p.bin /adr 7000H /nc /sym");
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* name : {"p.s", "p.sym"}) {
      EXPECT_EQ(fs::status(dir.path() / name).permissions(), made) << name << " umask " << umask;
    }
  }
}

// ---------------------------------------------------------------------------
// The success message of an output follows its close and its renaming: when
// the last step fails, the run says so and the old file stays.

TEST(OutputSafety, FailedRenamingIsNoSuccess) {
  const struct {
    std::string args;
    std::string output;
  } cases[] = {
      {"p.bin /adr 7000H /hex", "p.ihx"}, {"p.dat /adr 7000H /b", "p.bin"},
      {"p.bin /adr 7000H /p", "p.pbf"},   {"p.bin /adr 7000H /cmt", "p.cmt"},
      {"p.bin /adr 7000H /db", "p.lst"},  {"p.bin /adr 7000H", "p.lst"},
      {"p.bin /adr 7000H /nc", "p.s"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("p.dat", PROG);
    dir.write("p.bin", PROG);
    dir.write(c.output, "older file\n");
    const std::set<std::string> before = namesIn(dir);
    RunResult r = runWith(dir, preloadShim() + " TORVDIS_FAIL_RENAME=1", c.args);
    EXPECT_NE(r.output.find("File Write Error.\n  " + c.output + ": Input/output error\n"), std::string::npos)
        << c.args << "\n" << r.output;
    EXPECT_EQ(r.output.find("Created"), std::string::npos) << c.args << "\n" << r.output;
    EXPECT_EQ(r.output.find("DISASSEMBLY COMPLETE"), std::string::npos) << c.args << "\n" << r.output;
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(dir.read(c.output), "older file\n") << c.args;
    EXPECT_EQ(namesIn(dir), before) << c.args;
  }
}

// ---------------------------------------------------------------------------
// The console: closed standard descriptors cannot let an output take their
// place, and a console that cannot be written fails the run.

TEST(OutputSafety, ClosedStandardDescriptorsTakeNoOutput) {
  for (const std::string closing : {">&-", ">&- 2>&- <&-"}) {
    ScratchDir dir;
    dir.write("p.bin", PROG);
    RunResult r = runWith(dir, "", "p.bin /adr 7000H /nc /sym " + closing + "; echo \"exit $?\"");
    EXPECT_EQ(r.output, "exit 0\n") << closing;
    const std::string source = dir.read("p.s");
    EXPECT_EQ(source.find("PASS"), std::string::npos) << closing << "\n" << source;
    EXPECT_EQ(source.rfind("\n;[TORV] Z80 DISASSEMBLER Rev 0.15 - DISASSEMBLY LIST OF [p.bin]\n", 0), 0u) << source;
    EXPECT_EQ(dir.read("p.sym").find("PASS"), std::string::npos) << closing;
  }
}

TEST(OutputSafety, ConsoleThatCannotBeWrittenFailsTheRun) {
  ScratchDir dir;
  dir.write("p.bin", PROG);
  RunResult r = runWith(dir, "", "p.bin /adr 7000H > /dev/full; echo \"exit $?\"");
  EXPECT_EQ(r.output, "exit 1\n");
}

// ---------------------------------------------------------------------------
// A symbol file or include that is there but cannot be opened is an error,
// not a missing file; the shim makes the open fail as a file without read
// permission would (the superuser could read it all the same).

TEST(OutputSafety, UnreadableSymbolFileIsAnError) {
  const struct {
    std::string denied;
    std::string symbolFile;
    std::string console;
  } cases[] = {
      {"symbol.h", "A EQU 1\n", "File open error.\n  symbol.h: Permission denied\n"},
      {"sub.h", "#INCLUDE(sub.h)\n",
       "Read Symbol file.\nInvalid Include File Name.\n  sub.h: Permission denied\n"
       "ERROR CODE:017 Invalid Include File Name\n #INCLUDE(sub.h)\n  symbol.h line 1\n"
       "Input : p.bin \n PASS 1 END \n PASS 2 END\nDISASSEMBLY COMPLETE\nSymbol file had errors.\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("p.bin", PROG);
    dir.write("symbol.h", c.symbolFile);
    dir.write("sub.h", "B EQU 2\n");
    RunResult r = runWith(dir, preloadShim() + " TORVDIS_DENY_FILE=" + c.denied, "p.bin /adr 7000H");
    EXPECT_EQ(r.output, BANNER + c.console) << c.denied;
    EXPECT_EQ(r.status, 1) << c.denied;
  }
}

// ---------------------------------------------------------------------------
// Memory that runs out fails the run, wherever it runs out: every run under
// a limit either writes the whole listing or fails with no output at all,
// never a listing with labels missing.

TEST(OutputSafety, MemoryLimitGivesTheWholeListingOrNone) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under a virtual memory limit";
#else
  ScratchDir dir;
  std::mt19937 random(21);
  std::string image;
  for (int i = 0; i < 0x10000; ++i) image.push_back(static_cast<char>(random()));
  dir.write("p.bin", image);
  RunResult sound = runTorvdis(dir.path(), {"p.bin", "/adr", "0"});
  ASSERT_EQ(sound.status, 0) << sound.output;
  const std::string listing = dir.read("p.lst");
  fs::remove(dir.path() / "p.lst");
  int failures = 0;
  // From a limit that the run fits in down to one the program cannot even
  // start under (the loader or the runtime fail before the banner).
  for (int limit = 64000; limit > 1000; limit = limit * 19 / 20) {
    RunResult r = runWith(dir, "ulimit -v " + std::to_string(limit) + ";", "p.bin /adr 0");
    if (r.output.rfind(BANNER, 0) != 0) break;
    if (r.status == 0) {
      EXPECT_EQ(dir.read("p.lst"), listing) << limit;
      EXPECT_EQ(r.output.find("No more labels"), std::string::npos) << limit;
    } else {
      ++failures;
      EXPECT_EQ(r.status, 1) << limit << "\n" << r.output;
      EXPECT_TRUE(r.output.ends_with("Output Buffer Not Allocated.\n")) << limit << "\n" << r.output;
    }
    std::error_code ignored;
    fs::remove(dir.path() / "p.lst", ignored);
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"p.bin"}) << limit;
  }
  EXPECT_GT(failures, 0) << "no limit was tight enough to fail the run";
#endif
}

// ---------------------------------------------------------------------------
// Temporaries are the run's own: runs side by side in one directory each
// write exactly their own outputs.

// Distinct programs of a few kilobytes, so that runs overlap in time.
std::string programNumber(int n) {
  std::mt19937 random(static_cast<unsigned>(n));
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>(random()));
  return bytes;
}

// "p3" for 3: appended, not joined by +, which g++ 12 warns about.
std::string numbered(int n) {
  std::string name = "p";
  name += std::to_string(n);
  return name;
}

TEST(OutputSafety, ParallelRunsInOneDirectoryWriteTheirOwnOutputs) {
  constexpr int RUNS = 8;
  const int rounds = countFromEnvironment("TORVDIS_PARALLEL_ROUNDS", 10);
  ScratchDir reference;
  std::vector<std::string> expected;
  for (int i = 0; i < RUNS; ++i) {
    const std::string name = numbered(i);
    reference.write(name + ".bin", programNumber(i));
    ASSERT_EQ(runTorvdis(reference.path(), {name + ".bin", "/adr", "0", "/nc"}).status, 0);
    expected.push_back(reference.read(name + ".s"));
  }
  ScratchDir dir;
  for (int i = 0; i < RUNS; ++i) dir.write(numbered(i) + ".bin", programNumber(i));
  std::string command;
  for (int i = 0; i < RUNS; ++i) {
    const std::string name = numbered(i);
    command += shellWord(TORVDIS_BINARY);
    command += " " + name + ".bin /adr 0 /nc > /dev/null || echo failed " + name + " & ";
  }
  command += "wait";
  for (int round = 0; round < rounds; ++round) {
    RunResult r = runShell(dir.path(), command);
    ASSERT_EQ(r.output, "") << "round " << round;
    for (int i = 0; i < RUNS; ++i) {
      const std::string name = numbered(i) + ".s";
      ASSERT_EQ(dir.read(name), expected[static_cast<std::size_t>(i)]) << name << " round " << round;
      fs::remove(dir.path() / name);
    }
    for (const std::string& name : namesIn(dir)) ASSERT_FALSE(isTemporary(name)) << name << " round " << round;
  }
}

// ---------------------------------------------------------------------------
// Signals at random moments: an old output is intact or replaced whole, and
// SIGINT or SIGTERM leave no temporary (SIGKILL may leave one, never a
// half-written output).

pid_t startRun(const fs::path& dir, const std::vector<std::string>& args) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // A test started in the background may have interrupts ignored (and a
    // test runner SIGPIPE), and the run would inherit that.
    for (int ignored = 1; ignored < SIGRTMIN; ++ignored) {
      if (ignored != SIGKILL && ignored != SIGSTOP) signal(ignored, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<char*> argv{const_cast<char*>(TORVDIS_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

TEST(OutputSafety, SignalsLeaveWholeOutputsAndNoTemporaries) {
  const int trials = countFromEnvironment("TORVDIS_SIGNAL_TRIALS", 42);
  const std::vector<std::string> args{"p.bin", "/adr", "0", "/nc", "/sym"};
  const std::vector<std::string> outputs{"p.s", "p.sym"};
  ScratchDir dir;
  std::mt19937 random(2121);
  std::string image;
  for (int i = 0; i < 0x10000; ++i) image.push_back(static_cast<char>(random()));
  dir.write("p.bin", image);
  // The shortest of a few runs: one slowed by a busy machine would send
  // most signals after the run has ended.
  auto runTime = std::chrono::microseconds::max();
  for (int timing = 0; timing < 3; ++timing) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runTorvdis(dir.path(), args).status, 0);
    runTime = std::min(runTime, std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now() - start));
  }
  std::vector<std::string> whole;
  for (const std::string& name : outputs) whole.push_back(dir.read(name));

  // Every signal that ends a process by default and can be caught cleans
  // up (the run hazard table sends each at a known point as well); SIGKILL
  // alone can leave a temporary.
  const int signals[] = {SIGINT,  SIGTERM, SIGKILL, SIGHUP,    SIGQUIT, SIGPIPE, SIGUSR1,
                         SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGTRAP};
  constexpr int SIGNAL_COUNT = sizeof signals / sizeof signals[0];
  int interrupted = 0;
  for (int trial = 0; trial < trials; ++trial) {
    const int signal = signals[trial % SIGNAL_COUNT];
    for (const std::string& name : outputs) dir.write(name, "old\n");
    const pid_t child = startRun(dir.path(), args);
    ASSERT_GT(child, 0);
    // Anywhere from before the start to the end of the quickest run.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (runTime.count() + 1)));
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) {
      ++interrupted;
      EXPECT_EQ(WTERMSIG(status), signal) << "the run ends by the signal it was sent";
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "trial " << trial;
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      const std::string content = dir.read(outputs[i]);
      EXPECT_TRUE(content == "old\n" || content == whole[i]) << outputs[i] << " half-written in trial " << trial;
    }
    for (const std::string& name : namesIn(dir)) {
      if (!isTemporary(name)) continue;
      EXPECT_EQ(signal, SIGKILL) << name << " left by signal " << signal << " in trial " << trial;
      fs::remove(dir.path() / name);
    }
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"p.bin", "p.s", "p.sym"})) << "trial " << trial;
  }
  // Many trials must land inside a run, or the test tested nothing (fewer
  // than most: a busy machine speeds some runs up against the timed one).
  EXPECT_GT(interrupted, trials / 4);
}
}  // namespace
