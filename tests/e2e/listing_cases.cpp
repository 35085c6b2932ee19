// Disassembly seen from outside: whole listing and source files, tabs and
// blanks exact, with the console lines of the passes.
#include "e2e_support.h"
#include "listing_frame.h"

namespace {
// Two code starts that take turns: from 8001H a jump into the one-byte data
// area at 8030H raises the start to 8030H; from there a JR leads back to
// 8001H. The analysis ends when a start comes round again.
const std::string CYCLE_IMAGE = [] {
  // 0x36 zero bytes, loaded at 8000H, cover 8000H..8035H. Every byte that is not set below is a
  // NOP, so these few changes are the only instructions that steer the analysis.
  std::string image(0x36, '\0');
  // At 8001H the bytes C3 30 80 form JP 8030H, low byte first. This is the jump into the one-byte
  // area that the case's symbol file declares with SA 8030H.
  image.replace(0x01, 3, hexBytes("C3 30 80"));
  // At 802FH the byte C3 is a JP opcode. An instruction read from there takes 802FH..8031H as its
  // operand, which includes the zero byte at 8030H and the first byte of the JR below.
  image[0x2F] = '\xC3';
  // At 8031H, the execute address on the command line, the bytes 18 CE form a JR with displacement
  // CEH, which is -50. The instruction ends at 8033H, and 8033H - 32H = 8001H, so it leads back to
  // the JP at 8001H and closes the cycle.
  image.replace(0x31, 2, hexBytes("18 CE"));
  return image;
}();

// Each case writes its inputs into a scratch directory, runs with its arguments, then compares the
// console with expectedStdout and each expected file in full, and checks that no absentFiles
// remain. Where links are given, the output name points to /dev/full, so the write fails with no
// space left, or into a directory that does not exist, so the file cannot be created. In both
// cases the status is 1. The number passed to passConsole is larger only where /s is given. Worked
// example for the wrap cases: 18 FC at 0000H ends at 0002H, and 0002H - 4 gives FFFEH.
const std::vector<E2ECase> listingCases = {
    {.name = "ListingWithComments",
     .inputs = {{"a.bin", hexBytes("3E 41 00 C3 00 80")}},
     .args = {"a.bin", "/adr", "8000H", "8000H", "/c"},
     .expectedStdout = passConsole("a.bin"),
     .expectedFiles = {{"a.lst", listingFile("a.bin",
                                             "8000: \t\t\tSTART:\t\n"
                                             "8000: 3E41\t\">A\"\t\tLD\tA,041H\t\t\t; A=41h\n"
                                             "8002: 00\t\" \"\t\tNOP\t\t\t\t; NO OPERATION\n"
                                             "8003: C30080\t\"\xC3""  \"\t\tJP\tSTART\t\t\t; JUMP 8000h\n",
                                             {.start = 0x8000, .end = 0x8005, .exec = 0x8000})}}},
    {.name = "ListingWithBlanks",
     .inputs = {{"a.bin", hexBytes("3E 41 00 C3 00 80")}},
     .args = {"a.bin", "/adr", "8000H", "8000H", "/ntab"},
     .expectedStdout = passConsole("a.bin"),
     .expectedFiles = {{"a.lst", listingFile("a.bin",
                                             "8000:               START:    \n"
                                             "8000: 3E41      \">A    \"\t          LD\tA,   041H\n"
                                             "8002: 00        \"       \"\t          NOP     \n"
                                             "8003: C30080    \"\xC3""    \"\t          JP      START\n",
                                             {.start = 0x8000, .end = 0x8005, .exec = 0x8000})}}},
    {.name = "MapListOfThreeLabels",
     .inputs = {{"m.bin", hexBytes("CD 0A 80 C3 0B 80 21 0C 80 00 00 00 C9")}},
     .args = {"m.bin", "/adr", "8000H"},
     .expectedStdout = passConsole("m.bin"),
     .expectedFiles = {{"m.lst", listingFile("m.bin",
                                             "8000: CD0A80\t\"\xCD""  \"\t\tCALL\tMDL800A\n"
                                             "8003: C30B80\t\"\xC3""  \"\t\tJP\tLBL800B\n"
                                             "8006: 210C80\t\"!  \"\t\tLD\tHL,DAT800C\n"
                                             "8009: 00\t\" \"\t\tNOP\t\n"
                                             "800A: \t\t\tMDL800A:\n"
                                             "800A: 00\t\" \"\t\tNOP\t\n"
                                             "800B: \t\t\tLBL800B:\n"
                                             "800B: 00\t\" \"\t\tNOP\t\n"
                                             "800C: \t\t\tDAT800C:\n"
                                             "800C: C9\t\"\xC9""\"\t\tRET\t\n",
                                             {.start = 0x8000, .end = 0x800C, .exec = 0x0000},
                                             // The map list's layout, spelled out once.
                                             "\n"
                                             "[TORV] Z80 DISASSEMBLER Rev 0.15 - MAP LIST OF [m.bin]\n"
                                             " LABEL           : ADDRESS(hex)    LABEL           : ADDRESS(hex)\n"
                                             "------------------------------------------------------------------\n"
                                             " MDL800A         :   0800Ah        LBL800B         :   0800Bh\n"
                                             " DAT800C         :   0800Ch       \n")}}},
    // Displacements of 80H..FFH: the comment names the offset the processor
    // adds; /sd writes it in the operand too. An indexed BIT with a register
    // field is the test it is.
    {.name = "DisplacementCommentsAreSigned",
     .inputs = {{"d.bin", hexBytes("FD 77 FF DD 36 80 05 DD CB FF 46 FD CB 02 41")}},
     .args = {"d.bin", "/adr", "8000H", "/nc", "/c"},
     .expectedStdout = passConsole("d.bin"),
     .expectedFiles = {{"d.s", sourceFile("d.bin", {.org = 0x8000},
                                          "\tLD\t(IY+255),A\t\t; (IY-1)=A\n"
                                          "\tLD\t(IX+128),005H\t\t; (IX-128)=05h\n"
                                          "\tBIT\t0,(IX+255)\n"
                                          "\tDB\t0FDH,0CBH,002H,041H\t; BIT 0,(IY+2) ; Test bit 0 of (IY+2), as FD CB 02 46\n")}}},
    {.name = "SignedDisplacementOperands",
     .inputs = {{"d.bin", hexBytes("FD 77 FF DD 36 80 05 DD CB FF 46 FD CB 02 41")}},
     .args = {"d.bin", "/adr", "8000H", "/sd"},
     .expectedStdout = passConsole("d.bin"),
     .expectedFiles = {{"d.lst", listingFile("d.bin",
                                             "8000: FD77FF\t\" w \"\t\tLD\t(IY-1),A\n"
                                             "8003: DD368005\t\"\xDD" "6  \"\t\tLD\t(IX-128),005H\n"
                                             "8007: DDCBFF46\t\"\xDD\xCB F\"\t\tBIT\t0,(IX-1)\n"
                                             "800B: FDCB0241\t\" \xCB A\"\t\tBIT\t0,(IY+2)\n",
                                             {.start = 0x8000, .end = 0x800E, .exec = 0x0000})}}},
    {.name = "SourceEquatesForUsedLabelsOutsideTheImage",
     .inputs = {{"e.bin", hexBytes("CD 00 C0 C3 00 10 C9")}, {"symbol.h", "OUTER EQU 0C000H ; far away\nNEAR EQU 1000H\nUNUSED EQU 0D000H\n"}},
     .args = {"e.bin", "/adr", "8000H", "8000H", "/nc"},
     .expectedStdout = passConsole("e.bin", 2, {.beforeInput = "Read Symbol file.\n"}),
     .expectedFiles = {{"e.s", sourceFile("e.bin",
                                          {.org = 0x8000, .start = true,
                                           .equates = "OUTER\tEQU\t0C000H\t; far away\n"
                                                      "NEAR\tEQU\t1000H\t;\n"},
                                          "START:\t\n"
                                          "\tCALL\tOUTER\t\t\t;  far away\n"
                                          "\tJP\tNEAR\n"
                                          "\tRET\t\n")}},
     .absentFiles = {"_torv_nc.tmp"}},
    {.name = "StringAreaWithAddressComments",
     .inputs = {{"s.bin", "HELLO WORLD\xC9"}, {"symbol.h", "MSG: SAS 9000H,900AH\n"}},
     .args = {"s.bin", "/adr", "9000H", "/ac"},
     .expectedStdout = passConsole("s.bin", 2, {.beforeInput = "Read Symbol file.\n"}),
     .expectedFiles = {{"s.s", sourceFile("s.bin", {.org = 0x9000},
                                          "MSG:\t\t\t\t\t;9000: \n"
                                          "\tDB\t\"HELLO WORLD\"\t\t;9000: 48454C4C\t\"HELL\"\t\n"
                                          "\t\t\t\t\t;9004: 4F20574F\t\"O WO\"\t\n"
                                          "\t\t\t\t\t;9008: 524C44  \t\"RLD\"\t\n"
                                          "\tRET\t\t\t\t;900B: C9\t\"\xC9""\"\t\n")}},
     .absentFiles = {"_torv_nc.tmp"}},
    {.name = "StringAreaInTheListing",
     .inputs = {{"s.bin", "HELLO WORLD\xC9"}, {"symbol.h", "MSG: SAS 9000H,900AH\n"}},
     .args = {"s.bin", "/adr", "9000H"},
     .expectedStdout = passConsole("s.bin", 2, {.beforeInput = "Read Symbol file.\n"}),
     .expectedFiles = {{"s.lst", listingFile("s.bin",
                                             "9000: \t\t\tMSG:\t\n"
                                             "9000: 48454C4C\t\"HELL\"\t\tDB\t\"HELLO WORLD\"\n"
                                             "9004: 4F20574F\t\"O WO\"\t\t\t\n"
                                             "9008: 524C44\t\"RLD\"\t\t\t\n"
                                             "900B: C9\t\"\xC9""\"\t\tRET\t\n",
                                             {.start = 0x9000, .end = 0x900B, .exec = 0x0000},
                                             mapList("s.bin", {{"MSG", 0x9000}}))}}},
    {.name = "LeadingDataBeforeTheExecuteAddress",
     .inputs = {{"l.bin", hexBytes("01 02 03 3E 01 C9")}},
     .args = {"l.bin", "/adr", "8000H", "8003H", "/s"},
     .expectedStdout = passConsole("l.bin", 3),
     .expectedFiles = {{"l.lst", listingFile("l.bin",
                                             "8000: 010203\t\"   \"\t\tDB\t001H,002H,003H\n"
                                             "8003: \t\t\tSTART:\t\n"
                                             "8003: 3E01\t\"> \"\t\tLD\tA,001H\n"
                                             "8005: C9\t\"\xC9""\"\t\tRET\t\n",
                                             {.start = 0x8000, .end = 0x8005, .exec = 0x8003})}}},
    {.name = "LeadingDataEndsAtAJumpTarget",
     .inputs = {{"j.bin", hexBytes("FF AF C9 18 FC")}},
     .args = {"j.bin", "/adr", "8000H", "8003H", "/s", "/nc"},
     .expectedStdout = passConsole("j.bin", 4),
     .expectedFiles = {{"j.s", sourceFile("j.bin", {.org = 0x8000, .start = true},
                                          "\tDB\t0FFH\n"
                                          "LBL8001:\n"
                                          "\tXOR\tA\n"
                                          "\tRET\t\n"
                                          "START:\t\n"
                                          "\tJR\tLBL8001\n")}}},
    {.name = "OverlappedInstructionWrittenAsData",
     .inputs = {{"d.bin", hexBytes("18 01 3E C9 00")}},
     .args = {"d.bin", "/adr", "8000H", "/d"},
     .expectedStdout = passConsole("d.bin"),
     .expectedFiles = {{"d.lst", listingFile("d.bin",
                                             "8000: 1801\t\"  \"\t\tJR\tLBL8003\n"
                                             "8002: 3E\t\">\"\t\tDB\t03EH\n"
                                             "8003: \t\t\tLBL8003:\n"
                                             "8003: C9\t\"\xC9""\"\t\tDB\t0C9H\n"
                                             "8004: 00\t\" \"\t\tNOP\t\n",
                                             {.start = 0x8000, .end = 0x8004, .exec = 0x0000},
                                             mapList("d.bin", {{"LBL8003", 0x8003}}))}}},
    {.name = "SourceWritesUnassemblableLinesAsBytes",
     .inputs = {{"n.bin", hexBytes("DD 00 ED 63 34 12 ED 00 FD 64 ED 70 ED 71 DD CB 05 00 ED 54 C3")}},
     .args = {"n.bin", "/adr", "8000H", "/nc"},
     .expectedStdout = passConsole("n.bin"),
     .expectedFiles = {{"n.s", sourceFile("n.bin", {.org = 0x8000},
                                          "\tDB\t0DDH\n"
                                          "\tNOP\t\n"
                                          "\tDB\t0EDH,063H,034H,012H\t; LD (1234H),HL\n"
                                          "\tDB\t0EDH,000H\t\t; ED 00: no operation\n"
                                          "\tLD\tIYh,IYh\n"
                                          "\tDB\t0EDH,070H\t\t; IN F,(C)\n"
                                          "\tDB\t0EDH,071H\t\t; OUT (C),0\n"
                                          "\tDB\t0DDH,0CBH,005H,000H\t; RLC (IX+5),B\n"
                                          "\tDB\t0EDH,054H\t\t; ED 54: same as NEG\n"
                                          "\tDB\t0C3H\t\t\t; JP 0FFFFH\n")}}},
    {.name = "ListingKeepsThoseLinesAsDecoded",
     .inputs = {{"n.bin", hexBytes("DD 00 ED 63 34 12 ED 00 FD 64 ED 70 ED 71 DD CB 05 00 ED 54 C3")}},
     .args = {"n.bin", "/adr", "8000H", "/c"},
     .expectedStdout = passConsole("n.bin"),
     .expectedFiles = {{"n.lst", listingFile("n.bin",
                                             "8000: DD\t\"\xDD""\"\t\t\t\n"
                                             "8001: 00\t\" \"\t\tNOP\t\t\t\t; NO OPERATION\n"
                                             "8002: ED633412\t\" c4 \"\t\tLD\t(1234H),HL\t\t; (1234H)=HL\n"
                                             "8006: ED00\t\"  \"\t\t\t\t\t\t; ED 00: no operation\n"
                                             "8008: FD64\t\" d\"\t\tLD\tIYh,IYh\t\t\t; IYh=IYh\n"
                                             "800A: ED70\t\" p\"\t\tIN\tF,(C)\t\t\t; Test Port(C)\n"
                                             "800C: ED71\t\" q\"\t\tOUT\t(C),0\t\t\t; Port(C)=0\n"
                                             "800E: DDCB0500\t\"\xDD\xCB""  \"\t\tRLC\t(IX+5),B\n"
                                             "8012: ED54\t\" T\"\t\t\t\t\t\t; ED 54: same as NEG\n"
                                             "8014: C30000\t\"\xC3""  \"\t\tJP\t0FFFFH\t\t\t; JUMP FFFFh\n",
                                             {.start = 0x8000, .end = 0x8014, .exec = 0x0000})}}},
    {.name = "SourceWritesJumpsAroundTheEndAsBytes",
     .inputs = {{"w.bin", hexBytes("18 FC 10 FA 38 02 C9")}},
     .args = {"w.bin", "/adr", "0", "/nc"},
     .expectedStdout = passConsole("w.bin"),
     .expectedFiles = {{"w.s", sourceFile("w.bin", {.org = 0x0000},
                                          "\tDB\t018H,0FCH\t\t; JR 0FFFEH\n"
                                          "\tDB\t010H,0FAH\t\t; DJNZ 0FFFEH\n"
                                          "\tJR\tC,0008H\n"
                                          "\tRET\t\n")}}},
    {.name = "ListingShowsJumpsAroundTheEndAsInstructions",
     .inputs = {{"w.bin", hexBytes("18 FC 10 FA 38 02 C9")}},
     .args = {"w.bin", "/adr", "0"},
     .expectedStdout = passConsole("w.bin"),
     .expectedFiles = {{"w.lst", listingFile("w.bin",
                                             "0000: 18FC\t\"  \"\t\tJR\t0FFFEH\n"
                                             "0002: 10FA\t\"  \"\t\tDJNZ\t0FFFEH\n"
                                             "0004: 3802\t\"8 \"\t\tJR\tC,0008H\n"
                                             "0006: C9\t\"\xC9""\"\t\tRET\t\n",
                                             {.start = 0x0000, .end = 0x0006, .exec = 0x0000})}}},
    {.name = "AlternatingCodeStartsEndTheAnalysis",
     .inputs = {{"y.bin", CYCLE_IMAGE}, {"symbol.h", "SA 8030H\n"}},
     .args = {"y.bin", "/adr", "8000H", "8031H", "/s"},
     .expectedStdout = passConsole("y.bin", 6, {.beforeInput = "Read Symbol file.\n"})},
    {.name = "FailedListingWriteIsNoSuccess",
     .inputs = {{"a.bin", hexBytes("3E 41 00 C3 00 80")}},
     .args = {"a.bin", "/adr", "8000H"},
     .expectedStdout = BANNER + "Input : a.bin \n PASS 1 END \n PASS 2 END\nFile Write Error.\n  a.lst: No space left on device\n",
     .exitStatus = 1,
     .links = {{"a.lst", "/dev/full"}}},
    {.name = "SourceThatCannotBeCreatedLeavesNoBody",
     .inputs = {{"a.bin", hexBytes("3E 41 00 C3 00 80")}},
     .args = {"a.bin", "/adr", "8000H", "/nc"},
     .expectedStdout = BANNER + "Input : a.bin \n PASS 1 END \nFile Create Error.\n  a.s: No such file or directory\n",
     .exitStatus = 1,
     .links = {{"a.s", "no-such-dir/a.s"}}},
    {.name = "DbConversionMakesNoPasses",
     .inputs = {{"a.bin", hexBytes("3E 41 00 C3 00 80")}},
     .args = {"a.bin", "/adr", "8000H", "/db", "/nc"},
     .expectedStdout = BANNER + "Input : a.bin \nDB format File Created.\n",
     .expectedFiles = {{"a.s", "ORG\t8000H\n\tDB\t03EH,041H,000H,0C3H\n\tDB\t000H,080H\n"}}},
};
}  // namespace

// Every entry of listingCases is handed to INSTANTIATE_E2E under the prefix Listing. A new case is
// added by appending another E2ECase to the list above.
INSTANTIATE_E2E(Listing, listingCases);
