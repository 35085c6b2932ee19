// The browsable page of /html, end to end: what it holds and links for a
// small program, that it is valid and every link leads somewhere with every
// option that changes the listing, that the text listing stays the same,
// and the cbios ROM's page in a real browser.
#include "e2e_support.h"
#include "listing_frame.h"
#include "support/html_checks.h"

namespace {
namespace fs = std::filesystem;
using html_checks::attributeValues;

// LD HL,MSG; CALL PUTC; JP START; LD DE,TABLE+2; then a text, a word
// table, an 8-byte bit pattern, four NOPs and PUTC.
const std::string PROGRAM = hexBytes(
    "21 0C 70 CD 20 70 C3 00 70 11 12 70 48 49 21 00 20 70 06 70 3C 42 81 A5 81 99 42 3C 00 00 00 00 7E C9");
const std::string SYMBOLS =
    "PUTC EQU 7020H ; prints the text at 700CH\n"
    "MSG SAS 700CH,700FH\n"
    "TABLE SAW 7010H,7013H\n"
    "LOGO SAB 7014H,701BH\n";

std::string validationFailures(const ScratchDir& dir, const std::string& name) {
  const std::string page = dir.read(name);
  std::string failures = html_checks::tidyReport(dir.path() / name);
  for (const std::string& link : html_checks::unresolvedLinks(page)) failures += "unresolved " + link + "\n";
  for (const std::string& id : html_checks::duplicateIds(page)) failures += "duplicate id " + id + "\n";
  for (const std::string& ref : html_checks::externalReferences(page)) failures += "external " + ref + "\n";
  return failures;
}

TEST(HtmlPage, ProgramPageLinksLabelsReferencesCommentsAndPictures) {
  ScratchDir dir;
  dir.write("p.bin", PROGRAM);
  dir.write("symbol.h", SYMBOLS);
  const RunResult run = runTorvdis(dir.path(), {"p.bin", "/adr", "7000H", "7000H", "/c", "/x", "/html"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output,
            passConsole("p.bin", 2, {.beforeInput = "Read Symbol file.\n", .afterFinalPass = "HTML File Created.\n"}));
  const std::string page = dir.read("p.html");
  EXPECT_EQ(validationFailures(dir, "p.html"), "");
  const struct {
    const char* what;
    const char* html;
  } cases[] = {
      {"label anchor", "<td id=\"PUTC\">PUTC:"},
      {"call operand", "<td>CALL<td><a href=\"#PUTC\">PUTC</a>"},
      {"load operand", "<td>LD<td>HL,<a href=\"#MSG\">MSG</a>"},
      {"jump operand", "<td>JP<td><a href=\"#START\">START</a>"},
      {"label-relative operand", "<td>LD<td>DE,<a href=\"#TABLE\">TABLE</a>+2"},
      {"word of a DW area", "<td>DW<td><a href=\"#PUTC\">PUTC</a>"},
      {"word without a label", "<td>DW<td>07006H"},
      {"comment address", "; CALL <a href=\"#PUTC\">7020h</a>"},
      {"label comment address", "prints the text at <a href=\"#MSG\">700CH</a>"},
      {"references back", "referenced by: <a href=\"#L:7003\">7003H</a>:C <a href=\"#L:7010\">7010H</a>:W"},
      {"not referenced", "not referenced"},
      {"text as text", "<td>DB<td>&quot;HI!&quot;"},
      {"characters in UTF-8", "<td>CD2070<td>\uFF8D p<td>"},
      {"row ids", "<tr id=\"L:7021\"><td>7021"},
      {"index by name", "Labels by name"},
      {"execute address", "<tr><th>execute address</th><td><a href=\"#L:7000\">7000H</a>"},
      {"language", "<html lang=\"en\">"},
      {"viewport", "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"},
      {"title", "<title>p.bin - torvdis</title>"},
      {"column headers",
       "<thead><tr><th scope=\"col\">Address<th scope=\"col\">Bytes<th scope=\"col\">Characters"
       "<th scope=\"col\">Label<th scope=\"col\">Mnemonic<th scope=\"col\">Operands<th scope=\"col\">Comment\n"},
      {"control for the characters", "<input type=\"checkbox\" id=\"hide-characters\">"},
      {"style that hides them", "body:has(#hide-characters:checked) table.listing :is(td,th):nth-child(3)"},
      {"links in text underlined", "tr.refs a,td.comment a{text-decoration:underline}"},
      {"dark scheme", "@media (prefers-color-scheme:dark){"},
      {"print style", "@media print{"},
  };
  for (const auto& c : cases) EXPECT_NE(page.find(c.html), std::string::npos) << c.what;
  // The landmarks in reading order: the skip link first, then the header
  // with its bar, the map, the listing as the page's main part, the index.
  std::size_t from = 0;
  for (const char* part : {"<a class=\"skip\" href=\"#listing:\">Skip to the listing</a>", "<header>",
                           "<nav aria-label=\"Sections\">", "</header>", "<nav aria-label=\"Memory map\">",
                           "<section id=\"map:\"", "</nav>", "<main>", "<section id=\"listing:\">", "</main>",
                           "<nav aria-label=\"Index\">", "<section id=\"index:\"", "</nav>"}) {
    const std::size_t at = page.find(part, from);
    ASSERT_NE(at, std::string::npos) << part << " after offset " << from;
    from = at + 1;
  }
  EXPECT_EQ(page.find("<th scope=\"col\"></th>"), std::string::npos);
  EXPECT_EQ(page.find("<th scope=\"col\"><"), std::string::npos) << "an empty column header";
  // No link where the comment's address has no label.
  EXPECT_NE(page.find("; DE=7012h"), std::string::npos);

  // The bit pattern as a picture whose pixels are the area's bytes.
  const std::size_t picture = page.find("<img class=\"bitmap\"");
  ASSERT_NE(picture, std::string::npos);
  const std::string img = page.substr(picture, page.find('>', picture) - picture + 1);
  html_checks::Picture decoded;
  ASSERT_TRUE(html_checks::readBmp(html_checks::dataUriBytes(attributeValues(img, "src").at(0)), decoded));
  const std::string logo = PROGRAM.substr(0x14, 8);
  ASSERT_EQ(decoded.width, 8u);
  ASSERT_EQ(decoded.height, 8u);
  for (std::uint32_t x = 0; x < 8; ++x) {
    for (std::uint32_t y = 0; y < 8; ++y) {
      EXPECT_EQ(decoded.dot(x, y), ((static_cast<std::uint8_t>(logo[x]) >> y) & 1) != 0) << x << "," << y;
    }
  }
  // The map colours each kind and links each region to its first line.
  for (const char* area : {"href=\"#L:7000\" alt=\"code 7000H-700BH, 12 bytes\"",
                           "href=\"#L:700C\" alt=\"text 700CH-700EH, 3 bytes\"",
                           "href=\"#L:7010\" alt=\"words 7010H-7013H, 4 bytes\"",
                           "href=\"#L:7014\" alt=\"bitmaps 7014H-701BH, 8 bytes\""}) {
    EXPECT_NE(page.find(area), std::string::npos) << area;
  }
}

// Every option that changes the listing: the run ends as it does without
// /html, the listing or source is the same byte for byte, and the page is
// valid with every link resolved.
TEST(HtmlPage, EveryListingOptionGivesTheSameListingAndAValidPage) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string output;  // the listing or source
    bool symbols;
  } cases[] = {
      {"plain", {"p.bin", "/adr", "7000H", "7000H"}, "p.lst", false},
      {"symbols", {"p.bin", "/adr", "7000H", "7000H"}, "p.lst", true},
      {"comments and references", {"p.bin", "/adr", "7000H", "7000H", "/c", "/x"}, "p.lst", true},
      {"trace", {"p.bin", "/adr", "7000H", "7000H", "/t", "/x"}, "p.lst", false},
      {"leading data", {"p.bin", "/adr", "7000H", "7009H", "/s"}, "p.lst", false},
      {"overlap as data", {"p.bin", "/adr", "7000H", "7000H", "/d", "/ntab"}, "p.lst", true},
      {"source", {"p.bin", "/adr", "7000H", "7000H", "/nc", "/x"}, "p.s", true},
      {"source with addresses", {"p.bin", "/adr", "7000H", "7000H", "/ac", "/c", "/sdas"}, "p.s", true},
      {"extracted bitmaps", {"p.bin", "/adr", "7000H", "7000H", "/img"}, "p.lst", true},
      {"gapped image", {"gap.ihx", "/x", "/c"}, "gap.lst", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir plain;
    ScratchDir paged;
    for (const ScratchDir* dir : {&plain, &paged}) {
      dir->write("p.bin", PROGRAM);
      // 7000H: CALL 7010H, RET; 7010H: RET, with nothing loaded between.
      dir->write("gap.ihx", ":04700000CD1070C976\n:01701000C9B6\n:00000001FF\n");
      if (c.symbols) dir->write("symbol.h", SYMBOLS);
    }
    const RunResult without = runTorvdis(plain.path(), c.args);
    std::vector<std::string> args = c.args;
    args.push_back("/HTML");
    const RunResult with = runTorvdis(paged.path(), args);
    EXPECT_EQ(with.status, without.status);
    EXPECT_EQ(paged.read(c.output), plain.read(c.output));
    const std::string name = fs::path(c.args[0]).replace_extension(".html").string();
    ASSERT_TRUE(paged.exists(name)) << with.output;
    EXPECT_EQ(validationFailures(paged, name), "");
    EXPECT_GT(html_checks::internalLinkCount(paged.read(name)), 3u);
  }
}

// The page is an output like any other: never over a file the run read,
// never anything but a regular file, and placed as --output places the
// listing.
TEST(HtmlPage, OutputNameAndProtections) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* directory;  // made first; p.html is made as a file unless it is named here
    int status;
    std::string console;    // checked when not empty
    std::vector<std::string> files;
  } cases[] = {
      {"beside the input", {"p.bin", "/adr", "7000H", "/html"}, "", 0, "", {"p.lst", "p.html"}},
      {"beside the chosen output", {"p.bin", "/adr", "7000H", "-o", "out/q.lst", "/html"}, "out", 0, "",
       {"out/q.lst", "out/q.html"}},
      {"over the input", {"p.html", "/adr", "7000H", "/html"}, "", 1,
       BANNER + "Invalid Source File Name.\n  p.html: the output would be the input file\n", {}},
      {"over a directory", {"p.bin", "/adr", "7000H", "/html"}, "p.html", 1,
       BANNER + "File Create Error.\n  p.html: Is a directory\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.write("p.bin", PROGRAM);
    if (std::string(c.directory) != "p.html") dir.write("p.html", PROGRAM);
    if (*c.directory != 0) fs::create_directories(dir.path() / c.directory);
    const RunResult run = runTorvdis(dir.path(), c.args);
    EXPECT_EQ(run.status, c.status) << run.output;
    if (!c.console.empty()) {
      EXPECT_EQ(run.output, c.console);
    }
    for (const std::string& file : c.files) EXPECT_TRUE(dir.exists(file)) << file;
    if (c.files.empty()) {
      EXPECT_FALSE(dir.exists("p.lst"));  // refused before any work
      if (std::string(c.directory) != "p.html") {
        EXPECT_EQ(dir.read("p.html"), PROGRAM);
      }
    }
  }
}
}  // namespace
