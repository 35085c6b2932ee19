// Folded fill and the symbol file's comments on any address: what the
// listing, the source, the page and /sym make of them.
#include <filesystem>
#include <sstream>

#include "e2e_support.h"
#include "listing_frame.h"
#include "support/html_checks.h"

namespace {
// RET, twenty 00H, 01 02 03, sixteen FFH: only the RET is reached.
const std::string FILL_PROG = hexBytes("C9") + std::string(20, '\0') + hexBytes("01 02 03") + std::string(16, '\xFF');
const std::vector<std::string> RUN = {"p.bin", "/adr", "8000H", "8000H"};
std::vector<std::string> runWith(std::vector<std::string> more) {
  std::vector<std::string> args = RUN;
  args.insert(args.end(), more.begin(), more.end());
  return args;
}
// A block of two lines and a comment on the RET, a fill area whose second
// run a comment starts, and a comment in the middle of a DB line.
const std::string COMMENTED =
    "BLOCK 8000H ; Returns at once.\n"
    "BLOCK 8000H ;\n"
    "COMMENT 8000H ; nothing to do\n"
    "ZERO: SAF 8001H,8017H\n"
    "COMMENT 8010H ; inside\n"
    "COMMENT 8016H ;two\n";
const ListingAddresses ADDRESSES = {.start = 0x8000, .end = 0x8027, .exec = 0x8000};
const std::string READ_CONSOLE = passConsole("p.bin", 2, {.beforeInput = "Read Symbol file.\n"});

const std::vector<E2ECase> annotationCases = {
    // Traced, each run of sixteen or more equal data bytes is one line.
    {.name = "TraceFoldsRunsOfEqualBytes",
     .inputs = {{"p.bin", FILL_PROG}},
     .args = runWith({"/t", "/sym"}),
     .expectedStdout = passConsole("p.bin", 2,
                                   {.afterInput = "TRACE: 1 code bytes, 39 data bytes, 1 entry points\n",
                                    .afterFinalPass = "Symbol File Created.\n"}),
     .expectedFiles = {{"p.lst", listingFile("p.bin",
                                             "8000: \t\t\tSTART:\t\n"
                                             "8000: C9\t\"\xC9\"\t\tRET\t\n"
                                             "8001: 00000000\t\"    \"\t\tDEFS\t20,000H\t\t\t; 8001H-8014H\n"
                                             "8015: 010203\t\"   \"\t\tDB\t001H,002H,003H\n"
                                             "8018: FFFFFFFF\t\"    \"\t\tDEFS\t16,0FFH\t\t\t; 8018H-8027H\n",
                                             ADDRESSES)},
                       // The runs are fill areas, which a later run reads back as such.
                       {"p.sym", ";[TORV] Z80 DISASSEMBLER Rev 0.15 - SYMBOLS OF [p.bin]\n"
                                 "\tSAF\t8001H,8014H\n\tSA\t8015H,8017H\n\tSAF\t8018H,8027H\n"}}},
    // A label inside a traced fill (a DAT name is no entry) cuts it in two.
    {.name = "LabelInsideATracedFillCutsIt",
     .inputs = {{"p.bin", FILL_PROG}, {"symbol.h", "DAT8008 EQU 8008H\n"}},
     .args = runWith({"/t"}),
     .expectedStdout = passConsole("p.bin", 2,
                                   {.beforeInput = "Read Symbol file.\n",
                                    .afterInput = "TRACE: 1 code bytes, 39 data bytes, 1 entry points\n"}),
     .expectedFiles = {{"p.lst", listingFile("p.bin",
                                             "8000: \t\t\tSTART:\t\n"
                                             "8000: C9\t\"\xC9\"\t\tRET\t\n"
                                             "8001: 00000000\t\"    \"\t\tDEFS\t7,000H\t\t\t; 8001H-8007H\n"
                                             "8008: \t\t\tDAT8008:\n"
                                             "8008: 00000000\t\"    \"\t\tDEFS\t13,000H\t\t\t; 8008H-8014H\n"
                                             "8015: 010203\t\"   \"\t\tDB\t001H,002H,003H\n"
                                             "8018: FFFFFFFF\t\"    \"\t\tDEFS\t16,0FFH\t\t\t; 8018H-8027H\n",
                                             ADDRESSES, mapList("p.bin", {{"DAT8008", 0x8008}, {"START", 0x8000}}))}}},
    // A declared fill area folds without /t: runs of two or more, cut by a
    // label or a comment; the bytes between are DB lines. Without /t the
    // FFH bytes outside it stay instructions.
    {.name = "FillAreaAndCommentsInTheListing",
     .inputs = {{"p.bin", FILL_PROG}, {"symbol.h", COMMENTED}},
     .args = RUN,
     .expectedStdout = READ_CONSOLE,
     .expectedFiles = {{"p.lst", listingFile("p.bin",
                                             "8000: \t\t\t; Returns at once.\n"
                                             "8000: \t\t\t;\n"
                                             "8000: \t\t\tSTART:\t\n"
                                             "8000: C9\t\"\xC9\"\t\tRET\t\t\t\t;  nothing to do\n"
                                             "8001: \t\t\tZERO:\t\n"
                                             "8001: 00000000\t\"    \"\t\tDEFS\t15,000H\t\t\t; 8001H-800FH\n"
                                             "8010: 00000000\t\"    \"\t\tDEFS\t5,000H\t\t\t; 8010H-8014H ; inside\n"
                                             "8015: 01\t\" \"\t\tDB\t001H\n"
                                             "8016: 0203\t\"  \"\t\tDB\t002H,003H\t\t; two\n" +
                                                 [] {
                                                   std::string rst;
                                                   for (unsigned a = 0x8018; a <= 0x8027; ++a) {
                                                     std::ostringstream line;
                                                     line << std::hex << std::uppercase << a
                                                          << ": FF\t\" \"\t\tRST\t38H\n";
                                                     rst += line.str();
                                                   }
                                                   return rst;
                                                 }(),
                                             ADDRESSES, mapList("p.bin", {{"ZERO", 0x8001}, {"START", 0x8000}}))}}},
    // The source: the block as comment lines above the label, and /sym
    // writes every statement back.
    {.name = "FillAreaAndCommentsInTheSource",
     .inputs = {{"p.bin", FILL_PROG}, {"symbol.h", COMMENTED}},
     .args = runWith({"/nc", "/sym"}),
     .expectedStdout = passConsole("p.bin", 2,
                                   {.beforeInput = "Read Symbol file.\n", .afterFinalPass = "Symbol File Created.\n"}),
     .expectedFiles = {{"p.s", sourceFile("p.bin", {.org = 0x8000, .start = true},
                                          "; Returns at once.\n;\nSTART:\t\n\tRET\t\t\t\t;  nothing to do\n"
                                          "ZERO:\t\n\tDEFS\t15,000H\t\t\t; 8001H-800FH\n"
                                          "\tDEFS\t5,000H\t\t\t; 8010H-8014H ; inside\n"
                                          "\tDB\t001H\n\tDB\t002H,003H\t\t; two\n" +
                                              [] {
                                                std::string rst;
                                                for (int i = 0; i < 16; ++i) rst += "\tRST\t38H\n";
                                                return rst;
                                              }())},
                       {"p.sym", ";[TORV] Z80 DISASSEMBLER Rev 0.15 - SYMBOLS OF [p.bin]\n"
                                 "START\tEQU\t8000H\n"
                                 "ZERO:\tSAF\t8001H,8017H\n"
                                 "\tBLOCK\t8000H\t; Returns at once.\n"
                                 "\tBLOCK\t8000H\t;\n"
                                 "\tCOMMENT\t8000H\t; nothing to do\n"
                                 "\tCOMMENT\t8010H\t; inside\n"
                                 "\tCOMMENT\t8016H\t;two\n"}}},
    // sdasz80 repeats the value: .rept, .db, .endm.
    {.name = "FillInSdasSource",
     .inputs = {{"p.bin", FILL_PROG}},
     .args = runWith({"/t", "/nc", "/sdas"}),
     .expectedStdout =
         passConsole("p.bin", 2, {.afterInput = "TRACE: 1 code bytes, 39 data bytes, 1 entry points\n"}),
     .expectedFiles = {{"p.s", "\n;[TORV] Z80 DISASSEMBLER Rev 0.15 - DISASSEMBLY LIST OF [p.bin]\n\n"
                               "\n\t.area\tTORV (ABS)\n\t.org\t0x8000\n;\n;START\tSTART\n;\n"
                               "START:\t\n\tRET\t\n"
                               "\t.rept\t20\t\t\t; 8001H-8014H\n\t.db\t0x000\n\t.endm\t\n"
                               "\t.db\t0x001,0x002,0x003\n"
                               "\t.rept\t16\t\t\t; 8018H-8027H\n\t.db\t0x0FF\n\t.endm\t\n"}}},
    // A second COMMENT of one address joins the first; /sym writes the one
    // line (and no label, as a run that knows only START does).
    {.name = "TwoCommentsOfOneAddressAreOneLine",
     .inputs = {{"p.bin", hexBytes("C9")}, {"symbol.h", "COMMENT 8000H ;a\nCOMMENT 8000H ; b\n"}},
     .args = runWith({"/nc", "/sym"}),
     .expectedStdout = passConsole("p.bin", 2,
                                   {.beforeInput = "Read Symbol file.\n", .afterFinalPass = "Symbol File Created.\n"}),
     .expectedFiles = {{"p.s", sourceFile("p.bin", {.org = 0x8000, .start = true}, "START:\t\n\tRET\t\t\t\t; a; b\n")},
                       {"p.sym", ";[TORV] Z80 DISASSEMBLER Rev 0.15 - SYMBOLS OF [p.bin]\n"
                                 "\tCOMMENT\t8000H\t;a; b\n"}}},
};
INSTANTIATE_E2E(Annotation, annotationCases);

// The page shows the block as rows above the label row, the comment in the
// line's comment cell and the fill as one row; it stays valid HTML.
TEST(AnnotationPage, BlockCommentAndFillRows) {
  ScratchDir dir;
  dir.write("p.bin", FILL_PROG);
  dir.write("symbol.h", COMMENTED);
  const RunResult run = runTorvdis(dir.path(), runWith({"/html"}));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string page = dir.read("p.html");
  const std::string rows =
      "<tr id=\"L:8000\" class=\"comment\"><td>8000<td colspan=\"6\" class=\"comment\">;  Returns at once.\n"
      "<tr class=\"comment\"><td>8000<td colspan=\"6\" class=\"comment\">; \n"
      "<tr class=\"label\"><td>8000<td><td><td id=\"START\">START:\n";
  EXPECT_NE(page.find(rows), std::string::npos) << page;
  EXPECT_NE(page.find("<td>RET<td><td class=\"comment\">;  nothing to do\n"), std::string::npos);
  EXPECT_NE(page.find("<tr id=\"L:8010\"><td>8010<td>00000000<td>    <td><td>DEFS<td>5,000H"
                      "<td class=\"comment\">; 8010H-8014H ; inside\n"),
            std::string::npos);
  EXPECT_EQ(html_checks::tidyReport(dir.path() / "p.html"), "");
}

// The cbios ROM, traced: its zero-filled stretches fold, so the listing is
// about half as long as line by line. (Its source, fill included,
// reassembles byte for byte with pasmo in pasmo_roundtrip_test.cpp and with
// z80asm and sdasz80 in assembler_roundtrip_test.cpp.)
TEST(AnnotationCbios, TracedListingFoldsTheFill) {
  const char* const rom = "/usr/share/cbios/cbios_main_msx1.rom";
  if (!std::filesystem::exists(rom)) GTEST_SKIP() << rom << " is not installed";
  ScratchDir dir;
  std::filesystem::copy_file(rom, dir.path() / "cbios.rom");
  const RunResult run = runTorvdis(dir.path(), {"cbios.rom", "/adr", "0", "/t"});
  ASSERT_EQ(run.status, 0) << run.output;
  std::istringstream listing(dir.read("cbios.lst"));
  std::size_t lines = 0;
  std::size_t folds = 0;
  std::size_t zeroLines = 0;
  for (std::string line; std::getline(listing, line);) {
    ++lines;
    if (line.find("\tDEFS\t") != std::string::npos) ++folds;
    if (line.find("DB\t000H,000H,000H,000H") != std::string::npos) ++zeroLines;
  }
  EXPECT_LT(lines, 6000u);
  EXPECT_GT(folds, 10u);
  EXPECT_LT(zeroLines, 100u);  // line by line there were 5 886
}
}  // namespace
