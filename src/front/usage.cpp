/*
 * Builds the text of the help output. It starts with a fixed synopsis, adds one aligned line for
 * each row of the option table, then adds paragraphs whose option lists, file extensions and
 * data-area keywords are read from the output-format and data-area tables, so the help follows
 * those tables. The helpers each walk one table and join its entries with a separator. Only the
 * output-names paragraph is run through filled to wrap at LINE_WIDTH; the other texts are fixed
 * lines.
 */
#include "front/usage.h"

#include <algorithm>

#include "common/text_format.h"
#include "front/option_table.h"
#include "front/output_formats.h"
#include "labels/data_area_kind.h"

namespace {
// Ends with the "Options:" line because usageText appends the option lines straight after it.
constexpr const char* SYNOPSIS =
    "Usage: torvdis [OPTION [NUMBER...]]... FILE... [OPTION [NUMBER...]]...\n"
    "       torvdis --help | -h | /? | --version\n"
    "\n"
    "Disassembles the Z80 program in each FILE into a listing or assembler\n"
    "source, or converts it into another transfer format. Options and FILEs go\n"
    "in any order: a FILE is an argument that is no option, and every argument\n"
    "after -- is one; - is the standard input. Slash options are all lower or\n"
    "all upper case (/nc, /NC); long options are lower case and take a value as\n"
    "--name=VALUE or --name VALUE; an unambiguous beginning (--sym) will do.\n"
    "Numbers: 255, 0FFH, $FF, &HFF, 0xFF, &B11111111, \"A\"; at most 65535.\n"
    "\n"
    "Options:\n";

// A paragraph of words filled into lines of at most this many characters.
constexpr std::size_t LINE_WIDTH = 79;

// Its last line ends in a colon: usageText follows it with the filled paragraph of output names.
constexpr const char* INPUTS =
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
    "FILE of --output (- for standard output, text outputs only):\n";

// Appended last, after the symbol-file paragraph.
constexpr const char* EXIT_STATUS =
    "\n"
    "Exit status: 0 when the run did what was asked; 1 after any failure,\n"
    "including an error in the symbol file, and when any of several FILEs failed.\n";

// The options of a format, "/bmp" and "/mono" as "/bmp<between>/mono".
std::string optionsOf(const OutputFormatRow& row, const char* between) {
  std::string text;
  // Null slots in row.options are skipped, so a row whose slots are all null yields an empty
  // string.
  for (const char* option : row.options) {
    if (option == nullptr) continue;
    // The separator goes only between options: with " and ", "/bmp" and "/mono" give "/bmp and
    // /mono".
    if (!text.empty()) text += between;
    text += option;
  }
  return text;
}

// Every option that chooses a format, in the table's order.
std::string everyFormatOption() {
  std::string text;
  for (const OutputFormatRow& row : outputFormatTable()) {
    const std::string options = optionsOf(row, " ");
    // A format that has no option adds nothing, not even a separating blank.
    if (options.empty()) continue;
    if (!text.empty()) text += ' ';
    text += options;
  }
  return text;
}

// The options of the formats that do not read the symbol file, in the
// order of the enum.
std::string optionsSkippingSymbols() {
  std::string text;
  // Walks the enum values and looks each row up, so the order is the enum's rather than the
  // table's.
  for (std::uint32_t format = 0; format < OUTPUT_FORMAT_COUNT; ++format) {
    const OutputFormatRow& row = outputFormatRow(static_cast<OutputFormat>(format));
    if (row.readsSymbolFile) continue;
    if (!text.empty()) text += ' ';
    text += optionsOf(row, " ");
  }
  return text;
}

// Words filled into lines of LINE_WIDTH, each line led by `indent`.
std::string filled(const std::string& words, const std::string& indent) {
  std::string text;
  std::string line = indent;
  std::size_t at = 0;
  while (at < words.size()) {
    // find gives npos after the last blank; the min clamps it so the last word runs to the end,
    // and at then passes size() and ends the loop.
    const std::size_t end = std::min(words.find(' ', at), words.size());
    const std::string word = words.substr(at, end - at);
    at = end + 1;
    // A word breaks the line only if the line already holds a word, so a word longer than the
    // width stands alone instead of looping. With indent "  ", a line of 60 characters and a
    // 20-letter word: 60 + 1 + 20 = 81 > 79, so the word starts a new line.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > LINE_WIDTH) {
      text += line + "\n";
      line = indent;
    }
    if (line.size() > indent.size()) line += ' ';
    line += word;
  }
  // The last line is always emitted; empty words give just the indent and a newline.
  return text + line + "\n";
}

