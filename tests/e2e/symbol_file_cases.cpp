// The symbol file "symbol.h": its console messages, and what its labels and
// data areas make of the listing and the assembler source.
#include "e2e_support.h"
#include "listing_frame.h"

namespace {
// Three-byte image that every symbolCase run converts; the cases check only the console and exit
// status, so its bytes never show in an expectation.
const std::string PROG = "\x3E\x01\xC9";
// Every symbolCase run uses these arguments: a /cmt conversion at 4000H still reads symbol.h,
// which the /b case at the end of the table does not, so the symbol file's messages are checked
// without a disassembly.
const std::vector<std::string> CMT_RUN = {"p.bin", "/adr", "4000H", "/cmt"};
// The last lines of every /cmt run: stoppedAt prints them even after an error, because the CMT
// file is still written.
const std::string CMT_TAIL = "Input : p.bin \nCMT format File Created.\n";

// The console of a /cmt run whose symbol file was read to its end.
std::string readToEnd(const std::string& messages) {
  // `messages` is whatever the reader printed between "Read Symbol file." and the input line; an
  // empty string is a symbol file that reads without a word, as in SkippedLinesAreNotChecked and
  // EndOfTextCharacterEndsTheFile.
  return BANNER + "Read Symbol file.\n" + messages + CMT_TAIL;
}
// The console of a /cmt run whose symbol file stopped at a line: the file is
// still written, and the run ends saying that it failed.
std::string stoppedAt(const std::string& before, const char* error, const std::string& line,
                      const std::string& where = "symbol.h line 1") {
  return BANNER + "Read Symbol file.\n" + before + error + "\n " + line + "\n  " + where + "\n" + CMT_TAIL +
         "Symbol file had errors.\n";
}

// Builds a /cmt case from a symbol.h text and its expected console. `more` adds extra files, such
// as included headers, or "sub/a.h" to make "sub" a directory. The exit status is not passed in
// but read from the console text.
E2ECase symbolCase(const std::string& name, const std::string& symbols, const std::string& console,
                   std::vector<FileSpec> more = {}) {
  // Extra files come after p.bin and symbol.h in this list.
  std::vector<FileSpec> inputs = {{"p.bin", PROG}, {"symbol.h", symbols}};
  for (auto& f : more) inputs.push_back(f);
  // Any "ERROR CODE:" in the expected console marks the run as failed. Warnings print "WARNING
  // CODE:" or "WARNING:" and keep status 0. For example, IncludeMissingFile expects "ERROR
  // CODE:017" and so exit 1, while BothLabelFormsAreOneLabel only warns and expects 0.
  const bool stopped = console.find("ERROR CODE:") != std::string::npos;
  // Fields left out keep their defaults, so these cases name no expected or absent files.
  return {.name = name, .inputs = inputs, .args = CMT_RUN, .expectedStdout = console, .exitStatus = stopped ? 1 : 0};
}

// "X EQU 1 ;" is 9 characters, plus 246 gives a line of exactly 255. The cases show that 255
// passes with LF, but the same text followed by CR LF, or one more character, fails with ERROR
// CODE:002.
const std::string LONG_255 = "X EQU 1 ;" + std::string(246, 'c');

std::string nestedIfs(int n) {
  std::string text;
  // Each line opens one more section; the line number of the i-th #IF is i+1.
  for (int i = 0; i < n; ++i) text += "#IF 1\n";
  return text;
}

// The console line printed for each include entered; a symbol.h that includes itself prints it 255
// times before "Could Not Nest Include.".
std::string includeEcho(int n) {
  std::string text;
  // The echo is written without the space that a source line may hold: IncludeWithBlank reads
  // "#INCLUDE (sub.h)" but prints "#INCLUDE(sub.h)".
  for (int i = 0; i < n; ++i) text += "#INCLUDE(symbol.h)\n";
  return text;
}

// Console-only cases for the symbol reader: its warnings, its errors and where it places them,
// conditional sections, includes, line ends and line length. The entries built by hand have no
// symbol.h, or need fields that symbolCase does not set, such as absentFiles or other arguments.
const std::vector<E2ECase> symbolConsoleCases = {
    {.name = "NoSymbolFileSaysNothing",
     .inputs = {{"p.bin", PROG}},
     .args = CMT_RUN,
     .expectedStdout = BANNER + CMT_TAIL},
    symbolCase("BothLabelFormsAreOneLabel", "ENTRY EQU 4000H ; main entry\nENTRY: EQU 4000H\n",
               readToEnd("WARNING CODE:008 LABEL Already Defined\n ENTRY: EQU 4000H\n  symbol.h line 2\n")),
    symbolCase("SameValueWarnsButModelDoesNot",
               "MODEL EQU 1\nONE EQU 1\nA EQU 4000H\nB: EQU 4000H ; alias\nC EQU B+1\n",
               readToEnd("WARNING CODE:020 Labels of the same value exist\n B: EQU 4000H ; alias\n  symbol.h line 4\n")),
    // Lines that are no statement are ignored, but not silently: one warning
    // names the first and counts them. Comments and blank lines are no such lines.
    symbolCase("CommentsBlankLinesAndForeignLinesAreIgnored",
               "; header\n\n   \nLD A,B\nSAVE 4000H\n\t;x\n#IF 1\n#ENDIF\n",
               readToEnd("WARNING: 2 lines are no statement and were ignored; the first:\n LD A,B\n  symbol.h line 4\n")),
    symbolCase("MisspeltKeywordIsNamed", "X EQU 1\nPUTCHR EQQ 0BE62H\n",
               readToEnd("WARNING: 1 line is no statement and was ignored:\n PUTCHR EQQ 0BE62H\n  symbol.h line 2\n")),
    symbolCase("IgnoredLineInAnInclude", "#INCLUDE(sub.h)\nhello world\n",
               readToEnd("#INCLUDE(sub.h)\nWARNING: 2 lines are no statement and were ignored; the first:\n"
                         " sub.h words\n  sub.h line 2\n"),
               {{"sub.h", "; only words\nsub.h words\n"}}),
    // Bytes that are not text are shown, not sent to the terminal.
    symbolCase("ControlBytesAreNotEchoed", "X EQU \x1B[2J\n",
               stoppedAt("", "ERROR CODE:009 LABEL Type Mismatch", "X EQU \\x1B[2J")),
    symbolCase("LabelBeforeItsDefinitionIsUndefined", "X EQU Y+1\nY EQU 1\n",
               stoppedAt("", "ERROR CODE:010 Undefined LABEL", "X EQU Y+1")),
    symbolCase("ExpressionErrorStops", "A EQU 1\nB EQU A/0\nC EQU 2\n",
               stoppedAt("", "ERROR CODE:014 Could Not Calculate", "B EQU A/0", "symbol.h line 2")),
    symbolCase("BadLabelNameStops", "1AB: EQU 1\n",
               stoppedAt("", "ERROR CODE:009 LABEL Type Mismatch", "1AB: EQU 1")),
    symbolCase("LabelWithOtherStatement", "FOO: LD A,B\n",
               stoppedAt("", "ERROR CODE:012 Operation Type Mismatch", "FOO: LD A,B")),
    symbolCase("LabelAlone", "FOO:\n", stoppedAt("", "ERROR CODE:012 Operation Type Mismatch", "FOO:")),
    symbolCase("TwoColons", "A::\n", stoppedAt("", "ERROR CODE:008 LABEL Already Defined", "A::")),
    symbolCase("ColonAfterTheValue", "X EQU 1:\n", stoppedAt("", "ERROR CODE:006 Illegal Operand", "X EQU 1:")),
    symbolCase("UnopenedBracket", "X EQU 1)\n",
               stoppedAt("", "ERROR CODE:007 Illegal ['']or[(]or[)]", "X EQU 1)")),
    symbolCase("LabelOfSeventeenBeforeColon", "ABCDEFGHIJKLMNOPQ: EQU 1\n",
               stoppedAt("", "ERROR CODE:004 LABEL Length is Too Long", "ABCDEFGHIJKLMNOPQ: EQU 1")),
    symbolCase("LabelOfSeventeenBeforeEqu", "ABCDEFGHIJKLMNOPQ EQU 1\n",
               stoppedAt("", "ERROR CODE:004 LABEL Length is Too Long", "ABCDEFGHIJKLMNOPQ EQU 1")),
    symbolCase("LabelOfSeventeenBeforeSa", "ABCDEFGHIJKLMNOPQ SA 5000H\n",
               stoppedAt("Label too long.[ABCDEFGHIJKLMNOPQ]\n", "ERROR CODE:004 LABEL Length is Too Long",
                         "ABCDEFGHIJKLMNOPQ SA 5000H")),
    symbolCase("OperandOfThirtyTwo", "X EQU " + std::string(29, '1') + "+99\n",
               stoppedAt("", "ERROR CODE:003 Oprand Length is Too Long", "X EQU " + std::string(29, '1') + "+99")),
    symbolCase("AreaEndBelowStart", "TBL: SA 8000H,7FFFH\n",
               stoppedAt("", "ERROR CODE:006 Illegal Operand", "TBL: SA 8000H,7FFFH")),
    symbolCase("ElementLargerThanArea", "X: SA 8000H,80FFH,300H\n",
               stoppedAt("", "ERROR CODE:006 Illegal Operand", "X: SA 8000H,80FFH,300H")),
    symbolCase("SecondAreaStartingInsideTheFirst", "SAB 8000H,80FFH,16\nBUF SAW 80FFH\n",
               stoppedAt("", "ERROR CODE:016 SA Address Already Defined", "BUF SAW 80FFH", "symbol.h line 2")),
    symbolCase("AreaLabelTwiceWarns", "BUF SAB 8000H,80FFH,16\nBUF: SA 9000H\nSAW 9100H\n",
               readToEnd("WARNING CODE:008 LABEL Already Defined\n BUF: SA 9000H\n  symbol.h line 2\n")),
    symbolCase("ElseWithoutIf", "#ELSE\n", stoppedAt("", "ERROR CODE:019 Illegal [#if] - [#endif]", "#ELSE")),
    symbolCase("EndifWithoutIf", "#IF 1\n#ENDIF\n#endif\n",
               stoppedAt("", "ERROR CODE:019 Illegal [#if] - [#endif]", "#endif", "symbol.h line 3")),
    symbolCase("TwoHundredFiftyFiveNestedIfs", nestedIfs(255),
               stoppedAt("", "ERROR CODE:019 Illegal [#if] - [#endif]", "#IF 1", "symbol.h line 255")),
    // Left open at the end, the innermost #IF is named.
    symbolCase("TwoHundredFiftyFourNestedIfsLeftOpen", nestedIfs(254),
               stoppedAt("", "ERROR CODE:019 Illegal [#if] - [#endif]", "#IF 1", "symbol.h line 254")),
    symbolCase("UndefinedConditionInsideSkippedSection", "#IF 0\n#IF NOPE\n#ENDIF\n#ENDIF\n",
               stoppedAt("", "ERROR CODE:010 Undefined LABEL", "#IF NOPE", "symbol.h line 2")),
    symbolCase("SkippedSectionStillTokenized", "#IF 0\nX EQU 1)\n#ENDIF\n",
               stoppedAt("", "ERROR CODE:007 Illegal ['']or[(]or[)]", "X EQU 1)", "symbol.h line 2")),
    symbolCase("ElseWithOperand", "#IF 1\n#ELSE 1\n#ENDIF\n",
               stoppedAt("", "ERROR CODE:006 Illegal Operand", "#ELSE 1", "symbol.h line 2")),
    symbolCase("SkippedLinesAreNotChecked", "#IF 0\nFOO: LD A,B\nX EQU NOPE\n#ELSE\nX EQU 1\n#ENDIF\n",
               readToEnd("")),
    symbolCase("IncludeWithBlank", "#INCLUDE (sub.h)\nB EQU A\n",
               readToEnd("#INCLUDE(sub.h)\nWARNING CODE:020 Labels of the same value exist\n B EQU A\n  symbol.h line 2\n"),
               {{"sub.h", "A EQU 5\n"}}),
    symbolCase("IncludeSectionClosesInIncludingFile", "#include(sub.h)\nX EQU 1\n#ENDIF\nY EQU UNDEF\n",
               stoppedAt("#include(sub.h)\n", "ERROR CODE:010 Undefined LABEL", "Y EQU UNDEF", "symbol.h line 4"),
               {{"sub.h", "#IF 0\n"}}),
    symbolCase("IncludeWithoutBrackets", "#INCLUDE sub.h\n",
               stoppedAt("Invalid Include File Name.\n", "ERROR CODE:017 Invalid Include File Name",
                         "#INCLUDE sub.h"),
               {{"sub.h", "A EQU 5\n"}}),
    symbolCase("IncludeEmptyName", "#INCLUDE()\n",
               stoppedAt("", "ERROR CODE:017 Invalid Include File Name", "#INCLUDE()")),
    symbolCase("IncludeMissingFile", "#INCLUDE(none.h)\n",
               stoppedAt("Invalid Include File Name.\n  none.h: No such file or directory\n",
                         "ERROR CODE:017 Invalid Include File Name", "#INCLUDE(none.h)")),
    // The line under the error names the file that holds the faulty line.
    symbolCase("ErrorInsideAnIncludedFileNamesIt", "A EQU 1\n#INCLUDE(sub.h)\n",
               stoppedAt("#INCLUDE(sub.h)\n", "ERROR CODE:010 Undefined LABEL", "C EQU NOPE", "sub.h line 2"),
               {{"sub.h", "B EQU 2\nC EQU NOPE\n"}}),
    symbolCase("IncludeOfADirectory", "#INCLUDE(sub)\nX EQU 1\n",
               stoppedAt("Invalid Include File Name.\n  sub: Is a directory\n", "ERROR CODE:017 Invalid Include File Name",
                         "#INCLUDE(sub)"),
               {{"sub/a.h", "A EQU 5\n"}}),
    // A symbol file that is there but cannot be read is no missing one: the
    // run would go on without its labels.
    {.name = "SymbolFileThatIsADirectoryIsAnError",
     .inputs = {{"p.bin", PROG}, {"symbol.h/a.h", "A EQU 5\n"}},
     .args = CMT_RUN,
     .expectedStdout = BANNER + "File open error.\n  symbol.h: Is a directory\n",
     .exitStatus = 1,
     .absentFiles = {"p.cmt"}},
    symbolCase("IncludeCycleStopsAtTheNestingLimit", "#INCLUDE(symbol.h)\n",
               stoppedAt(includeEcho(255) + "Could Not Nest Include.\n", "ERROR CODE:018 Could Not Nest Include",
                         "#INCLUDE(symbol.h)")),
    symbolCase("LastLineWithoutLineEndIsRead", "A EQU 1\nX EQU NOPE",
               stoppedAt("", "ERROR CODE:010 Undefined LABEL", "X EQU NOPE", "symbol.h line 2")),
    symbolCase("LastLineWithoutLineEndBeforeEndOfText", "A EQU 1\nX EQU NOPE\x1A\nY EQU NOPE\n",
               stoppedAt("", "ERROR CODE:010 Undefined LABEL", "X EQU NOPE", "symbol.h line 2")),
    symbolCase("LastLineWithoutLineEndIncludes", "#INCLUDE(sub.h)",
               stoppedAt("#INCLUDE(sub.h)\n", "ERROR CODE:010 Undefined LABEL", "X EQU NOPE", "sub.h line 1"),
               {{"sub.h", "X EQU NOPE"}}),
    symbolCase("EndOfTextCharacterEndsTheFile", "A EQU 1\n\x1AX EQU NOPE\n", readToEnd("")),
    symbolCase("CrLfLinesAndALineOf255", "A EQU 1\r\n" + LONG_255 + "\n",
               readToEnd("WARNING CODE:020 Labels of the same value exist\n " + LONG_255 + "\n  symbol.h line 2\n")),
    symbolCase("LineOf255WithCrLfIsTooLong", LONG_255 + "\r\n",
               stoppedAt("", "ERROR CODE:002 Line Length is Too Long", LONG_255)),
    symbolCase("LineOf256IsTooLong", LONG_255 + "c\n",
               stoppedAt("", "ERROR CODE:002 Line Length is Too Long", LONG_255 + "c")),
    // Conversions that skip the symbol file do not even open it.
    {.name = "BinaryConversionSkipsTheSymbolFile",
     .inputs = {{"p.dat", PROG}, {"symbol.h", "X EQU NOPE\n"}},
     .args = {"p.dat", "/adr", "4000H", "/b"},
     .expectedStdout = BANNER + "Input : p.dat \nBin File Created.\n",
     .expectedFiles = {{"p.bin", PROG}}},
};
INSTANTIATE_E2E(SymbolFileConsole, symbolConsoleCases);

// A program at 8000H with a table of 8-byte records, a text, a word table, a
// system call outside the image and a routine whose address depends on MODEL.
const std::string DEMO_PROG = hexBytes(
    "21 23 80  3A 10 80  CD 0C 80  C3 05 00  C9 00 00 00"
    " 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18"
    " 48 45 4C 4C 4F 00  0C 80 05 00");
// MODEL is 2, so the #ELSE branch holds and PUTS is 800CH, not 800BH. TBL covers 8010H..8027H, 24
// bytes in records of 8. This is why the listing shows the operand 8023H as TBL+8*2+3: 8023H-8010H
// is 19, which is record 2 plus 3. BDOS lies outside the image, so the source writes it as an
// equate.
const std::string DEMO_SYMBOLS =
    "; symbols of prog.bin\n"
    "MODEL   EQU 2               ; 1 or 2\n"
    "BDOS    EQU 0005H           ; system call\n"
    "ENTRY:  EQU 8000H           ; program entry\n"
    "TBL:    SA  8010H,8027H,8   ; 3 records of 8 bytes\n"
    "MSG     SAS 8028H,802DH     ; greeting\n"
    "WTAB    SAW 802EH,8031H     ; handlers\n"
    "#IF MODEL=1\n"
    "PUTS    EQU 800BH           ; print (model 1)\n"
    "#ELSE\n"
    "PUTS    EQU 800CH           ; print (model 2)\n"
    "#ENDIF\n";
// The same console holds for the listing run and for the /nc source run: the symbol file is read
// before the input line and prints no warning.
const std::string DEMO_CONSOLE = passConsole("prog.bin", 2, {.beforeInput = "Read Symbol file.\n"});
// Shared by DemoListing and DemoSource, so both runs read the same image and symbol file.
const std::vector<FileSpec> DEMO_INPUTS = {{"prog.bin", DEMO_PROG}, {"symbol.h", DEMO_SYMBOLS}};

// The data half of the demo listing. TBL is listed four bytes to a line even though its records
// are 8 bytes. "HELLO" spans 8028H..802CH: its fifth byte gets a line with no statement, and the
// zero after it is a separate DB. The words 0C80 and 0500 are read low byte first, as 800CH and
// 0005H, and so are written as PUTS and BDOS with those labels' comments.
const std::string DEMO_DATA_LINES =
    "8010: \t\t\tTBL:\t\t\t\t\t;  3 records of 8 bytes\n"
    "8010: 01020304\t\"    \"\t\tDB\t001H,002H,003H,004H\n"
    "8014: 05060708\t\"    \"\t\tDB\t005H,006H,007H,008H\n"
    "8018: 090A0B0C\t\"    \"\t\tDB\t009H,00AH,00BH,00CH\n"
    "801C: 0D0E0F10\t\"    \"\t\tDB\t00DH,00EH,00FH,010H\n"
    "8020: 11121314\t\"    \"\t\tDB\t011H,012H,013H,014H\n"
    "8024: 15161718\t\"    \"\t\tDB\t015H,016H,017H,018H\n"
    "8028: \t\t\tMSG:\t\t\t\t\t;  greeting\n"
    "8028: 48454C4C\t\"HELL\"\t\tDB\t\"HELLO\"\n"
    "802C: 4F\t\"O\"\t\t\t\n"
    "802D: 00\t\" \"\t\tDB\t000H\n"
    "802E: \t\t\tWTAB:\t\t\t\t\t;  handlers\n"
    "802E: 0C80\t\"  \"\t\tDW\tPUTS\t\t\t;  print (model 2)\n"
    "8030: 0500\t\"  \"\t\tDW\tBDOS\t\t\t;  system call\n";
// In the order of the symbol file, the execute address's label last.
const std::string DEMO_MAP = mapList("prog.bin", {{"MODEL", 0x0002}, {"BDOS", 0x0005},
                                                  {"ENTRY", 0x8000}, {"TBL", 0x8010},
                                                  {"MSG", 0x8028}, {"WTAB", 0x802E},
                                                  {"PUTS", 0x800C}, {"START", 0x8000}});

// JP 8009H, CALL 9000H, three NOPs and the RET at 8009H.
const std::string COLLIDING_PROG = hexBytes("C3 09 80 CD 00 90 00 00 00 C9");
// Shared by every case that reads a one-line-free symbol file into a two-pass run, including the
// reserved-word cases that do not collide.
const std::string COLLIDING_CONSOLE = passConsole("p.bin", 2, {.beforeInput = "Read Symbol file.\n"});

// Each case compares the files written under a symbol file: the listing, or the source with /nc.
// In the colliding cases the automatic label falls back to the "_1" form when symbol.h already
// holds the plain name; the map list in the listing explains the renaming.
const std::vector<E2ECase> symbolListingCases = {
    // Operands by name and relative to the table's label, the label comments,
    // data statements by area kind, and the map list in symbol-file order.
    {.name = "DemoListing",
     .inputs = DEMO_INPUTS,
     .args = {"prog.bin", "/adr", "8000H", "8000H"},
     .expectedStdout = DEMO_CONSOLE,
     .expectedFiles = {{"prog.lst", listingFile("prog.bin",
                                                "8000: \t\t\tENTRY:\t\t\t\t\t;  program entry\n"
                                                "8000: 212380\t\"!# \"\t\tLD\tHL,TBL+8*2+3\t\t;  3 records of 8 bytes\n"
                                                "8003: 3A1080\t\":  \"\t\tLD\tA,(TBL)\t\t\t;  3 records of 8 bytes\n"
                                                "8006: CD0C80\t\"\xCD  \"\t\tCALL\tPUTS\t\t\t;  print (model 2)\n"
                                                "8009: C30500\t\"\xC3  \"\t\tJP\tBDOS\t\t\t;  system call\n"
                                                "800C: \t\t\tPUTS:\t\t\t\t\t;  print (model 2)\n"
                                                "800C: C9\t\"\xC9\"\t\tRET\t\n"
                                                "800D: 00\t\" \"\t\tNOP\t\n"
                                                "800E: 00\t\" \"\t\tNOP\t\n"
                                                "800F: 00\t\" \"\t\tNOP\t\n" +
                                                    DEMO_DATA_LINES,
                                                {.start = 0x8000, .end = 0x8031, .exec = 0x8000}, DEMO_MAP)}}},
    // A label outside the image that an instruction uses gets its equate.
    {.name = "DemoSource",
     .inputs = DEMO_INPUTS,
     .args = {"prog.bin", "/adr", "8000H", "8000H", "/nc"},
     .expectedStdout = DEMO_CONSOLE,
     .expectedFiles = {{"prog.s", sourceFile("prog.bin",
                                             {.org = 0x8000, .start = true,
                                              .equates = "BDOS\tEQU\t0005H\t; system call\n"},
                                             "ENTRY:\t\t\t\t\t;  program entry\n"
                                             "\tLD\tHL,TBL+8*2+3\t\t;  3 records of 8 bytes\n"
                                             "\tLD\tA,(TBL)\t\t\t;  3 records of 8 bytes\n"
                                             "\tCALL\tPUTS\t\t\t;  print (model 2)\n"
                                             "\tJP\tBDOS\t\t\t;  system call\n"
                                             "PUTS:\t\t\t\t\t;  print (model 2)\n"
                                             "\tRET\t\n\tNOP\t\n\tNOP\t\n\tNOP\t\n"
                                             "TBL:\t\t\t\t\t;  3 records of 8 bytes\n"
                                             "\tDB\t001H,002H,003H,004H\n\tDB\t005H,006H,007H,008H\n"
                                             "\tDB\t009H,00AH,00BH,00CH\n\tDB\t00DH,00EH,00FH,010H\n"
                                             "\tDB\t011H,012H,013H,014H\n\tDB\t015H,016H,017H,018H\n"
                                             "MSG:\t\t\t\t\t;  greeting\n"
                                             "\tDB\t\"HELLO\"\n\tDB\t000H\n"
                                             "WTAB:\t\t\t\t\t;  handlers\n"
                                             "\tDW\tPUTS\t\t\t;  print (model 2)\n"
                                             "\tDW\tBDOS\t\t\t;  system call\n")}}},
    // A symbol-file name equal to an automatic name: the automatic label
    // takes the next free form, so CALL 9000H and the jump to 8009H name
    // two labels, and the map list says why.
    {.name = "AutomaticNameTakenByTheSymbolFile",
     .inputs = {{"p.bin", COLLIDING_PROG}, {"symbol.h", "LBL8009 EQU 9000H\n"}},
     .args = {"p.bin", "/adr", "8000H", "/nc"},
     .expectedStdout = COLLIDING_CONSOLE,
     .expectedFiles = {{"p.s", sourceFile("p.bin", {.org = 0x8000, .equates = "LBL8009\tEQU\t9000H\t;\n"},
                                          "\tJP\tLBL8009_1\n\tCALL\tLBL8009\n\tNOP\t\n\tNOP\t\n\tNOP\t\n"
                                          "LBL8009_1:\n\tRET\t\n")}}},
    {.name = "AutomaticNameTakenNoteInTheMapList",
     .inputs = {{"p.bin", COLLIDING_PROG}, {"symbol.h", "LBL8009 EQU 9000H\n"}},
     .args = {"p.bin", "/adr", "8000H"},
     .expectedStdout = COLLIDING_CONSOLE,
     .expectedFiles = {{"p.lst", listingFile("p.bin",
                                             "8000: C30980\t\"\xC3  \"\t\tJP\tLBL8009_1\n"
                                             "8003: CD0090\t\"\xCD  \"\t\tCALL\tLBL8009\n"
                                             "8006: 00\t\" \"\t\tNOP\t\n8007: 00\t\" \"\t\tNOP\t\n8008: 00\t\" \"\t\tNOP\t\n"
                                             "8009: \t\t\tLBL8009_1:\n"
                                             "8009: C9\t\"\xC9\"\t\tRET\t\n",
                                             {.start = 0x8000, .end = 0x8009},
                                             mapList("p.bin", {{"LBL8009", 0x9000}, {"LBL8009_1", 0x8009}}) +
                                                 "\n"
                                                 " LBL8009_1: LBL8009 names 09000h\n")}}},
    // A jump label that a call turns into MDL... where the symbol file
    // already has that name: the next free form again.
    {.name = "CalledLabelRenamedToATakenName",
     .inputs = {{"p.bin", COLLIDING_PROG + hexBytes("CD 09 80")}, {"symbol.h", "MDL8009 EQU 8006H\n"}},
     .args = {"p.bin", "/adr", "8000H", "/nc"},
     .expectedStdout = COLLIDING_CONSOLE,
     .expectedFiles = {{"p.s", sourceFile("p.bin", {.org = 0x8000},
                                          "\tJP\tMDL8009_1\n\tCALL\t9000H\n"
                                          "MDL8009:\n\tNOP\t\n\tNOP\t\n\tNOP\t\n"
                                          "MDL8009_1:\n\tRET\t\n\tCALL\tMDL8009_1\n")}}},
    // Names assemblers would refuse or misread: the listing shows them as
    // written, the source under a safe spelling with the name in the comment.
    {.name = "ReservedWordsRespelledInSource",
     .inputs = {{"p.bin", hexBytes("C3 09 80 CD 00 90 21 05 00 C9")},
                {"symbol.h", "NZ EQU 9000H\nld EQU 8009H ; loop\nX@Y EQU 0005H\n"}},
     .args = {"p.bin", "/adr", "8000H", "/nc"},
     .expectedStdout = COLLIDING_CONSOLE,
     .expectedFiles = {{"p.s", sourceFile("p.bin",
                                          {.org = 0x8000, .equates = "_NZ\tEQU\t9000H\t;NZ\nX_Y\tEQU\t0005H\t;X@Y\n"},
                                          "\tJP\t_ld\t\t\t; ld: loop\n\tCALL\t_NZ\t\t\t; NZ\n\tLD\tHL,X_Y\t\t\t; X@Y\n"
                                          "_ld:\t\t\t\t\t; ld: loop\n\tRET\t\n")}}},
    {.name = "ReservedWordsAsWrittenInTheListing",
     .inputs = {{"p.bin", hexBytes("C3 09 80 CD 00 90 21 05 00 C9")},
                {"symbol.h", "NZ EQU 9000H\nld EQU 8009H ; loop\nX@Y EQU 0005H\n"}},
     .args = {"p.bin", "/adr", "8000H"},
     .expectedStdout = COLLIDING_CONSOLE,
     .expectedFiles = {{"p.lst", listingFile("p.bin",
                                             "8000: C30980\t\"\xC3  \"\t\tJP\tld\t\t\t;  loop\n"
                                             "8003: CD0090\t\"\xCD  \"\t\tCALL\tNZ\n"
                                             "8006: 210500\t\"!  \"\t\tLD\tHL,X@Y\n"
                                             "8009: \t\t\tld:\t\t\t\t\t;  loop\n"
                                             "8009: C9\t\"\xC9\"\t\tRET\t\n",
                                             {.start = 0x8000, .end = 0x8009},
                                             mapList("p.bin", {{"NZ", 0x9000}, {"ld", 0x8009}, {"X@Y", 0x0005}}))}}},
};
INSTANTIATE_E2E(SymbolFileListing, symbolListingCases);

// The source that the symbol file shaped assembles back to the same bytes.
TEST(SymbolFilePeer, PasmoAssemblesTheSourceBackToTheProgram) {
  ScratchDir dir;
  // The same image and symbol file as DemoSource, so the source that pasmo reads is the one that
  // case expects.
  dir.write("prog.bin", DEMO_PROG);
  dir.write("symbol.h", DEMO_SYMBOLS);
  // /nc makes the run write prog.s instead of the listing.
  RunResult run = runTorvdis(dir.path(), {"prog.bin", "/adr", "8000H", "8000H", "/nc"});
  // Stop here on failure, since pasmo would otherwise read a prog.s that was never written.
  ASSERT_EQ(run.status, 0) << run.output;
  // The external assembler is run through the shell in the scratch directory and must be found on
  // the PATH. It writes out.bin beside prog.s.
  RunResult pasmo = runShell(dir.path(), "pasmo prog.s out.bin");
  ASSERT_EQ(pasmo.status, 0) << pasmo.output;
  // Both byte strings go through describeBytes, so the comparison and any failure message use the
  // same rendering of each byte.
  EXPECT_EQ(describeBytes(dir.read("out.bin")), describeBytes(DEMO_PROG));
}
}  // namespace
