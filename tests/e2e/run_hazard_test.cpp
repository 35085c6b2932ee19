// No run overwrites its own outputs or a file it read, whatever races,
// signals and limits do. Each row is a way a run was once seen to lose data
// or to leave a temporary: two outputs of one name, a link swapped under a
// run, a signal or limit the run did not clean up after, a failed picture,
// standard output that could not be had, a symbol value out of range, a
// file name that adds lines to a text.
//
// Races are made by the preloaded shim (tests/shim) at a known point of the
// run, the creation of its Nth temporary, never by timing.
#include <signal.h>

#include <algorithm>
#include <filesystem>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {
const std::string PROG = "\x3E\x01\xC9";

struct Hazard {
  std::string name;
  std::vector<FileSpec> inputs;
  std::string setup;   // shell commands before the run (directories, links, traps)
  std::string before;  // shell words in front of the program; SHIM stands for the preloaded shim
  std::string args;    // shell text after the program; "$T" is the program for a second run
  int status = 0;      // the shell's status of the run: 128 + N for signal N
  std::vector<std::string> said;     // fragments the console holds
  std::vector<std::string> notSaid;  // fragments it must not hold
  std::vector<FileSpec> kept;        // files with exactly these bytes afterwards
  std::vector<std::string> absent;   // names that must not exist afterwards
  std::string check = {};            // shell text run afterwards...
  std::string checked = {};          // ...and its exact output
};

void PrintTo(const Hazard& h, std::ostream* os) { *os << h.name; }

// Every temporary left anywhere under the directory.
std::vector<std::string> temporariesUnder(const fs::path& root) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (error) break;
    if (it->path().filename().string().rfind(".torv", 0) == 0) found.push_back(it->path().string());
  }
  return found;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

void checkHazard(const Hazard& h) {
  ScratchDir dir;
  for (const FileSpec& input : h.inputs) dir.write(input.name, input.bytes);
  const std::string program = shellWord(TORVDIS_BINARY);
  const std::string script = "T=" + program + "\n" + h.setup + "\n" + replaced(h.before, "SHIM", preloadShim()) +
                             " \"$T\" " + h.args + "\necho \"status $?\"";
  const RunResult r = runShell(dir.path(), script);
  const std::size_t last = r.output.rfind("status ");
  ASSERT_NE(last, std::string::npos) << r.output;
  EXPECT_EQ(std::stoi(r.output.substr(last + 7)), h.status) << r.output;
  const std::string console = r.output.substr(0, last);
  for (const std::string& fragment : h.said) EXPECT_NE(console.find(fragment), std::string::npos) << fragment << "\nin\n" << console;
  for (const std::string& fragment : h.notSaid) EXPECT_EQ(console.find(fragment), std::string::npos) << fragment << "\nin\n" << console;
  for (const FileSpec& file : h.kept) {
    EXPECT_TRUE(dir.exists(file.name)) << file.name;
    EXPECT_EQ(dir.read(file.name), file.bytes) << file.name;
  }
  for (const std::string& name : h.absent) EXPECT_FALSE(dir.exists(name)) << name;
  EXPECT_EQ(temporariesUnder(dir.path()), std::vector<std::string>{}) << console;
  if (!h.check.empty()) {
    EXPECT_EQ(runShell(dir.path(), h.check).output, h.checked) << h.check;
  }
}

class RunHazard : public testing::TestWithParam<Hazard> {};

TEST_P(RunHazard, NothingLostNothingLeft) { checkHazard(GetParam()); }

const std::string SYMBOLS = "A EQU 7000H\n" + std::string(200, ';') + "\n";
const std::string LOGO_SYMBOLS = "LOGO SAB 8000H,8002H\n";
const std::string LOGO_PROG = "\x3E\x01\xC9\x7E\x81\x7E\x00\x00";