// The name each format's output gets: the listing's extension also serves
// the formats that share it, and a format without one writes pieces.
std::string outputNames() {
  // Sorts every other format into three groups: same extension as the listing, no extension
  // (written in pieces), or its own extension.
  const OutputFormatRow& listing = outputFormatRow(OUTPUT_DISASSEMBLY);
  std::string alsoListing;
  std::string named;
  std::string pieces;
  for (const OutputFormatRow& row : outputFormatTable()) {
    if (row.format == OUTPUT_DISASSEMBLY) continue;
    const std::string options = optionsOf(row, " and ");
    // Builds a std::string so the extensions are compared by content, not by pointer.
    if (std::string(row.extension) == listing.extension) {
      alsoListing += (alsoListing.empty() ? " (also " : ", ") + options;
    } else if (*row.extension == '\0') {
      pieces += "; " + options + " writes NAME.bin01.cmt, NAME.bas01.cmt, ... (NAME is FILE without its extension)";
    } else {
      named += std::string(", ") + row.extension + " " + options;
    }
  }
  // The parenthesis is closed only when " (also " opened it.
  if (!alsoListing.empty()) alsoListing += ")";
  // Result shape: "EXT listing (also A, B), .s with /nc or /ac, .x C; D writes NAME.bin01.cmt, ...
  // ." with the groups in that order.
  return std::string(listing.extension) + " listing" + alsoListing + ", .s with /nc or /ac" + named + pieces + ".";
}

// The keywords of DATA_AREA_KINDS in table order, joined by '/', for the symbol-file syntax line.
std::string areaKeywords() {
  std::string text;
  for (const DataAreaKindRow& row : DATA_AREA_KINDS) {
    if (!text.empty()) text += '/';
    text += row.keyword;
  }
  return text;
}
}  // namespace

std::string usageText() {
  std::string text = SYNOPSIS;
  for (const OptionRow& row : optionTable()) {
    // The long name is added only when it differs from the slash form, so an option whose two
    // names are equal is shown once.
    std::string heading = row.lower;
    if (heading != row.longName) heading += std::string(", ") + row.longName;
    if (*row.operands != '\0') heading += std::string(" ") + row.operands;
    // A heading as wide as the column keeps a blank before its summary.
    if (heading.size() >= 30) heading += ' ';
    // %-30s pads the heading so every summary starts at column 32 (two blanks plus thirty).
    text += format("  %-30s%s\n", heading.c_str(), row.summary);
  }
  text += "\nOf " + everyFormatOption() + " only the last one counts.\n";
  text += INPUTS;
  // The only paragraph that is wrapped, because its length depends on the format table.
  text += filled(outputNames(), "  ");
  text += "With --output -, the messages go to standard error. A listing on standard\n"
          "output is UTF-8 (--machine-bytes keeps the machine's bytes); in a file it\n"
          "holds the machine's bytes (--utf8 for UTF-8). --from and --to list or write\n"
          "as source only that part of the image, with the labels of the whole.\n"
          "\n"
          "Standard input (- as FILE): read whole; the format from --format, or from\n"
          "the extension of --input-name, else recognised only where that is certain:\n"
          "Intel HEX (every line a record whose checksum is right, the last the end\n"
          "record) or a display bitmap (BM and the input's size in its header). A text\n"
          "output goes to standard output unless --output names a file.\n"
          "\n"
          "Several FILEs: each is a run of its own, as if torvdis were called for each,\n"
          "its messages under a line \"==> FILE <==\"; --output then names a directory\n"
          "for the outputs. -j N runs N at once; the messages stay in the FILEs' order.\n";
  text += "\n"
          "Symbol file: symbol.h in the current directory, when it exists (or the FILE\n"
          "of --symbols, which must exist; none with --no-symbols), names labels\n";
  // The keyword list comes from DATA_AREA_KINDS, so a new data-area kind appears here without an
  // edit.
  text += "(NAME EQU value) and data areas (NAME " + areaKeywords() + " start,end) for the\n";
  text += "disassembly; " + optionsSkippingSymbols() + " do not read it.\n";
  return text + EXIT_STATUS;
}
