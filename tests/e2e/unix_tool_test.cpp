// torvdis in a shell: listings that pipe as text, GNU options, the standard
// input, part of an image, several files in one call.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "e2e_support.h"
#include "support/html_checks.h"

namespace {
// The ROM image that most tests here copy into their scratch directory as cbios.rom.
const std::string CBIOS = "/usr/share/cbios/cbios_main_msx1.rom";
// The binary's path as returned by shellWord; it is used wherever a test builds a command line for
// runShell, while runTorvdis takes the arguments as a list.
const std::string TORVDIS = shellWord(TORVDIS_BINARY);

// Reads the whole file in binary mode, so every byte value reaches the string unchanged.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Counts lines, not occurrences: a line holding the word twice adds one, because the comparison's
// bool adds 0 or 1.
std::size_t linesHolding(const std::string& text, const std::string& word) {
  std::istringstream lines(text);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line);) count += line.find(word) != std::string::npos;
  return count;
}

// The listing's lines that belong to the addresses first..last: the lines
// with an address in the range and the comment lines under them.
std::vector<std::string> linesWithin(const std::string& listing, unsigned first, unsigned last) {
  // An addressed line starts with four upper-case hex digits, a colon and a space.
  static const std::regex addressed("^([0-9A-F]{4}): ");
  std::vector<std::string> out;
  std::istringstream lines(listing);
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, addressed)) {
      // Base 16, so "0100" gives 256.
      const unsigned address = std::stoul(match[1], nullptr, 16);
      // Each addressed line decides anew whether the lines from it on belong; with 100H..1FFH,
      // "0100: ..." opens, a following "; ..." stays in, "0200: ..." closes.
      inside = address >= first && address <= last;
    } else if (line.rfind(";", 0) != 0) {
      inside = false;
    }
    if (inside) out.push_back(line);
  }
  return out;
}

// Counts the CALL lines in the listing written to a file, then the same lines in the listing
// written to standard output, through grep; equal counts show that no line is lost on the pipe.
TEST(Pipes, ListingOnStandardOutputKeepsEveryLineForGrep) {
  ScratchDir dir;
  dir.write("cbios.rom", bytesOf(CBIOS));
  const RunResult file = runTorvdis(dir.path(), {"cbios.rom", "/adr", "0", "/t", "--utf8"});
  ASSERT_EQ(file.status, 0) << file.output;
  const std::size_t calls = linesHolding(dir.read("cbios.lst"), "CALL");
  ASSERT_GT(calls, 200u);
  // The console is dropped, so only the listing reaches grep -c.
  const RunResult piped = runShell(dir.path(), TORVDIS + " cbios.rom /adr 0 /t -o - 2>/dev/null | grep -c CALL");
  EXPECT_EQ(piped.output, std::to_string(calls) + "\n");
  // The machine's bytes, as in a file, on request.
  const RunResult machine = runTorvdis(dir.path(), {"cbios.rom", "/adr", "0", "/t"});
  ASSERT_EQ(machine.status, 0);
  const RunResult bytes =
      runShell(dir.path(), TORVDIS + " cbios.rom /adr 0 /t --machine-bytes -o - 2>/dev/null > bytes.lst");
  EXPECT_EQ(bytes.status, 0);
  // The == comparison keeps a failure from printing two whole listings, as EXPECT_EQ would.
  EXPECT_TRUE(dir.read("bytes.lst") == dir.read("cbios.lst"));
}

// The slash spelling is the reference; each long spelling must give the same bytes, whether the
// file comes first or last, the value follows = or a space, an option is shortened, as with --xr,
// or -- ends the options.
TEST(GnuOptions, LongSpellingsEqualTheSlashOnesByteForByte) {
  ScratchDir dir;
  dir.write("cbios.rom", bytesOf(CBIOS));
  const RunResult slash = runShell(dir.path(), TORVDIS + " cbios.rom /t /x /adr 0 -o - 2>/dev/null > slash.lst");
  ASSERT_EQ(slash.status, 0);
  const std::string expected = dir.read("slash.lst");
  // Guards against passing by comparing two empty outputs.
  ASSERT_GT(expected.size(), 100000u);
  for (const char* args : {"--trace --xref cbios.rom --address 0 -o -", "--trace --xr --address=0 --output=- cbios.rom",
                           "/t --xref -o- --address 0 -- cbios.rom"}) {
    const RunResult run = runShell(dir.path(), TORVDIS + " " + args + " 2>/dev/null > long.lst");
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_TRUE(dir.read("long.lst") == expected) << args;
  }
}