// A run of the signal's number ended by it at the creation of its first temporary.
Hazard signalled(const std::string& name, int signal) {
  return {.name = "Signal" + name,
          .inputs = {{"p.bin", PROG}, {"p.sym", "old\n"}},
          .before = "SHIM TORVDIS_AT_TEMPORARY=1 TORVDIS_THEN_RAISE=" + std::to_string(signal),
          .args = "p.bin /adr 7000H /sym",
          .status = 128 + signal,
          .kept = {{"p.sym", "old\n"}},
          .absent = {"p.lst"}};
}

// A symbol file the reader refuses at the line that says so.
Hazard refusedSymbols(const std::string& name, const std::string& symbols, const std::string& error) {
  return {.name = name,
          .inputs = {{"p.bin", PROG}, {"symbol.h", symbols}},
          .args = "p.bin /adr 7000H",
          .status = 1,
          .said = {error},
          .notSaid = {}};
}

std::vector<Hazard> hazards() {
  std::vector<Hazard> rows = {
      // Two outputs of one name: refused before any work, naming both. A
      // picture's name is known only once its area is reached: the picture
      // is refused there, the area stays lines of bytes, and the run fails.
      {.name = "ListingAndSymbolFileOfOneName",
       .inputs = {{"p.bin", PROG}},
       .args = "p.bin /adr 7000H -o out.sym /sym",
       .status = 1,
       .said = {"Invalid Source File Name.\n  out.sym: the symbol file would be the listing out.sym\n"},
       .notSaid = {"Input :"},
       .absent = {"out.sym"}},
      {.name = "ListingAndPageOfOneName",
       .inputs = {{"p.bin", PROG}},
       .args = "p.bin /adr 7000H -o out.html /html",
       .status = 1,
       .said = {"out.html: the page would be the listing out.html\n"},
       .absent = {"out.html"}},
      {.name = "SourceAndSymbolFileOfOneName",
       .inputs = {{"p.bin", PROG}},
       .args = "p.bin /adr 7000H /nc -o o.sym /sym",
       .status = 1,
       .said = {"o.sym: the symbol file would be the source o.sym\n"},
       .absent = {"o.sym"}},
      {.name = "SymbolFileLinkedToTheListing",
       .inputs = {{"p.bin", PROG}},
       .setup = "ln -s out.lst out.sym",
       .args = "p.bin /adr 7000H -o out.lst /sym",
       .status = 1,
       .said = {"out.sym: the symbol file would be the listing out.lst\n"},
       .absent = {"out.lst"}},
      {.name = "IncludedBytesOfTheSourcesName",
       .inputs = {{"prog.bin", LOGO_PROG}, {"symbol.h", LOGO_SYMBOLS}},
       .args = "prog.bin /adr 8000H /img /nc -o LOGO.bin",
       .status = 1,
       .said = {"Bitmap File [LOGO.bin] not crated.\n  LOGO.bin: the included bytes would be the source LOGO.bin\n"},
       .notSaid = {"DISASSEMBLY COMPLETE"},
       .kept = {{"prog.bin", LOGO_PROG}},
       .check = "grep -c INCBIN LOGO.bin; grep -c '^LOGO:' LOGO.bin",
       .checked = "0\n1\n"},
      {.name = "PictureOfTheListingsName",
       .inputs = {{"prog.bin", LOGO_PROG}, {"symbol.h", LOGO_SYMBOLS}},
       .args = "prog.bin /adr 8000H /img -o LOGO.bmp",
       .status = 1,
       .said = {"Bitmap File [LOGO.bmp] not crated.\n  LOGO.bmp: the picture would be the listing LOGO.bmp\n"},
       .notSaid = {"DISASSEMBLY COMPLETE"},
       .check = "grep -c INCBIN LOGO.bmp; grep -c 'DISASSEMBLY LIST OF .prog.bin.' LOGO.bmp",
       .checked = "0\n1\n"},

      // A link swapped under the run: after the check before the work, and
      // after the check at the opening.
      {.name = "SymbolOutputLinkedToTheSymbolFileAfterTheStart",
       .inputs = {{"p.bin", PROG}, {"syms.h", SYMBOLS}},
       .before = "SHIM TORVDIS_AT_TEMPORARY=1 TORVDIS_THEN_LINK=out.sym:syms.h",
       .args = "p.bin /adr 7000H --symbols syms.h -o out.lst /sym",
       .status = 1,
       .said = {"File Create Error.\n  out.sym: a file the run read\n"},
       .notSaid = {"Symbol File Created.", "DISASSEMBLY COMPLETE"},
       .kept = {{"syms.h", SYMBOLS}}},
      {.name = "SymbolOutputLinkedToTheSymbolFileWhileWritten",
       .inputs = {{"p.bin", PROG}, {"syms.h", SYMBOLS}},
       .before = "SHIM TORVDIS_AT_TEMPORARY=2 TORVDIS_THEN_LINK=out.sym:syms.h",
       .args = "p.bin /adr 7000H --symbols syms.h -o out.lst /sym",
       .status = 1,
       .said = {"File Write Error.\n  out.sym: a file the run read\n"},
       .notSaid = {"Symbol File Created.", "DISASSEMBLY COMPLETE"},
       .kept = {{"syms.h", SYMBOLS}}},
      // The directory moved and replaced by a link while the listing is
      // written: the listing lands where it was begun, and no temporary
      // stays behind in either place.
      {.name = "OutputDirectoryMovedMidRun",
       .inputs = {{"p.bin", PROG}, {"other/keep", "x"}, {"od/keep", "x"}},
       .before = "SHIM TORVDIS_AT_TEMPORARY=1 TORVDIS_THEN_MOVE=od:od.moved TORVDIS_THEN_LINK=od:other",
       .args = "p.bin /adr 7000H -o od/o.lst /sym /html /x",
       .status = 0,
       .said = {"DISASSEMBLY COMPLETE"},
       .check = "grep -c 'LD.A,001H' od.moved/o.lst; ls od.moved; ls other",
       .checked = "1\nkeep\no.lst\nkeep\no.html\no.sym\n"},

      // Signals and limits: every signal that ends a process by default
      // cleans up; one ignored at the start stays ignored; a file too large
      // for its limit is a write error.
      signalled("Hangup", SIGHUP),
      signalled("Interrupt", SIGINT),
      signalled("Quit", SIGQUIT),
      signalled("Terminate", SIGTERM),
      signalled("Pipe", SIGPIPE),
      signalled("User1", SIGUSR1),
      signalled("User2", SIGUSR2),
      signalled("Alarm", SIGALRM),
      signalled("VirtualAlarm", SIGVTALRM),
      signalled("Profile", SIGPROF),
      signalled("CpuLimit", SIGXCPU),
      signalled("Poll", SIGPOLL),
      {.name = "IgnoredSignalStaysIgnored",
       .inputs = {{"p.bin", PROG}},
       .setup = "trap '' USR1",
       .before = "SHIM TORVDIS_AT_TEMPORARY=1 TORVDIS_THEN_RAISE=" + std::to_string(SIGUSR1),
       .args = "p.bin /adr 7000H /sym",
       .said = {"Symbol File Created.\nDISASSEMBLY COMPLETE\n"}},
      {.name = "FileSizeSignalIsAWriteError",
       .inputs = {{"p.bin", PROG}, {"p.lst", "old\n"}},
       .before = "SHIM TORVDIS_AT_TEMPORARY=1 TORVDIS_THEN_RAISE=" + std::to_string(SIGXFSZ),
       .args = "p.bin /adr 7000H",
       .said = {"DISASSEMBLY COMPLETE\n"}},
      {.name = "FileSizeLimit",
       .inputs = {{"p.bin", std::string(8192, '\0')}, {"p.lst", "old\n"}},
       .setup = "ulimit -f 4",
       .args = "p.bin /adr 0",
       .status = 1,
       .said = {"File Write Error.\n  p.lst: File too large\n"},
       .notSaid = {"DISASSEMBLY COMPLETE"},
       .kept = {{"p.lst", "old\n"}}},
      // std::terminate ends in abort.
      {.name = "AbortRemovesTheTemporaries",
       .inputs = {{"p.bin", PROG}},
       .before = "SHIM TORVDIS_AT_TEMPORARY=1 TORVDIS_THEN_RAISE=" + std::to_string(SIGABRT),
       .args = "p.bin /adr 7000H /sym",
       .status = 128 + SIGABRT,
       .absent = {"p.lst", "p.sym"}},

      // A picture that could not be written fails the run.
      {.name = "PictureThatCannotBeWritten",
       .inputs = {{"p.bin", std::string(4, '\x01')}, {"symbol.h", "X SAB 0,3,1\n"}},
       .setup = "mkdir X.bmp",
       .args = "p.bin /adr 0 /img",
       .status = 1,
       .said = {"Bitmap File [X.bmp] not crated.\n"},
       .notSaid = {"DISASSEMBLY COMPLETE"}},

      // Standard output: the source needs no file, and standard output that
      // is closed fails the run.
      {.name = "SourceToStandardOutputCreatesNoFile",
       .inputs = {{"p.bin", PROG}},
       .before = "SHIM TORVDIS_DENY_CREATE=1",
       .args = "p.bin /adr 7000H /nc -o - 2>/dev/null",
       .said = {"\nORG\t7000H\n;\n\tLD\tA,001H\n\tRET\t\n"}},
      {.name = "ClosedStandardOutputForTheListing",
       .inputs = {{"p.bin", PROG}},
       .args = "p.bin /adr 7000H -o - >&-",
       .status = 1,
       .said = {"File Create Error.\n  standard output: Bad file descriptor\n"}},
      {.name = "ClosedStandardOutputForTheSource",
       .inputs = {{"p.bin", PROG}},
       .args = "p.bin /adr 7000H /nc -o - >&-",
       .status = 1,
       .said = {"standard output: Bad file descriptor\n"}},

      // Symbol values stay in 0-FFFFH, and an #IF must end.
      refusedSymbols("ProductOutOfRange", "X EQU 8000H*8000H*8000H\n",
                     "ERROR CODE:013 Operand Range Over\n X EQU 8000H*8000H*8000H\n  symbol.h line 1\n"),
      refusedSymbols("SumOutOfRange", "A EQU 0FFFFH+1\n",
                     "ERROR CODE:013 Operand Range Over\n A EQU 0FFFFH+1\n  symbol.h line 1\n"),
      refusedSymbols("DifferenceOutOfRange", "B EQU 0-1\n",
                     "ERROR CODE:013 Operand Range Over\n B EQU 0-1\n  symbol.h line 1\n"),
      refusedSymbols("ShiftOutOfRange", "C EQU 1<<16\n",
                     "ERROR CODE:013 Operand Range Over\n C EQU 1<<16\n  symbol.h line 1\n"),
      refusedSymbols("IntermediateOutOfRange", "D EQU (0FFFFH+1)-1\n",
                     "ERROR CODE:013 Operand Range Over\n D EQU (0FFFFH+1)-1\n  symbol.h line 1\n"),
      refusedSymbols("AreaEndOutOfRange", "SA 8000H,0FFFFH+2\n",
                     "ERROR CODE:013 Operand Range Over\n SA 8000H,0FFFFH+2\n  symbol.h line 1\n"),
      refusedSymbols("IfWithoutEndif", "A EQU 1\n#IF 0\nB EQU 2\n",
                     "ERROR CODE:019 Illegal [#if] - [#endif]\n #IF 0\n  symbol.h line 2\n"),
      {.name = "WrittenSymbolFileReadsBack",
       .inputs = {{"p.bin", PROG}, {"symbol.h", "A EQU 0FFFFH\nB EQU 0\nC EQU 7000H\n"}},
       .args = "p.bin /adr 7000H /sym && \"$T\" p.bin /adr 7000H --symbols p.sym -o q.lst",
       .said = {"Symbol File Created.\n"},
       .notSaid = {"ERROR", "had errors"}},

      // A name with control characters adds no line to any text.
      {.name = "NewlineInTheInputsNameOfTheSource",
       .inputs = {{"x\n\tDB\t0FFH\n;.bin", PROG}},
       .args = "\"$(printf 'x\\n\\tDB\\t0FFH\\n;.bin')\" /adr 7000H 7000H /nc /sym /html",
       .check = "cat x*.s > plain.s && pasmo --bin plain.s out.bin && wc -c < out.bin; "
                "cat x*.sym x*.html | grep -c '^.DB.0FFH'",
       .checked = "3\n0\n"},
      {.name = "NewlineInTheInputsNameOfTheListing",
       .inputs = {{"x\n\tDB\t0FFH\n;.bin", PROG}},
       .args = "\"$(printf 'x\\n\\tDB\\t0FFH\\n;.bin')\" /adr 7000H",
       .check = "cat x*.lst | grep -c '^.DB.0FFH'; cat x*.lst | grep -c 'x\\\\x0A\\\\tDB\\\\t0FFH\\\\x0A;.bin'",
       .checked = "0\n1\n"},
  };
  return rows;
}

