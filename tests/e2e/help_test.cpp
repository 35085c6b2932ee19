// Help, version and the run without arguments, and the manual page as groff
// renders it.
#include <cstdlib>

#include "e2e_support.h"

namespace {
TEST(Help, EverySpellingPrintsTheUsageAndSucceeds) {
  ScratchDir dir;
  const RunResult help = runTorvdis(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: torvdis FILE", 0), 0u) << help.output;
  for (const char* option : {"/adr LOAD [EXEC]", "/bmp [ADDRESS]", "/ntab", "symbol.h", "Exit status"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
  for (const char* spelling : {"-h", "/?"}) {
    const RunResult other = runTorvdis(dir.path(), {spelling});
    EXPECT_EQ(other.status, 0) << spelling;
    EXPECT_EQ(other.output, help.output) << spelling;
  }
}

TEST(Help, VersionPrintsTheBanner) {
  ScratchDir dir;
  const RunResult version = runTorvdis(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, BANNER);
}

TEST(Help, NoArgumentsFailsAndShowsTheUsage) {
  ScratchDir dir;
  const RunResult none = runTorvdis(dir.path(), {});
  EXPECT_EQ(none.status, 1);
  const RunResult help = runTorvdis(dir.path(), {"--help"});
  EXPECT_EQ(none.output, BANNER + "Invalid Source File Name.\n\n" + help.output);
}

// Beside other arguments a help spelling is a file name, as any first argument.
TEST(Help, OnlyTheSoleArgumentIsAQuestion) {
  ScratchDir dir;
  const RunResult run = runTorvdis(dir.path(), {"--help", "/c"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            BANNER + "Input : --help \nInvalid File Name.\n  --help: No such file or directory\n");
}

// A symbol file that stops at an error still leaves the listing, but the
// run fails and says so last.
TEST(SymbolFileErrors, ListingIsWrittenAndTheRunFails) {
  ScratchDir dir;
  dir.write("p.bin", hexBytes("3E 01 C9"));
  dir.write("symbol.h", "A EQU 1\nB EQU NOPE\n");
  const RunResult run = runTorvdis(dir.path(), {"p.bin", "/adr", "7000H"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, BANNER +
                            "Read Symbol file.\nERROR CODE:010 Undefined LABEL\n B EQU NOPE\n  symbol.h line 2\n"
                            "Input : p.bin \n PASS 1 END \n PASS 2 END\nDISASSEMBLY COMPLETE\n"
                            "Symbol file had errors.\n");
  EXPECT_NE(dir.read("p.lst").find("LD\tA,001H"), std::string::npos);
}

TEST(ManualPage, RendersWithoutWarnings) {
  ScratchDir dir;
  const RunResult render =
      runShell(dir.path(), std::string("groff -man -ww -z ") + TORVDIS_SOURCE_DIR + "/doc/torvdis.1");
  EXPECT_EQ(render.status, 0);
  EXPECT_EQ(render.output, "");
}
}  // namespace
