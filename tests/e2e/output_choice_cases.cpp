// The output and the symbol file chosen by name (--output, --symbols,
// --no-symbols), the command line without an argument cap, and the note on a
// decimal /adr number.
#include "e2e_support.h"
#include "listing_frame.h"

namespace {
// The bytes 3E 01 C9 decode as LD A,1 and RET, which the expected listing shows at 7000H and
// 7002H.
const std::string PROG = "\x3E\x01\xC9";
// The listing that every successful listing run of PROG at 7000H must write byte for byte; the end
// of 7002H is the address of its last byte, the RET.
const std::string LISTING = listingFile("p.bin",
                                        "7000: 3E01\t\"> \"\t\tLD\tA,001H\n"
                                        "7002: C9\t\"\xC9\"\t\tRET\t\n",
                                        {.start = 0x7000, .end = 0x7002});
// Names 7000H ENTRY: it is a valid chosen symbol file, the symbol.h that an output may not
// overwrite, and the source of the "ENTRY:" label in the piped listing.
const std::string NAMED = "ENTRY EQU 7000H\n";

// Pads the three base arguments up to count by alternating "/c" (added at odd sizes) and "/ntab"
// (at even sizes). For example, many(9) adds /c, /ntab, /c, /ntab, /c, /ntab; a count of three or
// less returns the base three unchanged.
std::vector<std::string> many(std::size_t count) {
  std::vector<std::string> args{"p.bin", "/adr", "7000H"};
  while (args.size() < count) args.push_back(args.size() % 2 == 0 ? "/ntab" : "/c");
  return args;
}

const std::vector<E2ECase> outputChoiceCases = {
    // No cap: nine, and a few hundred, arguments are as good as two.
    {.name = "NineArgumentsAccepted",
     .inputs = {{"p.bin", PROG}},
     .args = many(9),
     .expectedStdout = passConsole("p.bin")},
    {.name = "HundredsOfArgumentsAccepted",
     .inputs = {{"p.bin", PROG}},
     .args = many(400),
     .expectedStdout = passConsole("p.bin")},
    {.name = "OutputNamedByOption",
     .inputs = {{"p.bin", PROG}, {"out/.keep", ""}},
     .args = {"p.bin", "/adr", "7000H", "--output", "out/listing.txt"},
     .expectedStdout = passConsole("p.bin"),
     .expectedFiles = {{"out/listing.txt", LISTING}},
     .absentFiles = {"p.lst"}},
    {.name = "ShortOutputOptionForAConversion",
     .inputs = {{"p.bin", PROG}, {"out/.keep", ""}},
     .args = {"p.bin", "/adr", "7000H", "/hex", "-o", "out/p.hex"},
     .expectedStdout = BANNER + "Input : p.bin \nINTEL HEX format File Created.\n",
     .expectedFiles = {{"out/p.hex", ":037000003E01C985\n:00000001FF\n"}},
     .absentFiles = {"p.ihx"}},
    // The chosen name gets the protections of a derived one.
    {.name = "OutputOptionCannotNameTheInput",
     .inputs = {{"p.bin", PROG}},
     .args = {"p.bin", "/adr", "7000H", "-o", "./p.bin"},
     .expectedStdout = BANNER + "Invalid Source File Name.\n  ./p.bin: the output would be the input file\n",
     .expectedFiles = {{"p.bin", PROG}},
     .exitStatus = 1},
    {.name = "OutputOptionCannotNameTheSymbolFile",
     .inputs = {{"p.bin", PROG}, {"symbol.h", NAMED}},
     .args = {"p.bin", "/adr", "7000H", "-o", "symbol.h"},
     .expectedStdout = BANNER + "Read Symbol file.\nInvalid Source File Name.\n  symbol.h: the output would be the symbol file symbol.h\n",
     .expectedFiles = {{"symbol.h", NAMED}},
     .exitStatus = 1},
    {.name = "OutputInAMissingDirectory",
     .inputs = {{"p.bin", PROG}},
     .args = {"p.bin", "/adr", "7000H", "/b", "-o", "none/p2.bin"},
     .expectedStdout = BANNER + "Input : p.bin \nFile Create Error.\n  none/p2.bin: No such file or directory\n",
     .exitStatus = 1},
    {.name = "SymbolOutputFollowsTheChosenOutput",
     .inputs = {{"p.bin", PROG}, {"out/.keep", ""}},
     .args = {"p.bin", "/adr", "7000H", "/sym", "-o", "out/q.lst"},
     .expectedStdout = passConsole("p.bin", 2, {.afterFinalPass = "Symbol File Created.\n"}),
     .expectedFiles = {{"out/q.lst", LISTING}},
     .absentFiles = {"p.sym", "p.lst"}},
    {.name = "OutputOptionWithoutName",
     .inputs = {{"p.bin", PROG}},
     .args = {"p.bin", "/adr", "7000H", "-o"},
     .expectedStdout = BANNER + "Invalid Parameters.\n  --output: a file name must follow\n",
     .exitStatus = 1},
    {.name = "SymbolsFromAChosenFile",
     .inputs = {{"p.bin", PROG}, {"symbol.h", "BROKEN\n"}, {"my.sym", NAMED}},
     .args = {"p.bin", "/adr", "7000H", "--symbols", "my.sym", "-o", "p.txt"},
     .expectedStdout = passConsole("p.bin", 2, {.beforeInput = "Read Symbol file.\n"})},
    {.name = "ChosenSymbolFileMustExist",
     .inputs = {{"p.bin", PROG}},
     .args = {"p.bin", "/adr", "7000H", "--symbols", "my.h"},
     .expectedStdout = BANNER + "Invalid File Name.\n  my.h: No such file or directory\n",
     .exitStatus = 1,
     .absentFiles = {"p.lst"}},
    {.name = "ChosenSymbolFileErrorNamesIt",
     .inputs = {{"p.bin", PROG}, {"my.h", "\nX EQU NOPE\n"}},
     .args = {"p.bin", "/adr", "7000H", "--symbols", "my.h"},
     .expectedStdout = passConsole("p.bin", 2,
                                   {.beforeInput = "Read Symbol file.\nERROR CODE:010 Undefined LABEL\n"
                                                   " X EQU NOPE\n  my.h line 2\n"}) +
                       "Symbol file had errors.\n",
     .exitStatus = 1},
    {.name = "NoSymbolsIgnoresSymbolH",
     .inputs = {{"p.bin", PROG}, {"symbol.h", "X EQU NOPE\n"}},
     .args = {"p.bin", "/adr", "7000H", "--no-symbols"},
     .expectedStdout = passConsole("p.bin"),
     .expectedFiles = {{"p.lst", LISTING}}},
    {.name = "DecimalAddressIsNoted",
     .inputs = {{"p.bin", PROG}},
     .args = {"p.bin", "/adr", "28672", "7000", "/b", "-o", "q.bin"},
     .expectedStdout = BANNER + "  7000 is decimal (1B58H); write 7000H for hexadecimal\nInput : p.bin \nBin File Created.\n",
     .expectedFiles = {{"q.bin", PROG}}},
};
INSTANTIATE_E2E(OutputChoice, outputChoiceCases);

// With --output -, the listing is the standard output and every message goes
// to standard error, so that the listing can go down a pipe.
TEST(StandardOutput, ListingOnStdoutMessagesOnStderr) {
  ScratchDir dir;
  dir.write("p.bin", PROG);
  dir.write("symbol.h", NAMED);
  // Standard error goes to err.txt and standard output goes through cat into out.txt, so only the
  // listing passes down the pipe.
  const RunResult run = runShell(dir.path(), std::string(TORVDIS_BINARY) +
                                                 " p.bin /adr 7000H --output - 2>err.txt | cat > out.txt");
  EXPECT_EQ(run.status, 0) << run.output;
  // Both streams are redirected inside the shell command, so nothing reaches what runShell
  // captures.
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(dir.read("err.txt"), passConsole("p.bin", 2, {.beforeInput = "Read Symbol file.\n"}));
  // "-" names standard output and never a file: neither the derived p.lst nor a file called "-"
  // may appear.
  EXPECT_FALSE(dir.exists("p.lst"));
  EXPECT_FALSE(dir.exists("-"));
  // The same bytes as the listing file of the same run in UTF-8, which text
  // tools down the pipe read as text.
  const RunResult file = runTorvdis(dir.path(), {"p.bin", "/adr", "7000H", "--utf8"});
  // A second run in the same directory writes p.lst with --utf8; the piped listing must equal it,
  // so standard output gets the UTF-8 form.
  EXPECT_EQ(file.status, 0);
  const std::string listing = dir.read("p.lst");
  EXPECT_NE(listing.find("ENTRY:"), std::string::npos);
  // Compared through describeBytes on both sides, so a mismatch is reported in that form rather
  // than as raw text.
  EXPECT_EQ(describeBytes(dir.read("out.txt")), describeBytes(listing));
}

TEST(StandardOutput, SourceAndTextConversions) {
  ScratchDir dir;
  dir.write("p.bin", PROG);
  // 2>/dev/null drops the console messages, so source.output holds only the source that /nc wrote
  // to standard output.
  const RunResult source = runShell(dir.path(), std::string(TORVDIS_BINARY) + " p.bin /adr 7000H /nc -o - 2>/dev/null");
  EXPECT_EQ(source.status, 0);
  EXPECT_NE(source.output.find("ORG\t7000H\n"), std::string::npos) << source.output;
  EXPECT_NE(source.output.find("\tLD\tA,001H\n"), std::string::npos) << source.output;
  // Writing the source to standard output must leave no _torv_nc.tmp behind in the directory.
  EXPECT_FALSE(dir.exists("_torv_nc.tmp"));
  // The Intel HEX records must be exactly the same as those that /hex writes to p.ihx.
  const RunResult hex = runShell(dir.path(), std::string(TORVDIS_BINARY) + " p.bin /adr 7000H /hex -o - 2>/dev/null");
  EXPECT_EQ(hex.status, 0);
  EXPECT_EQ(hex.output, ":037000003E01C985\n:00000001FF\n");
  // The redirections apply left to right: 2>&1 sends standard error to the captured stream before
  // >/dev/null discards standard output. As a result, binary.output holds only the messages.
  const RunResult binary = runShell(dir.path(), std::string(TORVDIS_BINARY) + " p.bin /adr 7000H /b -o - 2>&1 >/dev/null");
  EXPECT_EQ(binary.status, 1);
  // The refusal comes before any work is done: the run exits with status 1 and names both --output
  // - and /b.
  EXPECT_EQ(binary.output, BANNER + "Invalid Parameters.\n  --output -: standard output takes text only; /b writes bytes\n");
  // The refused run must not fall back to writing the derived listing file either.
  EXPECT_FALSE(dir.exists("p.lst"));
}
}  // namespace