INSTANTIATE_TEST_SUITE_P(OutputSafety, RunHazard, testing::ValuesIn(hazards()),
                         [](const testing::TestParamInfo<Hazard>& info) { return info.param.name; });

// Memory that runs out anywhere in the writing of the outputs fails the run
// with its message and leaves no temporary: never a crash, whatever
// allocation it is. (The address sanitizer brings an allocator of its own,
// which the shim cannot make fail; the scan then proves nothing, and says so.)
TEST(OutputSafety, AllocationFailureWhileWritingFailsCleanly) {
  ScratchDir dir;
  std::string image;
  for (int i = 0; i < 512; ++i) image.push_back(static_cast<char>((i * 37) ^ (i >> 3)));
  dir.write("p.bin", image);
  dir.write("symbol.h", "S EQU 10H\nT SAB 100H,107H,1\nSW 180H,18FH\n");
  int failed = 0;
  for (int point = 1; point <= 1200; point += 17) {
    const RunResult r = runWith(dir, preloadShim() + " TORVDIS_AT_TEMPORARY=1 TORVDIS_THEN_FAIL_ALLOCATION=" +
                                         std::to_string(point),
                                "p.bin /adr 0 /t /x /html /c /sym; echo \"status $?\"");
    const std::size_t last = r.output.rfind("status ");
    ASSERT_NE(last, std::string::npos) << r.output;
    const int status = std::stoi(r.output.substr(last + 7));
    EXPECT_TRUE(status == 0 || status == 1) << "allocation " << point << ": status " << status << "\n" << r.output;
    if (status == 1) {
      ++failed;
      // Said as the run's lack of memory, or as the write that lacked it.
      const bool said = r.output.find("Output Buffer Not Allocated.") != std::string::npos ||
                        r.output.find(": Cannot allocate memory\n") != std::string::npos;
      EXPECT_TRUE(said) << point << "\n" << r.output;
    }
    for (const std::string& left : temporariesUnder(dir.path())) {
      ADD_FAILURE() << left << " left by a failure at allocation " << point << "\n" << r.output;
      fs::remove(left);
    }
  }
  if (failed == 0) GTEST_SKIP() << "no allocation could be made to fail";
}

// The fuzz targets start from inputs of realistic size and shape: a
// disassembly seed as large as a cartridge ROM, symbol-file seeds with
// comments, includes and expressions.
TEST(OutputSafety, FuzzSeedsReachRealisticSizes) {
  const fs::path corpus = fs::path(TORVDIS_SOURCE_DIR) / "fuzz" / "corpus";
  std::uintmax_t largest = 0;
  for (const auto& seed : fs::directory_iterator(corpus / "disassembly")) largest = std::max(largest, seed.file_size());
  EXPECT_GE(largest, 16384u);
  bool written = false;
  for (const auto& seed : fs::directory_iterator(corpus / "symbol_file")) {
    ScratchDir dir;
    const std::string text = runShell(dir.path(), "cat " + shellWord(seed.path().string())).output;
    written = written || (text.find("#INCLUDE") != std::string::npos && text.find(';') != std::string::npos &&
                          text.find("<<") != std::string::npos && text.find("SAB") != std::string::npos);
  }
  EXPECT_TRUE(written) << "no symbol-file seed with an include, a comment and expressions";
}
}  // namespace