TEST(GnuOptions, DashesEndTheOptionsAndRefusalsSuggestTheNearest) {
  ScratchDir dir;
  // The file's name starts with a dash, so it is taken as a FILE only after "--".
  dir.write("-p.bin", "\x3E\x01\xC9");
  const RunResult ended = runTorvdis(dir.path(), {"--address", "7000H", "--output=p.lst", "--", "-p.bin"});
  EXPECT_EQ(ended.status, 0) << ended.output;
  EXPECT_TRUE(dir.exists("p.lst"));
  // Each case holds the arguments and the message line they must produce; the run's output has to
  // hold it as a whole line, indented by two spaces.
  const struct {
    std::vector<std::string> args;
    std::string detail;
  } refused[] = {
      {{"-p.bin"}, "-p.bin: no such option (torvdis --help lists them); did you mean --pbf?"},
      {{"p.bin", "--comets"}, "--comets: no such option (torvdis --help lists them); did you mean --comments?"},
      {{"p.bin", "/tarce"}, "/tarce: no such option (torvdis --help lists them); did you mean /t (--trace)?"},
      {{"p.bin", "--so"}, "--so: could be --source --source-addresses"},
      {{"p.bin", "--trace=yes"}, "--trace=yes: --trace takes no value"},
      {{"p.bin", "--address=1,x"}, "--address=1,x: x is no operand of --address"},
      {{"p.bin", "/adr", "0", "0", "0", "0", "0", "0", "0"},
       "0: a number where an option is expected (numbers follow /adr, /bmp, /mono, --from, --to)"},
      {{"/t", "/c"}, "no FILE among the arguments"},
  };
  for (const auto& r : refused) {
    const RunResult run = runTorvdis(dir.path(), r.args);
    EXPECT_EQ(run.status, 1) << r.detail;
    EXPECT_NE(run.output.find("\n  " + r.detail + "\n"), std::string::npos) << run.output;
  }
}

TEST(StandardInput, ReadsAsTheFileWould) {
  ScratchDir dir;
  // An Intel HEX fixture from the source tree.
  const std::string ihx = bytesOf(std::string(TORVDIS_SOURCE_DIR) + "/tests/fixtures/sdcc/sort.ihx");
  dir.write("prog.ihx", ihx);
  const RunResult file = runShell(dir.path(), TORVDIS + " prog.ihx -o - 2>/dev/null");
  ASSERT_EQ(file.status, 0);
  // On the standard input, --input-name gives back the name the listing would show for the file,
  // so the two outputs must match exactly.
  const RunResult named =
      runShell(dir.path(), "cat prog.ihx | " + TORVDIS + " - --format ihx --input-name prog.ihx -o - 2>/dev/null");
  EXPECT_EQ(named.status, 0);
  EXPECT_TRUE(named.output == file.output);
  // Without a name the input is "-"; Intel HEX is recognised by its content.
  std::string unnamed = file.output;
  // Ten is the length of "[prog.ihx]"; every occurrence becomes "[-]", the name the listing shows
  // for an unnamed standard input.
  for (std::size_t at; (at = unnamed.find("[prog.ihx]")) != std::string::npos;) unnamed.replace(at, 10, "[-]");
  // Both with and without --format, and with no -o at all, the listing goes to standard output;
  // the check below shows no "-.lst" is made.
  for (const char* args : {"- --format ihx -o -", "-"}) {
    const RunResult run = runShell(dir.path(), "cat prog.ihx | " + TORVDIS + " " + args + " 2>/dev/null");
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_TRUE(run.output == unnamed) << args;
  }
  EXPECT_FALSE(dir.exists("-.lst"));
  // Bytes that could be anything need their format named.
  const RunResult raw = runShell(dir.path(), "printf '\\076\\001\\311' | " + TORVDIS + " - /adr 7000H 2>&1");
  EXPECT_EQ(raw.status, 1);
  EXPECT_NE(raw.output.find("  -: the format of the standard input is not certain; name it with --format\n"),
            std::string::npos);
  const RunResult binary = runShell(dir.path(), "cat prog.ihx | " + TORVDIS + " - /b 2>&1");
  EXPECT_EQ(binary.status, 1);
  EXPECT_NE(binary.output.find("  -: /b of the standard input needs --output FILE\n"), std::string::npos);
  const RunResult converted = runShell(dir.path(), "cat prog.ihx | " + TORVDIS + " - /b -o p.bin");
  EXPECT_EQ(converted.status, 0) << converted.output;
  EXPECT_TRUE(dir.exists("p.bin"));
}

