// Help, version and the run without arguments, and the manual page as groff
// renders it.
#include <cstdlib>

#include "e2e_support.h"
#include "listing_frame.h"

namespace {
// The --help run sets the reference text: it must open with the synopsis, hold each listed phrase,
// and be printed byte for byte again, with status 0, for each of the other spellings.
TEST(Help, EverySpellingPrintsTheUsageAndSucceeds) {
  ScratchDir dir;
  const RunResult help = runTorvdis(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  // Searching backwards from offset 0 can only match at offset 0, so this passes only when the
  // output begins with the synopsis line.
  EXPECT_EQ(help.output.rfind("Usage: torvdis [OPTION [NUMBER...]]... FILE...", 0), 0u) << help.output;
  // Each phrase may appear anywhere in the output, so the order of the options in the usage is not
  // checked, only that each one is mentioned.
  for (const char* option : {"/adr, --address LOAD [EXEC]", "/bmp, --bitmap [ADDRESS]", "/ntab", "--jobs N", "symbol.h",
                             "Exit status"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
  for (const char* spelling : {"-h", "/?"}) {
    const RunResult other = runTorvdis(dir.path(), {spelling});
    EXPECT_EQ(other.status, 0) << spelling;
    EXPECT_EQ(other.output, help.output) << spelling;
  }
}

// The version run prints the banner and nothing else; every failing run in this file also starts
// its console with that same banner.
TEST(Help, VersionPrintsTheBanner) {
  ScratchDir dir;
  const RunResult version = runTorvdis(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, BANNER);
}

// With nothing on the command line the run fails with status 1. Its console is the banner, the
// complaint about the source file name, a blank line and then the whole help text, taken from a
// --help run in the same directory.
TEST(Help, NoArgumentsFailsAndShowsTheUsage) {
  ScratchDir dir;
  const RunResult none = runTorvdis(dir.path(), {});
  EXPECT_EQ(none.status, 1);
  const RunResult help = runTorvdis(dir.path(), {"--help"});
  EXPECT_EQ(none.output, BANNER + "Invalid Source File Name.\n\n" + help.output);
}

// Beside other arguments a help spelling is refused; a file of that name
// follows --.
TEST(Help, OnlyTheSoleArgumentIsAQuestion) {
  ScratchDir dir;
  const RunResult run = runTorvdis(dir.path(), {"--help", "/c"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, BANNER + "Invalid Parameters.\n  --help: only as the sole argument\n");
  // After -- the word is read as a file name, so the run gets as far as opening the input and
  // fails because the scratch directory holds no such file. The blank after the name is part of
  // the expected line.
  const RunResult file = runTorvdis(dir.path(), {"/c", "--", "--help"});
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.output, BANNER + "Input : --help \nInvalid File Name.\n  --help: No such file or directory\n");
}

// A symbol file that stops at an error still leaves the listing, but the
// run fails and says so last.
TEST(SymbolFileErrors, ListingIsWrittenAndTheRunFails) {
  ScratchDir dir;
  dir.write("p.bin", hexBytes("3E 01 C9"));
  dir.write("symbol.h", "A EQU 1\nB EQU NOPE\n");
  const RunResult run = runTorvdis(dir.path(), {"p.bin", "/adr", "7000H"});
  EXPECT_EQ(run.status, 1);
  const std::string symbolError = "Read Symbol file.\nERROR CODE:010 Undefined LABEL\n B EQU NOPE\n  symbol.h line 2\n";
  // The console is the normal two-pass console with the symbol error placed before the input line,
  // followed by the closing complaint that turns the status into 1.
  EXPECT_EQ(run.output, passConsole("p.bin", 2, {.beforeInput = symbolError}) + "Symbol file had errors.\n");
  // The listing is still complete: its first two bytes, 3E 01, are written as LD A,001H.
  EXPECT_NE(dir.read("p.lst").find("LD\tA,001H"), std::string::npos);
}

// groff is run with every warning enabled on each device. Its error stream goes into the captured
// output while the rendered page is thrown away, so any warning leaves the output non-empty.
TEST(ManualPage, RendersWithoutWarnings) {
  ScratchDir dir;
  for (const char* device : {"-z", "-Tutf8", "-Tascii"}) {
    SCOPED_TRACE(device);
    const RunResult render = runShell(dir.path(), std::string("groff -man -ww ") + device + " " + TORVDIS_SOURCE_DIR +
                                                      "/doc/torvdis.1 2>&1 >/dev/null");
    EXPECT_EQ(render.status, 0);
    EXPECT_EQ(render.output, "");
  }
}

// What a reader looks up in the manual page: the symbol-file language, the
// trace and the cross-reference, and every message the program prints (as
// the page renders, so that a formatting slip shows too).
TEST(ManualPage, CoversTheSymbolFileAndEveryMessage) {
  ScratchDir dir;
  // After rendering, col -b strips the overstrikes used for bold and underline, and tr turns each
  // run of blanks, tabs and newlines into a single space. A phrase that the page wraps across
  // lines therefore still matches as one piece of text.
  const RunResult page = runShell(dir.path(), std::string("groff -man -Tascii ") + TORVDIS_SOURCE_DIR +
                                                  "/doc/torvdis.1 2>/dev/null | col -b | tr -s ' \\t\\n' '   '");
  ASSERT_EQ(page.status, 0);
  // Each entry must appear character for character in the flattened page. The entries are grouped
  // as the comments inside the list show.
  const char* const shown[] = {
      // sections and the symbol-file language
      "SYMBOL FILE", "DIAGNOSTICS", "NAME: EQU expr", "[NAME:] SA start[,end[,size]]", "SAW, SAS, SAB",
      "#INCLUDE(file)", "#IF expr, #ELSE, #ENDIF", "<< >>", ".H (shifted right by 8)",
      // /t, /x and the long options
      "TRACE: n code bytes, n data bytes, n entry points", "; not referenced", "REFS column", "--output FILE",
      "--symbols FILE", "--no-symbols", "--utf8", "U+FF61",
      // command line and files
      "Invalid Parameters.", "Invalid Source File Name.", "Invalid File Name.", "Address not defined.",
      "File seek error.", "File read error.", "File open error.", "File no data.", "File Create Error.",
      "File Write Error.", "List File Write Error.", "Output Buffer Not Allocated.", "Read Buffer Not Allocated.",
      "Warning: No more labels can be added.", "7000 is decimal (1B58H); write 7000H for hexadecimal",
      // loaders
      "Illigal data", "Illigal address data", "Illigal Address expected found", "Illigal Type = 06", "Sum Error.",
      "Buffer over flow.", "Line Length is Too Long", "PBF File Read Error.", "BAS File Read Error.",
      "No cmt(binary) Format.", "Checksum 0x90 0x91 error.", "Read to end of file.", "Detect Auto Loader.",
      "Detect unknown data.", "Illigal bitmap data file.", "Pixel Size = 192 x 32", "Color = 1",
      // symbol file
      "Read Symbol file.", "ERROR CODE:", "WARNING CODE:", "symbol.h line 3", "Symbol file had errors.",
      "002 Line Length is Too Long", "003 Oprand Length is Too Long", "004 LABEL Length is Too Long",
      "Label too long.[NAME]", "006 Illegal Operand", "007 Illegal ['']or[(]or[)]", "008 LABEL Already Defined",
      "009 LABEL Type Mismatch", "010 Undefined LABEL", "011 Could Not Defined LABEL",
      "012 Operation Type Mismatch", "014 Could Not Calculate", "016 SA Address Already Defined",
      "017 Invalid Include File Name", "018 Could Not Nest Include", "019 Illegal [#if] - [#endif]",
      "020 Labels of the same value exist",
      // outputs
      "PASS 1 END", "DISASSEMBLY COMPLETE", "Bin File Created.", "Bmp File Created.", "Bmp(mono) File Created.",
      "DB format File Created.", "PBF format File Created.", "BASIC format File Created.",
      "PJ HEX format File Created.", "INTEL HEX format File Created.", "CMT format File Created.",
      "HTML File Created.", "Symbol File Created.", "Done.", "Bitmap File [Img8000.bmp] not crated."};
  for (const char* text : shown) EXPECT_NE(page.output.find(text), std::string::npos) << text;
}
}  // namespace
