#include "listing/line_writer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "front/run.h"
#include "common/hex_text.h"
#include "common/text_format.h"
#include "labels/label_table.h"
#include "listing/character_set.h"
#include "listing/reference_line.h"
#include "listing/sdas_syntax.h"

namespace {
constexpr std::string_view BLANKS14 = "              ";
constexpr std::string_view BLANKS10 = "          ";
constexpr std::string_view TABS = "\t\t\t\t";
constexpr std::string_view BLANKS30 = "                              ";

// One output line assembled in place and handed to the output file whole:
// a listing line is a dozen short fields, and each one written on its own
// would pay the file's bookkeeping. A field that does not fit sends what is
// held first; a longer one goes straight through.
class LineText {
 public:
  explicit LineText(OutputFile& out) : out_(out) {}
  LineText(const LineText&) = delete;
  LineText& operator=(const LineText&) = delete;

  // Inlined: a line is a dozen calls, most with a length known here.
  [[gnu::always_inline]] void add(std::string_view text) {
    if (text.size() > ROOM - used_) {
      addPast(text);
      return;
    }
    std::memcpy(text_ + used_, text.data(), text.size());
    used_ += text.size();
  }
  void add(char c) {
    if (used_ == ROOM) send();
    text_[used_++] = c;
  }
  // "%02X"
  void addHexByte(std::uint8_t value) {
    if (ROOM - used_ < 2) send();
    text_[used_++] = HEX_UPPER[value >> 4];
    text_[used_++] = HEX_UPPER[value & 0xF];
  }
  // "%04X" of an address in the 64 KB space; the format itself past it.
  void addHexWord(std::uint32_t value) {
    if (value > 0xFFFF) {
      add(format("%04X", value));
      return;
    }
    const char digits[4] = {HEX_UPPER[(value >> 12) & 0xF], HEX_UPPER[(value >> 8) & 0xF],
                            HEX_UPPER[(value >> 4) & 0xF], HEX_UPPER[value & 0xF]};
    add(std::string_view(digits, 4));
  }
  void send() {
    out_.write(std::string_view(text_, used_));
    used_ = 0;
  }

 private:
  // A field that does not fit: what is held goes first, and a field longer
  // than the whole room goes straight through.
  void addPast(std::string_view text) {
    send();
    if (text.size() > ROOM) {
      out_.write(text);
      return;
    }
    std::memcpy(text_, text.data(), text.size());
    used_ = text.size();
  }

  static constexpr std::size_t ROOM = 256;
  OutputFile& out_;
  char text_[ROOM];
  std::size_t used_ = 0;
};

// "%04X: ", the address that begins every listing line.
void writeAddressField(LineText& out, std::uint32_t address) {
  if (address > 0xFFFF) {
    out.addHexWord(address);
    out.add(": ");
    return;
  }
  const char text[6] = {HEX_UPPER[(address >> 12) & 0xF], HEX_UPPER[(address >> 8) & 0xF],
                        HEX_UPPER[(address >> 4) & 0xF], HEX_UPPER[address & 0xF], ':', ' '};
  out.add(std::string_view(text, 6));
}

enum Layout : std::uint32_t { LAYOUT_LISTING = 0, LAYOUT_SOURCE = 1, LAYOUT_ADDRESS_COMMENT = 2 };

// Bytes the target's display shows as glyphs appear as themselves; control
// codes and the graphic ranges would garble an editor, so they show as blanks.
char columnCharacter(std::uint8_t byte) {
  bool shown = (byte >= 0x20 && byte <= 0x7F) || (byte >= 0xA0 && byte <= 0xDF);
  return shown ? static_cast<char>(byte) : ' ';
}

// The text of an operand (a string area's "TEXT") with its bytes as --utf8
// writes them: the machine's characters, each one column wide.
std::string utf8Text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) out.append(machineCharacter(static_cast<std::uint8_t>(c)));
  return out;
}

