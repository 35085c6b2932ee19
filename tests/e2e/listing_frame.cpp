/*
 * Builds the exact text the disassembler is expected to print or write, so that end-to-end cases
 * only spell out the body of each output. passConsole lays out the console of a run around the
 * caller's ConsoleLines. listingFile wraps a body with the header, closing line, an optional map
 * list and the address summary. mapList and referenceMapList produce that map list from MapEntry
 * rows. sourceFile writes the source header before the body.
 */
#include "listing_frame.h"

#include <cstdio>

#include "e2e_support.h"

namespace {
// A function, not a string object: the case tables call these helpers while
// the program's static objects are still being made.
const char* headerLead() { return "[TORV] Z80 DISASSEMBLER Rev 0.15 - "; }

// The value is cast to unsigned so that it matches the %X conversions the callers pass; 64 bytes
// is enough for every format used here.
std::string formatted(const char* format, std::uint32_t value) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
  return text;
}

// " %-16s" of the map list.
void appendMapName(std::string& text, const std::string& name) {
  text += ' ';
  text += name;
  // Names shorter than 16 are padded, and longer ones are kept whole, so they push the colon to
  // the right. For example, "AB" becomes one blank, AB and 14 blanks, 17 characters in all.
  if (name.size() < 16) text.append(16 - name.size(), ' ');
}

std::string mapHead(const std::string& input, const char* columns, const char* rule) {
  std::string text = "\n";
  text += headerLead();
  text += "MAP LIST OF [" + input + "]\n";
  text += columns;
  text += rule;
  return text;
}
}  // namespace

std::string passConsole(const std::string& input, int passes, const ConsoleLines& lines) {
  std::string text = BANNER;
  text += lines.beforeInput;
  text += "Input : " + input + " \n";
  text += lines.afterInput;
  // Each pass before the last ends in a trailing blank and the last does not, so 2 passes give "
  // PASS 1 END \n PASS 2 END\n". With 1 pass or fewer, this loop adds nothing.
  for (int pass = 1; pass < passes; ++pass) text += " PASS " + std::to_string(pass) + " END \n";
  text += lines.beforeFinalPass;
  text += " PASS " + std::to_string(passes) + " END\n";
  text += lines.afterFinalPass;
  if (!lines.outputFailed) text += "DISASSEMBLY COMPLETE\n";
  return text;
}

std::string listingFile(const std::string& input, const std::string& body, const ListingAddresses& addresses,
                        const std::string& map) {
  std::string text = headerLead();
  text += "DISASSEMBLY LIST OF [" + input + "]\n";
  text += body;
  text += "\nDISASSEMBLY COMPLETE\n";
  text += map;
  text += formatted("\n START ADDRESS   = %04Xh\n", addresses.start);
  text += formatted(" END ADDRESS     = %04Xh\n", addresses.end);
  text += formatted(" EXECUTE ADDRESS = %04Xh\n", addresses.exec);
  return text;
}

std::string mapList(const std::string& input, const std::vector<MapEntry>& labels) {
  std::string text = mapHead(input, " LABEL           : ADDRESS(hex)    LABEL           : ADDRESS(hex)\n",
                             "------------------------------------------------------------------\n");
  for (std::size_t i = 0; i < labels.size(); ++i) {
    appendMapName(text, labels[i].name);
    // Even indexes fill the left column and pad it; odd indexes end the row.
    text += formatted(i % 2 == 0 ? ":   %05Xh       " : ":   %05Xh\n", labels[i].address);
  }
  // An odd count leaves the last row half filled, so it is closed here.
  if (labels.size() % 2 != 0) text += "\n";
  return text;
}

std::string referenceMapList(const std::string& input, const std::vector<MapEntry>& labels) {
  std::string text = mapHead(input, " LABEL           : ADDRESS(hex)  REFS    LABEL           : ADDRESS(hex)  REFS\n",
                             "-----------------------------------------------------------------------------\n");
  for (std::size_t i = 0; i < labels.size(); ++i) {
    appendMapName(text, labels[i].name);
    text += formatted(":   %05Xh", labels[i].address);
    char refs[32];
    // %zu matches the size_t field, right-aligned in 8 columns.
    std::snprintf(refs, sizeof refs, "  %8zu", labels[i].refs);
    text += refs;
    text += i % 2 == 0 ? "   " : "\n";
  }
  if (labels.size() % 2 != 0) text += "\n";
  return text;
}

std::string sourceFile(const std::string& input, const SourceHead& head, const std::string& body) {
  std::string text = "\n;";
  text += headerLead();
  text += "DISASSEMBLY LIST OF [" + input + "]\n\n";
  text += head.equates;
  // Origins below A000h print four digits and the rest five. For example, 9000h gives "9000H" and
  // C000h gives "0C000H".
  text += formatted(head.org < 0xA000 ? "\nORG\t%04XH\n;\n" : "\nORG\t%05XH\n;\n", head.org);
  if (head.start) text += ";START\tSTART\n;\n";
  text += body;
  return text;
}
