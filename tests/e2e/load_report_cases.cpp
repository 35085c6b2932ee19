// What a loader says about an input it cannot take: the echoed line on a line
// of its own, the message, the file and the line under it, and, for a file
// that is not of its format, that it is not.
#include "e2e_support.h"

namespace {
std::string console(const std::string& input, const std::string& rest) {
  return BANNER + "Input : " + input + " \n" + rest;
}

const std::vector<E2ECase> loadReportCases = {
    {.name = "EchoAndMessageOnLinesOfTheirOwn",
     .inputs = {{"p.txt", "3E 01\nC9\nZZ01\n"}},
     .args = {"p.txt", "/adr", "7000H", "/b"},
     .expectedStdout = console("p.txt", "ZZ01\nIlligal data\n  p.txt line 3\n"),
     .exitStatus = 1,
     .absentFiles = {"p.bin"}},
    // A comment ends the line early; the rest is reported as the same line of the file.
    {.name = "CommentRestNamesItsPhysicalLine",
     .inputs = {{"p.txt", "3E 01\n3E 01 ; LD A,1\n"}},
     .args = {"p.txt", "/adr", "7000H", "/b"},
     .expectedStdout = console("p.txt", "LDA,1\nIlligal data\n  p.txt line 2\n"),
     .exitStatus = 1},
    // A ROM given the name of a dump: no control byte reaches the terminal.
    {.name = "BinaryUnderATextNameIsNotEchoed",
     .inputs = {{"rom.hex", std::string("\xF3\xC3\x1B[2J\x00\x01", 8) + "\n"}},
     .args = {"rom.hex", "/b"},
     .expectedStdout = console("rom.hex", "\\xF3\\xC3\\x1B[2J\\x00\\x01\nIlligal Address\n  rom.hex line 1\n"
                                          "  rom.hex is not a PJ HEX dump: it holds bytes that are not text\n"),
     .exitStatus = 1},
    {.name = "TextThatIsNoIntelHexSaysSo",
     .inputs = {{"p.ihx", "hello\n"}},
     .args = {"p.ihx", "/b"},
     .expectedStdout = console("p.ihx", "hello\nIlligal data\n  p.ihx line 1\n"
                                        "  p.ihx is not Intel HEX here: every record line begins with ':'\n"),
     .exitStatus = 1},
    {.name = "ChecksumErrorNamesItsRecordLine",
     .inputs = {{"p.ihx", ":037000003E01C985\n:037003003E01C986\n:00000001FF\n"}},
     .args = {"p.ihx", "/b"},
     .expectedStdout = console("p.ihx", ":037003003E01C986\nSum Error. 3 82 86\n  p.ihx line 2\n"),
     .exitStatus = 1},
    {.name = "CrLfLinesCountOnce",
     .inputs = {{"p.bas", "1000 DATA 3E01C9,08\r\n1001 DATA 3E01C9,09\r\n"}},
     .args = {"p.bas", "/adr", "7000H", "/b"},
     .expectedStdout = console("p.bas", "1001DATA3E01C9,09\nSum Error. 6 108 9\n  p.bas line 2\n"),
     .exitStatus = 1},
    {.name = "NoCassetteImage",
     .inputs = {{"t.cmt", "HELLO"}},
     .args = {"t.cmt", "/b"},
     .expectedStdout = console("t.cmt", "No cmt(binary) Format.\n  t.cmt: not a cassette image: it begins with 48H, a program with 3AH\n"),
     .exitStatus = 1},
    {.name = "NoBitmap",
     .inputs = {{"p.bmp", "GIF89a" + std::string(60, '\0')}},
     .args = {"p.bmp", "/b"},
     .expectedStdout = console("p.bmp", "Illigal bitmap data file.\n  p.bmp: not a display bitmap: a bitmap file begins with BM\n"),
     .exitStatus = 1},
    {.name = "RawBinaryWithoutAddress",
     .inputs = {{"p.rom", "\x3E\x01\xC9"}},
     .args = {"p.rom"},
     .expectedStdout = console("p.rom", "Address not defined.\n  p.rom: a raw binary gives no address: /adr LOAD is needed\n"),
     .exitStatus = 1},
};
INSTANTIATE_E2E(LoadReport, loadReportCases);
}  // namespace