// "%02X" of each byte, then the bytes between quotes; without tabs both
// columns are padded to four bytes.
void writeByteBlock(LineText& out, const LineRecord& line, bool tabs, bool utf8 = false) {
  char text[48];
  std::size_t n = 0;
  const std::uint32_t count = std::min<std::uint32_t>(line.length, 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    text[n++] = HEX_UPPER[line.code[i] >> 4];
    text[n++] = HEX_UPPER[line.code[i] & 0xF];
  }
  if (!tabs) {
    for (std::uint32_t i = count; i < 4; ++i) {
      text[n++] = ' ';
      text[n++] = ' ';
    }
    text[n++] = ' ';
    text[n++] = ' ';
  } else {
    text[n++] = '\t';
  }
  text[n++] = '"';
  for (std::uint32_t i = 0; i < count; ++i) {
    if (utf8) {
      const std::string_view character = machineCharacter(line.code[i]);
      std::memcpy(text + n, character.data(), character.size());
      n += character.size();
    } else {
      text[n++] = columnCharacter(line.code[i]);
    }
  }
  if (!tabs) {
    for (std::uint32_t i = count; i < 4; ++i) {
      text[n++] = ' ';
      text[n++] = ' ';
    }
  }
  text[n++] = '"';
  text[n++] = '\t';
  out.add(std::string_view(text, n));
}

void writeLabelLine(Run& run, const LineRecord& line, Layout layout, bool tabs) {
  LineText out(run.outputFile);
  if (layout == LAYOUT_LISTING) {
    writeAddressField(out, line.address);
    out.add(tabs ? std::string_view("\t\t\t") : BLANKS14);
  }
  // "%s:" with tabs, "%-10s" of the label and its colon without.
  out.add(line.label);
  out.add(':');
  if (tabs) {
    if (line.label.size() + 1 < 8) out.add('\t');
  } else if (line.label.size() + 1 < 10) {
    out.add(BLANKS10.substr(0, 10 - (line.label.size() + 1)));
  }
  if (layout == LAYOUT_ADDRESS_COMMENT) out.add(format("\t\t\t\t;%04X: ", line.address));
  const Label* named = labelNamed(run.labels, line.label);
  const std::string* labelComment = named ? &named->comment : nullptr;
  if (labelComment != nullptr && !labelComment->empty()) {
    if (layout == LAYOUT_ADDRESS_COMMENT) {
      out.add("\t ");  // "\t %s"
    } else {
      out.add("\t\t\t\t; ");  // "\t\t\t\t; %s"
    }
    out.add(*labelComment);
  }
  out.add('\n');
  out.send();
  // Only source names the labels that no line defined.
  if (layout != LAYOUT_LISTING) run.writtenLabels.insert(line.label);
  if (run.options.listReferences != 0) run.outputFile.write(referenceComment(run.references.of(line.label)));
}

void writeCommentGap(LineText& out, std::size_t width, bool tabs) {
  if (tabs) {
    if (width <= 31) out.add(TABS.substr(0, 4 - width / 8));
  } else if (width <= 30) {
    out.add(BLANKS30.substr(0, 30 - width));
  }
}

// The address comment covers four characters of a string; the rest of the
// string gets comment lines of its own, four characters each.
void writeStringContinuation(LineText& out, const LineRecord& line) {
  const std::string& text = line.operand1;
  if (line.mnemonic != "DB" || text.size() <= 6 || text[0] != '"') return;
  const std::size_t closing = text.size() - 1;
  for (std::size_t j = 5; j < closing; j += 4) {
    out.add(format("\n\t\t\t\t\t;%04X: ", static_cast<std::uint32_t>(line.address + j - 1)));
    for (std::size_t p = j; p < j + 4; ++p) {
      if (p >= closing) {
        out.add("  ");
      } else {
        out.addHexByte(static_cast<std::uint8_t>(text[p]));  // "%02X"
      }
    }
    out.add("\t\"");
    for (std::size_t p = j; p < j + 4 && p < closing; ++p) out.add(text[p]);
    out.add("\"\t");
  }
}

