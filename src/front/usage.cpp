#include "front/usage.h"

#include "common/text_format.h"
#include "front/option_table.h"

namespace {
constexpr const char* SYNOPSIS =
    "Usage: torvdis FILE [OPTION [NUMBER...]]...\n"
    "       torvdis --help | -h | /? | --version\n"
    "\n"
    "Disassembles the Z80 program in FILE into a listing or assembler source,\n"
    "or converts it into another transfer format. FILE comes first. Options are\n"
    "all lower or all upper case (/nc, /NC); --output (-o), --symbols,\n"
    "--no-symbols and --utf8 are lower case.\n"
    "Numbers: 255, 0FFH, $FF, &HFF, 0xFF, &B11111111, \"A\"; at most 65535.\n"
    "\n"
    "Options:\n";

constexpr const char* DETAILS =
    "\n"
    "Of /b /hex /pj /p /bas /cmt /spl /db /bmp /mono only the last one counts.\n"
    "\n"
    "Input formats, by the extension of FILE (any case), and what /adr LOAD EXEC\n"
    "means for each:\n"
    "  .bin, other, none  raw binary; /adr LOAD [EXEC] is needed\n"
    "  .txt               hexadecimal text; /adr LOAD [EXEC] is needed\n"
    "                     (Intel HEX if it starts with ':', then as .ihx)\n"
    "  .ihx               Intel HEX; the first /adr number is the EXEC address\n"
    "  .hex, .dmp         PJ HEX dump; the first /adr number is the EXEC address\n"
    "  .pbf               PBF; /adr is not used\n"
    "  .bas               BASIC DATA; /adr LOAD [EXEC] instead of the file's own\n"
    "  .cmt               cassette image; the first /adr number is the EXEC address\n"
    "  .bmp               display bitmap; /adr LOAD [EXEC] (LOAD 0 when not given)\n"
    "A bare number of four or more digits is decimal: 7000 is 1B58H; write 7000H.\n"
    "\n"
    "Output: FILE with its extension replaced, in the same directory, or the\n"
    "FILE of --output (- for standard output, text outputs only):\n"
    "  .lst listing (also /db), .s with /nc or /ac, .bin /b, .ihx /hex, .hex /pj,\n"
    "  .pbf /p, .bas /bas, .cmt /cmt, .bmp /bmp and /mono; /spl writes\n"
    "  NAME.bin01.cmt, NAME.bas01.cmt, ... (NAME is FILE without its extension).\n"
    "With --output -, the messages go to standard error.\n"
    "\n"
    "Symbol file: symbol.h in the current directory, when it exists (or the FILE\n"
    "of --symbols, which must exist; none with --no-symbols), names labels\n"
    "(NAME EQU value) and data areas (NAME SA/SAW/SAS/SAB start,end) for the\n"
    "disassembly; /b /bmp /mono /db /p /bas /pj /hex do not read it.\n"
    "\n"
    "Exit status: 0 when the run did what was asked; 1 after any failure,\n"
    "including an error in the symbol file.\n";
}  // namespace

std::string usageText() {
  std::string text = SYNOPSIS;
  for (const OptionRow& row : optionTable()) {
    text += format("  %-18s%s\n", (std::string(row.lower) + " " + row.operands).c_str(), row.summary);
  }
  return text + DETAILS;
}
