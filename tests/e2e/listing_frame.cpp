#include "listing_frame.h"

#include <cstdio>

#include "e2e_support.h"

namespace {
// A function, not a string object: the case tables call these helpers while
// the program's static objects are still being made.
std::string headerLead() { return "[TORV] Z80 DISASSEMBLER Rev 0.15 - "; }

std::string formatted(const char* format, std::uint32_t value) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
  return text;
}

std::string padded(const std::string& name) {
  return name.size() < 16 ? name + std::string(16 - name.size(), ' ') : name;
}
}  // namespace

std::string passConsole(const std::string& input, int passes, const ConsoleLines& lines) {
  std::string text = BANNER + lines.beforeInput + "Input : " + input + " \n" + lines.afterInput;
  for (int pass = 1; pass < passes; ++pass) text += " PASS " + std::to_string(pass) + " END \n";
  text += lines.beforeFinalPass;
  text += " PASS " + std::to_string(passes) + " END\n";
  return text + lines.afterFinalPass + "DISASSEMBLY COMPLETE\n";
}

std::string listingFile(const std::string& input, const std::string& body, const ListingAddresses& addresses,
                        const std::string& map) {
  return headerLead() + "DISASSEMBLY LIST OF [" + input + "]\n" + body + "\nDISASSEMBLY COMPLETE\n" + map +
         formatted("\n START ADDRESS   = %04Xh\n", addresses.start) +
         formatted(" END ADDRESS     = %04Xh\n", addresses.end) +
         formatted(" EXECUTE ADDRESS = %04Xh\n", addresses.exec);
}

std::string mapList(const std::string& input, const std::vector<MapEntry>& labels) {
  std::string text = "\n" + headerLead() + "MAP LIST OF [" + input + "]\n" +
                     " LABEL           : ADDRESS(hex)    LABEL           : ADDRESS(hex)\n"
                     "------------------------------------------------------------------\n";
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const bool left = i % 2 == 0;
    text += " " + padded(labels[i].name) + formatted(left ? ":   %05Xh       " : ":   %05Xh\n", labels[i].address);
  }
  if (labels.size() % 2 != 0) text += "\n";
  return text;
}

std::string referenceMapList(const std::string& input, const std::vector<MapEntry>& labels) {
  std::string text = "\n" + headerLead() + "MAP LIST OF [" + input + "]\n" +
                     " LABEL           : ADDRESS(hex)  REFS    LABEL           : ADDRESS(hex)  REFS\n"
                     "-----------------------------------------------------------------------------\n";
  for (std::size_t i = 0; i < labels.size(); ++i) {
    char refs[32];
    std::snprintf(refs, sizeof refs, "  %8zu", labels[i].refs);
    text += " " + padded(labels[i].name) + formatted(":   %05Xh", labels[i].address) + refs;
    text += i % 2 == 0 ? "   " : "\n";
  }
  if (labels.size() % 2 != 0) text += "\n";
  return text;
}

std::string sourceFile(const std::string& input, const SourceHead& head, const std::string& body) {
  std::string text = "\n;" + headerLead() + "DISASSEMBLY LIST OF [" + input + "]\n\n" + head.equates;
  text += formatted(head.org < 0xA000 ? "\nORG\t%04XH\n;\n" : "\nORG\t%05XH\n;\n", head.org);
  if (head.start) text += ";START\tSTART\n;\n";
  return text + body;
}
