// Intel HEX with gaps between its records: only the loaded bytes are
// listed, written as source and written as records; the one-block formats
// fill the gaps with zeros as before.
#include "e2e_support.h"
#include "listing_frame.h"

namespace {
// Three blocks: 7000H-7006H (LD HL,7008H; CALL 7010H; RET), 7010H-7013H
// (LD A,5; RET; and a CALL whose operand was never loaded), 7020H (RET).
const std::string SPARSE =
    ":07700000210870CD1070C9DA\n"
    ":047010003E05C9CDA3\n"
    ":01702000C9A6\n"
    ":00000001FF\n";

// Builds the whole expected console text for a run: the banner, the input line with its name
// followed by one space, then rest verbatim. The format conversions below (/hex, /pj, /b, /db) use
// it because their console holds only a created message, or the no-data message, after the input
// line.
std::string console(const std::string& input, const std::string& rest) {
  return BANNER + "Input : " + input + " \n" + rest;
}

// The listing of SPARSE up to and including the second gap; each case appends its own line for
// 7020H, because the trace case lists that RET as DB 0CDH-style data, not as code. The gap counts
// follow from the block ends: 7007H to 700FH is 700FH-7007H+1 = 9 bytes, 7014H to 701FH is 12. The
// lone CD at 7013H stays DB because its operands were never loaded. The CALL at 7003H targets
// 7010H, which is why a label line MDL7010 is put before that address.
const std::string SPARSE_BODY =
    "7000: 210870\t\"! p\"\t\tLD\tHL,7008H\n"
    "7003: CD1070\t\"\xCD p\"\t\tCALL\tMDL7010\n"
    "7006: C9\t\"\xC9\"\t\tRET\t\n"
    "; 7007H-700FH not loaded (9 bytes)\n"
    "7010: \t\t\tMDL7010:\n"
    "7010: 3E05\t\"> \"\t\tLD\tA,005H\n"
    "7012: C9\t\"\xC9\"\t\tRET\t\n"
    "7013: CD\t\"\xCD\"\t\tDB\t0CDH\n"
    "; 7014H-701FH not loaded (12 bytes)\n";

// The source of SPARSE after its first line, which the cases write apart.
const std::string SPARSE_SOURCE_REST =
    "\tCALL\tMDL7010\n"
    "\tRET\t\n"
    "; 7007H-700FH not loaded (9 bytes)\n"
    "ORG\t7010H\n"
    "MDL7010:\n"
    "\tLD\tA,005H\n"
    "\tRET\t\n"
    "\tDB\t0CDH\n"
    "; 7014H-701FH not loaded (12 bytes)\n"
    "ORG\t7020H\n"
    "\tRET\t\n";

// The label map for listings whose only generated label is MDL7010 at 7010H. The /s case below
// passes no map, since its label at 7010H is START instead.
const std::string MAP_OF_MDL7010 = mapList("p.ihx", {{"MDL7010", 0x7010}});

// Each row names input files, arguments, the exact console text and the files expected afterwards.
// Worked numbers: the trace case counts 3+3+1+2+1 = 10 code bytes and 2 data bytes (CD at 7013H,
// C9 at 7020H). The empty records at 6000H and 8000H widen the range to 6000H-7FFFH without
// loading anything, giving gaps of 4096 and 7FFFH-7003H+1 = 4093 bytes. With only empty records
// there is no data, so the run ends with status 1 and no listing. An execute address at 7008H lies
// in a gap and is dropped, leaving the default listing. /s with 7010H turns the leading bytes into
// DB lines of at most four, cut at the gap (4 then 3). The binary spans 7000H-7020H, 33 bytes, and
// /db fills the same gaps with 000H.
const std::vector<E2ECase> sparseCases = {
    {.name = "ListingSkipsGapsWithOneLineEach",
     .inputs = {{"p.ihx", SPARSE}},
     .args = {"p.ihx"},
     .expectedStdout = passConsole("p.ihx"),
     .expectedFiles = {{"p.lst", listingFile("p.ihx", SPARSE_BODY + "7020: C9\t\"\xC9\"\t\tRET\t\n",
                                             {.start = 0x7000, .end = 0x7020}, MAP_OF_MDL7010)}}},
    {.name = "SourceStartsEachBlockWithOrg",
     .inputs = {{"p.ihx", SPARSE}},
     .args = {"p.ihx", "/nc"},
     .expectedStdout = passConsole("p.ihx"),
     .expectedFiles = {{"p.s", sourceFile("p.ihx", {.org = 0x7000}, "\tLD\tHL,7008H\n" + SPARSE_SOURCE_REST)}}},
    {.name = "LabelInAGapGetsAnEquate",
     .inputs = {{"p.ihx", SPARSE}, {"symbol.h", "HOLE\tEQU\t7008H\t; between the blocks\n"}},
     .args = {"p.ihx", "/nc"},
     .expectedStdout = passConsole("p.ihx", 2, {.beforeInput = "Read Symbol file.\n"}),
     .expectedFiles = {{"p.s", sourceFile("p.ihx",
                                          {.org = 0x7000, .equates = "HOLE\tEQU\t7008H\t; between the blocks\n"},
                                          "\tLD\tHL,HOLE\t\t\t;  between the blocks\n" + SPARSE_SOURCE_REST)}}},
    {.name = "LeadingDataStopsAtTheGap",
     .inputs = {{"p.ihx", SPARSE}},
     .args = {"p.ihx", "/adr", "7010H", "/s"},
     .expectedStdout = passConsole("p.ihx", 3),
     .expectedFiles = {{"p.lst", listingFile("p.ihx",
                                             "7000: 210870CD\t\"! p\xCD\"\t\tDB\t021H,008H,070H,0CDH\n"
                                             "7004: 1070C9\t\" p\xC9\"\t\tDB\t010H,070H,0C9H\n"
                                             "; 7007H-700FH not loaded (9 bytes)\n"
                                             "7010: \t\t\tSTART:\t\n"
                                             "7010: 3E05\t\"> \"\t\tLD\tA,005H\n"
                                             "7012: C9\t\"\xC9\"\t\tRET\t\n"
                                             "7013: CD\t\"\xCD\"\t\tDB\t0CDH\n"
                                             "; 7014H-701FH not loaded (12 bytes)\n"
                                             "7020: C9\t\"\xC9\"\t\tRET\t\n",
                                             {.start = 0x7000, .end = 0x7020, .exec = 0x7010})}}},
    {.name = "ExecuteAddressInAGapIsDropped",
     .inputs = {{"p.ihx", SPARSE}},
     .args = {"p.ihx", "/adr", "7008H"},
     .expectedStdout = passConsole("p.ihx"),
     .expectedFiles = {{"p.lst", listingFile("p.ihx", SPARSE_BODY + "7020: C9\t\"\xC9\"\t\tRET\t\n",
                                             {.start = 0x7000, .end = 0x7020}, MAP_OF_MDL7010)}}},
    {.name = "TraceCountsNoGapAsData",
     .inputs = {{"p.ihx", SPARSE}},
     .args = {"p.ihx", "/t"},
     .expectedStdout = passConsole("p.ihx", 2, {.afterInput = "TRACE: 10 code bytes, 2 data bytes, 1 entry points\n"}),
     .expectedFiles = {{"p.lst", listingFile("p.ihx", SPARSE_BODY + "7020: C9\t\"\xC9\"\t\tDB\t0C9H\n",
                                             {.start = 0x7000, .end = 0x7020}, MAP_OF_MDL7010)}}},
    {.name = "IntelHexWritesOnlyTheLoadedBlocks",
     .inputs = {{"p.hex", SPARSE}},
     .args = {"p.hex", "/hex"},
     .expectedStdout = console("p.hex", "INTEL HEX format File Created.\n"),
     .expectedFiles = {{"p.ihx", SPARSE}}},
    {.name = "PjHexWritesOnlyTheLoadedBlocks",
     .inputs = {{"p.ihx", SPARSE}},
     .args = {"p.ihx", "/pj"},
     .expectedStdout = console("p.ihx", "PJ HEX format File Created.\n"),
     .expectedFiles = {{"p.hex", "7000 210870CD1070C9:AF\n7010 3E05C9CD:D9\n7020 C9:C9\n"}}},
    {.name = "PjHexWithGapsReadsBackAsTheSameBlocks",
     .inputs = {{"p.hex", "7000 210870CD1070C9:AF\n7010 3E05C9CD:D9\n7020 C9:C9\n"}},
     .args = {"p.hex", "/hex"},
     .expectedStdout = console("p.hex", "INTEL HEX format File Created.\n"),
     .expectedFiles = {{"p.ihx", SPARSE}}},
    {.name = "EmptyRecordsWidenTheRangeWithGaps",
     .inputs = {{"p.ihx", ":00600000A0\n:037000003E01C985\n:0080000080\n:00000001FF\n"}},
     .args = {"p.ihx", "/nc", "/t"},
     .expectedStdout = passConsole("p.ihx", 2, {.afterInput = "TRACE: 3 code bytes, 0 data bytes, 1 entry points\n"}),
     .expectedFiles = {{"p.s", sourceFile("p.ihx", {.org = 0x6000},
                                          "; 6000H-6FFFH not loaded (4096 bytes)\n"
                                          "ORG\t7000H\n"
                                          "\tLD\tA,001H\n"
                                          "\tRET\t\n"
                                          "; 7003H-7FFFH not loaded (4093 bytes)\n")}}},
    {.name = "OnlyEmptyRecordsHoldNoData",
     .inputs = {{"p.ihx", ":00700000 90\n:00700500 8B\n:00000001FF\n"}},
     .args = {"p.ihx"},
     .expectedStdout = console("p.ihx", "File no data.\n"),
     .exitStatus = 1,
     .absentFiles = {"p.lst"}},
    {.name = "PjLineWithoutDataLeavesNoGap",
     .inputs = {{"p.hex", "7000 3E01:3F\n7008 :00\n"}},
     .args = {"p.hex", "/b"},
     .expectedStdout = console("p.hex", "Bin File Created.\n"),
     .expectedFiles = {{"p.bin", hexBytes("3E 01")}}},
    {.name = "BinaryFillsTheGapsWithZeros",
     .inputs = {{"p.ihx", SPARSE}},
     .args = {"p.ihx", "/b"},
     .expectedStdout = console("p.ihx", "Bin File Created.\n"),
     .expectedFiles = {{"p.bin", hexBytes("21 08 70 CD 10 70 C9 00 00 00 00 00 00 00 00 00 "
                                          "3E 05 C9 CD 00 00 00 00 00 00 00 00 00 00 00 00 C9")}}},
    {.name = "DbFillsTheGapsWithZeros",
     .inputs = {{"p.ihx", SPARSE}},
     .args = {"p.ihx", "/db"},
     .expectedStdout = console("p.ihx", "DB format File Created.\n"),
     .expectedFiles = {{"p.lst", "ORG\t7000H\n"
                                 "7000: 210870CD\t\"! p\xCD\"\t\tDB\t021H,008H,070H,0CDH\n"
                                 "7004: 1070C900\t\" p\xC9 \"\t\tDB\t010H,070H,0C9H,000H\n"
                                 "7008: 00000000\t\"    \"\t\tDB\t000H,000H,000H,000H\n"
                                 "700C: 00000000\t\"    \"\t\tDB\t000H,000H,000H,000H\n"
                                 "7010: 3E05C9CD\t\"> \xC9\xCD\"\t\tDB\t03EH,005H,0C9H,0CDH\n"
                                 "7014: 00000000\t\"    \"\t\tDB\t000H,000H,000H,000H\n"
                                 "7018: 00000000\t\"    \"\t\tDB\t000H,000H,000H,000H\n"
                                 "701C: 00000000\t\"    \"\t\tDB\t000H,000H,000H,000H\n"
                                 "7020: C9\t\"\xC9\"\t\tDB\t0C9H\n"}}},
};
}  // namespace

// Turns every row of sparseCases into a test of the SparseImage suite, named by its name field.
INSTANTIATE_E2E(SparseImage, sparseCases);