void writeStatementLine(Run& run, const LineRecord& line, Layout layout, bool tabs) {
  LineText out(run.outputFile);
  const bool utf8 = layout == LAYOUT_LISTING && run.options.utf8Listing != 0;
  if (layout == LAYOUT_LISTING) {
    writeAddressField(out, line.address);
    if (line.length != 0) {
      writeByteBlock(out, line, tabs, utf8);
    } else {
      out.add(tabs ? std::string_view("\t\t\t") : BLANKS14);
    }
  }
  out.add(tabs ? std::string_view("\t") : BLANKS10);
  const std::size_t tab = line.mnemonic.find('\t');
  out.add(line.mnemonic);
  if (tabs) {
    if (tab == std::string::npos) out.add('\t');
  } else if (line.mnemonic.size() < 8) {
    // "%-8s": padded to eight columns; a longer mnemonic stands in full.
    out.add(BLANKS10.substr(0, 8 - line.mnemonic.size()));
  }
  // Columns counted from the start of the mnemonic, the base of the comment gap.
  std::size_t width = 8;
  if (tabs && tab != std::string::npos) width += line.mnemonic.size() - tab - 1;
  const std::string* operands[] = {&line.operand1, &line.operand2, &line.operand3, &line.operand4};
  for (std::size_t i = 0; i < 4 && !operands[i]->empty(); ++i) {
    // Each byte is one column, also where UTF-8 takes three bytes for it.
    out.add(utf8 ? utf8Text(*operands[i]) : *operands[i]);
    width += operands[i]->size();
  }
  if (layout == LAYOUT_ADDRESS_COMMENT) {
    writeCommentGap(out, width, tabs);
    out.add(format(";%04X: ", line.address));
    writeByteBlock(out, line, tabs);
    if (!line.comment.empty()) out.add(format(": %s", line.comment.c_str()));
    writeStringContinuation(out, line);
  } else if (!line.comment.empty()) {
    writeCommentGap(out, width, tabs);
    out.add("; ");  // "; %s"
    out.add(line.comment);
  }
  out.add('\n');
  out.send();
}
}  // namespace

void writeLine(Run& run) {
  const Layout layout = static_cast<Layout>(run.options.sourceMode);
  const bool tabs = run.options.useTabs != 0;
  if (layout != LAYOUT_LISTING && run.options.sourceSyntax == SYNTAX_SDAS) {
    const LineRecord line = sdasLine(run.line);
    if (!line.label.empty()) writeLabelLine(run, line, layout, tabs);
    writeStatementLine(run, line, layout, tabs);
    return;
  }
  const LineRecord& line = run.line;
  if (!line.label.empty()) writeLabelLine(run, line, layout, tabs);
  writeStatementLine(run, line, layout, tabs);
}

void writeGapLine(Run& run, std::uint32_t first, std::uint32_t last) {
  OutputFile& out = run.outputFile;
  out.write(format("; %s-%s not loaded (%u bytes)\n", hexAddress(first).c_str(), hexAddress(last).c_str(),
                   last - first + 1));
  if (run.options.sourceMode != 0 && last < run.image.end) {
    const std::uint32_t next = last + 1;
    if (run.options.sourceSyntax == SYNTAX_SDAS) {
      out.write("\t.org\t" + sdasNumber(next) + "\n");
      return;
    }
    if (run.options.sourceSyntax == SYNTAX_Z80ASM) {
      // z80asm's ORG moves the address without filling its output, which
      // would close the gap in the bytes: the gap is reserved instead.
      out.write(format("\tDEFS\t%u\n", last - first + 1));
      return;
    }
    out.write(next < 0xA000 ? format("ORG\t%04XH\n", next) : format("ORG\t%05XH\n", next));
  }
}