// Each range's lines in the part's listing must equal the same lines in the whole listing, and no
// addressed line outside the range may appear; ranges start and end mid-image, at its start and at
// its end.
TEST(AddressRange, ListingHoldsThePartOfTheWholeListing) {
  ScratchDir dir;
  dir.write("cbios.rom", bytesOf(CBIOS));
  const RunResult whole = runTorvdis(dir.path(), {"cbios.rom", "/adr", "0", "/t", "/x", "-o", "whole.lst"});
  ASSERT_EQ(whole.status, 0);
  const std::string full = dir.read("whole.lst");
  for (const auto& [first, last] : {std::pair{0x100u, 0x1FFu}, std::pair{0x103u, 0x2000u}, std::pair{0u, 0x10u},
                                    std::pair{0x7E14u, 0x7FFFu}}) {
    // Decimal strings, so --from and --to are checked with plain numbers too, in both the space
    // and the = form.
    const std::string from = std::to_string(first);
    const std::string to = std::to_string(last);
    const RunResult part =
        runTorvdis(dir.path(), {"cbios.rom", "/adr", "0", "/t", "/x", "--from", from, "--to=" + to, "-o", "part.lst"});
    ASSERT_EQ(part.status, 0) << part.output;
    const std::string listing = dir.read("part.lst");
    const std::vector<std::string> lines = linesWithin(full, first, last);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(linesWithin(listing, first, last), lines) << from << ".." << to;
    EXPECT_EQ(linesWithin(listing, 0, 0xFFFF).size(), lines.size()) << from << ".." << to;
    // The map list is the whole run's.
    EXPECT_EQ(listing.substr(listing.find("MAP LIST")), full.substr(full.find("MAP LIST")));
  }
  // A fill that begins before the part shows as the fill of the part's bytes.
  const RunResult part = runTorvdis(dir.path(), {"cbios.rom", "/adr", "0", "/t", "--from", "7F00H", "-o", "part.lst"});
  ASSERT_EQ(part.status, 0) << part.output;
  EXPECT_EQ(linesWithin(dir.read("part.lst"), 0, 0xFFFF),
            std::vector<std::string>{"7F00: 00000000\t\"    \"\t\tDEFS\t256,000H\t\t; 7F00H-7FFFH"});
}

// The page of a part shows the part's rows; every link leads to one of them.
TEST(AddressRange, PageShowsThePartWithNoLinkLeadingNowhere) {
  ScratchDir dir;
  dir.write("cbios.rom", bytesOf(CBIOS));
  const RunResult part =
      runTorvdis(dir.path(), {"cbios.rom", "/adr", "0", "/t", "/x", "/html", "--from", "100H", "--to", "1FFH"});
  ASSERT_EQ(part.status, 0) << part.output;
  const std::string page = dir.read("cbios.html");
  EXPECT_EQ(html_checks::tidyReport(dir.path() / "cbios.html"), "");
  EXPECT_EQ(html_checks::unresolvedLinks(page), std::vector<std::string>{});
  EXPECT_GT(html_checks::internalLinkCount(page), 50u);
  // One row inside 100H..1FFH is shown, and the rows just outside at either end are not.
  EXPECT_NE(page.find("<td>0102<"), std::string::npos);
  EXPECT_EQ(page.find("<td>0200<"), std::string::npos);
  EXPECT_EQ(page.find("<td>00FF<"), std::string::npos);
}

