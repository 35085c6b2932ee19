// /x: under every label line, who refers to the label and how; the map list
// counts the references. A small program with every kind of reference: a
// call (C), a jump (J), a relative jump (R), loads and stores (D), word
// operands and DW entries (W), one of them relative to a data area's label.
#include "e2e_support.h"
#include "listing_frame.h"

namespace {
// 8000H CALL ROUTINE; JP 8006H; LD A,(VAR); JR Z,8006H; LD HL,TABLE;
// LD DE,TABLE+2; LD (VAR),A; RET; two NOPs (SPARE); ROUTINE: RET; NOP;
// VAR: NOP; TABLE: DW ROUTINE, 8006H.
const std::string PROGRAM = hexBytes(
    "CD 17 80 C3 06 80 3A 19 80 28 FB 21 1A 80 11 1C 80 32 19 80 C9 00 00 C9 00 00 17 80 06 80");
// ROUTINE, VAR and SPARE are plain equates. VAR's trailing comment is copied to each line that
// uses VAR and to its label line. TABLE: SAW 801AH,801DH marks the last four bytes as words, so
// they list as DW lines naming their targets, ROUTINE and LBL8006. The operand 801CH of the LD at
// 800EH lies inside TABLE and reads TABLE+2, which counts as a reference to TABLE and gives it 2.
// SPARE is never referred to, so its label is followed by "; not referenced" and its count is 0.
const std::string SYMBOLS =
    "ROUTINE\tEQU\t8017H\n"
    "VAR\tEQU\t8019H\t; a counter\n"
    "SPARE\tEQU\t8015H\n"
    "TABLE:\tSAW\t801AH,801DH\n";

// Console text for the table runs on p.bin, with the symbol file reported before the input.
const std::string CONSOLE = passConsole("p.bin", 2, {.beforeInput = "Read Symbol file.\n"});

// The line after each label lists its referrers as address:kind in address order, and the map list
// repeats the counts. LBL8006 has three: the JP at 8003H, the JR at 8009H, whose offset FBH (-5)
// from 800BH lands on 8006H, and the DW at 801CH. The second 8000H is the start address, labelled
// START, which nothing refers to. In the Intel HEX case the loaded ranges are 7000H-7006H,
// 7010H-7013H and 7020H, and the gaps between them are reported with their sizes, 9 and 12 bytes.
const std::vector<E2ECase> crossReferenceCases = {
    {.name = "ListingNamesEveryReferrer",
     .inputs = {{"p.bin", PROGRAM}, {"symbol.h", SYMBOLS}},
     .args = {"p.bin", "/adr", "8000H", "8000H", "/x"},
     .expectedStdout = CONSOLE,
     .expectedFiles = {{"p.lst", listingFile("p.bin",
                                             "8000: \t\t\tSTART:\t\n"
                                             "; not referenced\n"
                                             "8000: CD1780\t\"\xCD  \"\t\tCALL\tROUTINE\n"
                                             "8003: C30680\t\"\xC3  \"\t\tJP\tLBL8006\n"
                                             "8006: \t\t\tLBL8006:\n"
                                             "; referenced by: 8003H:J 8009H:R 801CH:W\n"
                                             "8006: 3A1980\t\":  \"\t\tLD\tA,(VAR)\t\t\t;  a counter\n"
                                             "8009: 28FB\t\"( \"\t\tJR\tZ,LBL8006\n"
                                             "800B: 211A80\t\"!  \"\t\tLD\tHL,TABLE\n"
                                             "800E: 111C80\t\"   \"\t\tLD\tDE,TABLE+2\n"
                                             "8011: 321980\t\"2  \"\t\tLD\t(VAR),A\t\t\t;  a counter\n"
                                             "8014: C9\t\"\xC9\"\t\tRET\t\n"
                                             "8015: \t\t\tSPARE:\t\n"
                                             "; not referenced\n"
                                             "8015: 00\t\" \"\t\tNOP\t\n"
                                             "8016: 00\t\" \"\t\tNOP\t\n"
                                             "8017: \t\t\tROUTINE:\n"
                                             "; referenced by: 8000H:C 801AH:W\n"
                                             "8017: C9\t\"\xC9\"\t\tRET\t\n"
                                             "8018: 00\t\" \"\t\tNOP\t\n"
                                             "8019: \t\t\tVAR:\t\t\t\t\t;  a counter\n"
                                             "; referenced by: 8006H:D 8011H:D\n"
                                             "8019: 00\t\" \"\t\tNOP\t\n"
                                             "801A: \t\t\tTABLE:\t\n"
                                             "; referenced by: 800BH:W 800EH:W\n"
                                             "801A: 1780\t\"  \"\t\tDW\tROUTINE\n"
                                             "801C: 0680\t\"  \"\t\tDW\tLBL8006\n",
                                             {.start = 0x8000, .end = 0x801D, .exec = 0x8000},
                                             referenceMapList("p.bin", {{"ROUTINE", 0x8017, 2}, {"VAR", 0x8019, 2},
                                                                        {"SPARE", 0x8015, 0}, {"TABLE", 0x801A, 2},
                                                                        {"START", 0x8000, 0}, {"LBL8006", 0x8006, 3}}))}}},
    {.name = "SourceCarriesTheReferenceLines",
     .inputs = {{"p.bin", PROGRAM}, {"symbol.h", SYMBOLS}},
     .args = {"p.bin", "/adr", "8000H", "8000H", "/X", "/nc"},
     .expectedStdout = CONSOLE,
     .expectedFiles = {{"p.s", sourceFile("p.bin", {.org = 0x8000, .start = true},
                                          "START:\t\n"
                                          "; not referenced\n"
                                          "\tCALL\tROUTINE\n"
                                          "\tJP\tLBL8006\n"
                                          "LBL8006:\n"
                                          "; referenced by: 8003H:J 8009H:R 801CH:W\n"
                                          "\tLD\tA,(VAR)\t\t\t;  a counter\n"
                                          "\tJR\tZ,LBL8006\n"
                                          "\tLD\tHL,TABLE\n"
                                          "\tLD\tDE,TABLE+2\n"
                                          "\tLD\t(VAR),A\t\t\t;  a counter\n"
                                          "\tRET\t\n"
                                          "SPARE:\t\n"
                                          "; not referenced\n"
                                          "\tNOP\t\n"
                                          "\tNOP\t\n"
                                          "ROUTINE:\n"
                                          "; referenced by: 8000H:C 801AH:W\n"
                                          "\tRET\t\n"
                                          "\tNOP\t\n"
                                          "VAR:\t\t\t\t\t;  a counter\n"
                                          "; referenced by: 8006H:D 8011H:D\n"
                                          "\tNOP\t\n"
                                          "TABLE:\t\n"
                                          "; referenced by: 800BH:W 800EH:W\n"
                                          "\tDW\tROUTINE\n"
                                          "\tDW\tLBL8006\n")}}},
    {.name = "GapsAndReferencesTogether",
     .inputs = {{"p.ihx", ":07700000210870CD1070C9DA\n:047010003E05C9CDA3\n:01702000C9A6\n:00000001FF\n"}},
     .args = {"p.ihx", "/x"},
     .expectedStdout = passConsole("p.ihx"),
     .expectedFiles = {{"p.lst", listingFile("p.ihx",
                                             "7000: 210870\t\"! p\"\t\tLD\tHL,7008H\n"
                                             "7003: CD1070\t\"\xCD p\"\t\tCALL\tMDL7010\n"
                                             "7006: C9\t\"\xC9\"\t\tRET\t\n"
                                             "; 7007H-700FH not loaded (9 bytes)\n"
                                             "7010: \t\t\tMDL7010:\n"
                                             "; referenced by: 7003H:C\n"
                                             "7010: 3E05\t\"> \"\t\tLD\tA,005H\n"
                                             "7012: C9\t\"\xC9\"\t\tRET\t\n"
                                             "7013: CD\t\"\xCD\"\t\tDB\t0CDH\n"
                                             "; 7014H-701FH not loaded (12 bytes)\n"
                                             "7020: C9\t\"\xC9\"\t\tRET\t\n",
                                             {.start = 0x7000, .end = 0x7020},
                                             referenceMapList("p.ihx", {{"MDL7010", 0x7010, 1}}))}}},
};

// The reference lines are comments: the source still assembles into the
// program's bytes, in both source layouts.
TEST(CrossReferenceSource, AssemblesIntoTheSameBytes) {
  // Each layout gets its own scratch directory, made inside the loop.
  for (const char* layout : {"/nc", "/ac"}) {
    SCOPED_TRACE(layout);
    ScratchDir dir;
    dir.write("p.bin", PROGRAM);
    dir.write("symbol.h", SYMBOLS);
    const RunResult run = runTorvdis(dir.path(), {"p.bin", "/adr", "8000H", "8000H", "/x", layout});
    // A failed run stops this layout before p.s is read.
    ASSERT_EQ(run.status, 0) << run.output;
    // Confirms the reference comments are really in the source, so assembling it shows they leave
    // the bytes unchanged.
    ASSERT_NE(dir.read("p.s").find("; referenced by: 8000H:C 801AH:W\n"), std::string::npos);
    // pasmo --bin writes the assembled bytes raw, so out.bin compares directly with PROGRAM. pasmo
    // must be found on PATH.
    const RunResult pasmo = runShell(dir.path(), "pasmo --bin p.s out.bin");
    ASSERT_EQ(pasmo.status, 0) << pasmo.output;
    // Comparing through describeBytes prints any differing bytes readably.
    EXPECT_EQ(describeBytes(dir.read("out.bin")), describeBytes(PROGRAM));
  }
}
}  // namespace

// Runs the three table cases through checkCase, as tests named CrossReference/E2E.Run/ followed by
// the case name.
INSTANTIATE_E2E(CrossReference, crossReferenceCases);
