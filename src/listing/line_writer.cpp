#include "listing/line_writer.h"

#include <string_view>

#include "front/run.h"
#include "common/text_format.h"
#include "labels/label_table.h"
#include "listing/reference_line.h"

namespace {
constexpr std::string_view BLANKS14 = "              ";
constexpr std::string_view BLANKS10 = "          ";
constexpr std::string_view TABS = "\t\t\t\t";
constexpr std::string_view BLANKS30 = "                              ";

// "%04X: ", the address that begins every listing line.
void writeAddressField(OutputFile& out, std::uint32_t address) {
  out.writeHexWord(address);
  out.write(": ");
}

enum Layout : std::uint32_t { LAYOUT_LISTING = 0, LAYOUT_SOURCE = 1, LAYOUT_ADDRESS_COMMENT = 2 };

// Bytes the target's display shows as glyphs appear as themselves; control
// codes and the graphic ranges would garble an editor, so they show as blanks.
char columnCharacter(std::uint8_t byte) {
  bool shown = (byte >= 0x20 && byte <= 0x7F) || (byte >= 0xA0 && byte <= 0xDF);
  return shown ? static_cast<char>(byte) : ' ';
}

void writeByteBlock(Run& run, const LineRecord& line, bool tabs) {
  OutputFile& out = run.outputFile;
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (i < line.length) {
      out.writeHexByte(line.code[i]);  // "%02X"
    } else if (!tabs) {
      out.write("  ");
    }
  }
  out.write(tabs ? "\t" : "  ");
  out.write("\"");
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (i < line.length) {
      out.put(static_cast<std::uint8_t>(columnCharacter(line.code[i])));
    } else if (!tabs) {
      out.write("  ");
    }
  }
  out.write("\"\t");
}

void writeLabelLine(Run& run, const LineRecord& line, Layout layout, bool tabs) {
  OutputFile& out = run.outputFile;
  if (layout == LAYOUT_LISTING) {
    writeAddressField(out, line.address);
    out.write(tabs ? std::string_view("\t\t\t") : BLANKS14);
  }
  // "%s:" with tabs, "%-10s" of the label and its colon without.
  out.write(line.label);
  out.write(":");
  if (tabs) {
    if (line.label.size() + 1 < 8) out.write("\t");
  } else if (line.label.size() + 1 < 10) {
    out.write(BLANKS10.substr(0, 10 - (line.label.size() + 1)));
  }
  if (layout == LAYOUT_ADDRESS_COMMENT) out.write(format("\t\t\t\t;%04X: ", line.address));
  const Label* named = labelNamed(run.labels, line.label);
  const std::string labelComment = named ? named->comment : std::string();
  if (!labelComment.empty()) {
    if (layout == LAYOUT_ADDRESS_COMMENT) {
      out.write(format("\t %s", labelComment.c_str()));
    } else {
      out.write(format("\t\t\t\t; %s", labelComment.c_str()));
    }
  }
  out.write("\n");
  run.writtenLabels.insert(line.label);
  if (run.options.listReferences != 0) out.write(referenceComment(run.references.of(line.label)));
}

// Columns counted from the start of the mnemonic, the base of the comment gap.
std::size_t statementWidth(const LineRecord& line, bool tabs, std::size_t operandCount) {
  std::size_t width = 8;
  if (tabs) {
    std::size_t tab = line.mnemonic.find('\t');
    if (tab != std::string::npos) width += line.mnemonic.size() - tab - 1;
  }
  const std::string* operands[] = {&line.operand1, &line.operand2, &line.operand3, &line.operand4};
  for (std::size_t i = 0; i < operandCount; ++i) width += operands[i]->size();
  return width;
}

void writeCommentGap(Run& run, std::size_t width, bool tabs) {
  if (tabs) {
    if (width <= 31) run.outputFile.write(TABS.substr(0, 4 - width / 8));
  } else if (width <= 30) {
    run.outputFile.write(BLANKS30.substr(0, 30 - width));
  }
}

// The address comment covers four characters of a string; the rest of the
// string gets comment lines of its own, four characters each.
void writeStringContinuation(Run& run, const LineRecord& line) {
  const std::string& text = line.operand1;
  if (line.mnemonic != "DB" || text.size() <= 6 || text[0] != '"') return;
  OutputFile& out = run.outputFile;
  const std::size_t closing = text.size() - 1;
  for (std::size_t j = 5; j < closing; j += 4) {
    out.write(format("\n\t\t\t\t\t;%04X: ", static_cast<std::uint32_t>(line.address + j - 1)));
    for (std::size_t p = j; p < j + 4; ++p) {
      if (p >= closing) {
        out.write("  ");
      } else {
        out.write(format("%02X", static_cast<std::uint8_t>(text[p])));
      }
    }
    out.write("\t\"");
    for (std::size_t p = j; p < j + 4 && p < closing; ++p) out.put(static_cast<std::uint8_t>(text[p]));
    out.write("\"\t");
  }
}

void writeStatementLine(Run& run, const LineRecord& line, Layout layout, bool tabs) {
  OutputFile& out = run.outputFile;
  if (layout == LAYOUT_LISTING) {
    writeAddressField(out, line.address);
    if (line.length != 0) {
      writeByteBlock(run, line, tabs);
    } else {
      out.write(tabs ? std::string_view("\t\t\t") : BLANKS14);
    }
  }
  out.write(tabs ? std::string_view("\t") : BLANKS10);
  if (tabs) {
    out.write(line.mnemonic);
    if (line.mnemonic.find('\t') == std::string::npos) out.write("\t");
  } else {
    // "%-8s": padded to eight columns; a longer mnemonic stands in full.
    out.write(line.mnemonic);
    if (line.mnemonic.size() < 8) out.write(BLANKS10.substr(0, 8 - line.mnemonic.size()));
  }
  const std::string* operands[] = {&line.operand1, &line.operand2, &line.operand3, &line.operand4};
  std::size_t operandCount = 0;
  while (operandCount < 4 && !operands[operandCount]->empty()) {
    out.write(*operands[operandCount]);
    ++operandCount;
  }
  const std::size_t width = statementWidth(line, tabs, operandCount);
  if (layout == LAYOUT_ADDRESS_COMMENT) {
    writeCommentGap(run, width, tabs);
    out.write(format(";%04X: ", line.address));
    writeByteBlock(run, line, tabs);
    if (!line.comment.empty()) out.write(format(": %s", line.comment.c_str()));
    writeStringContinuation(run, line);
  } else if (!line.comment.empty()) {
    writeCommentGap(run, width, tabs);
    out.write("; ");  // "; %s"
    out.write(line.comment);
  }
  out.write("\n");
}
}  // namespace

void writeLine(Run& run) {
  const LineRecord& line = run.line;
  const Layout layout = static_cast<Layout>(run.options.sourceMode);
  const bool tabs = run.options.useTabs != 0;
  if (!line.label.empty()) writeLabelLine(run, line, layout, tabs);
  writeStatementLine(run, line, layout, tabs);
}

void writeGapLine(Run& run, std::uint32_t first, std::uint32_t last) {
  OutputFile& out = run.outputFile;
  out.write(format("; %s-%s not loaded (%u bytes)\n", hexAddress(first).c_str(), hexAddress(last).c_str(),
                   last - first + 1));
  if (run.options.sourceMode != 0 && last < run.image.end) {
    const std::uint32_t next = last + 1;
    out.write(next < 0xA000 ? format("ORG\t%04XH\n", next) : format("ORG\t%05XH\n", next));
  }
}