TEST(AddressRange, SourceOfAPartAssemblesIntoExactlyItsBytes) {
  ScratchDir dir;
  const std::string rom = bytesOf(CBIOS);
  dir.write("cbios.rom", rom);
  // 0101H and 0D14H fall inside instructions; 268FH lies in a text area.
  for (const auto& [first, last] : {std::pair{0x100u, 0x1FFu}, std::pair{0x101u, 0xD14u}, std::pair{0x2680u, 0x26A0u}}) {
    SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(last));
    const RunResult part = runTorvdis(dir.path(), {"cbios.rom", "/adr", "0", "/t", "/nc", "--from", std::to_string(first),
                                                   "--to", std::to_string(last), "-o", "part.s"});
    ASSERT_EQ(part.status, 0) << part.output;
    const RunResult assembled = runShell(dir.path(), "pasmo part.s part.bin");
    ASSERT_EQ(assembled.status, 0) << assembled.output;
    // With /adr 0 an address is also the offset in the ROM, so 100H..1FFH is substr(256, 256).
    EXPECT_TRUE(dir.read("part.bin") == rom.substr(first, last - first + 1));
  }
  // The image ends at 7FFFH, so a part starting at 9000H holds nothing and is refused.
  const RunResult outside = runTorvdis(dir.path(), {"cbios.rom", "/adr", "0", "--from", "9000H", "-o", "x.lst"});
  EXPECT_EQ(outside.status, 1);
  // A part is refused for the /b conversion.
  const RunResult conversion = runTorvdis(dir.path(), {"cbios.rom", "/adr", "0", "--to", "100H", "/b"});
  EXPECT_EQ(conversion.status, 1);
}

TEST(SeveralFiles, EqualSeparateRunsInOutputsConsoleAndStatus) {
  ScratchDir dir;
  const std::string rom = bytesOf(CBIOS);
  // Three cassette images of parts of a ROM, and one file that is missing.
  const std::vector<std::string> names = {"a.cmt", "b.cmt", "none.cmt", "c.cmt"};
  for (const char* name : {"a", "b", "c"}) {
    // Sizes 2000, 3500 and 5000 bytes for a, b and c.
    const std::size_t size = 2000 + 1500 * static_cast<std::size_t>(name[0] - 'a');
    dir.write(std::string(name) + ".bin", rom.substr(0, size));
    ASSERT_EQ(runTorvdis(dir.path(), {std::string(name) + ".bin", "/adr", "0", "/cmt"}).status, 0);
  }
  std::string consoles;
  std::map<std::string, std::string> listings;
  int anyFailed = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const RunResult one = runTorvdis(dir.path(), {names[i], "/t"});
    // The expected console of one run over all FILEs: each separate run's output without its
    // banner, under a "==> name <==" header, with a blank line between headers.
    consoles += (i == 0 ? "==> " : "\n==> ") + names[i] + " <==\n" + one.output.substr(BANNER.size());
    // The OR of the statuses is nonzero once any run fails, as the run over the missing file does.
    anyFailed |= one.status;
    // The listing is named after the first letter, so none.cmt would give n.lst, which never
    // appears.
    const std::string listing = names[i].substr(0, 1) + ".lst";
    if (dir.exists(listing)) listings[listing] = dir.read(listing);
  }
  ASSERT_EQ(listings.size(), 3u);
  for (const char* jobs : {"1", "2", "4"}) {
    SCOPED_TRACE(jobs);
    // Removed before each run so that every listing compared below is written by that run.
    for (const auto& [name, bytes] : listings) std::filesystem::remove(dir.path() / name);
    const RunResult all = runTorvdis(dir.path(), {"a.cmt", "b.cmt", "none.cmt", "c.cmt", "/t", "-j", jobs});
    EXPECT_EQ(all.status, anyFailed);
    // The console follows the order of the arguments, whatever the number of jobs.
    EXPECT_EQ(all.output, BANNER + consoles);
    for (const auto& [name, bytes] : listings) EXPECT_TRUE(dir.read(name) == bytes) << name;
  }
  // --output names a directory for them, and nothing else.
  const RunResult refused = runTorvdis(dir.path(), {"a.cmt", "b.cmt", "-o", "x.lst"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("  --output x.lst: with several FILEs, --output names a directory\n"), std::string::npos);
  std::filesystem::create_directory(dir.path() / "out");
  const RunResult placed = runTorvdis(dir.path(), {"a.cmt", "b.cmt", "-o", "out", "/t", "-j2"});
  EXPECT_EQ(placed.status, 0) << placed.output;
  EXPECT_TRUE(dir.read("out/a.lst") == listings["a.lst"]);
  EXPECT_TRUE(dir.read("out/b.lst") == listings["b.lst"]);
}
}  // namespace
