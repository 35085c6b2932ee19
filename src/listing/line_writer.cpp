#include "listing/line_writer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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

// One output line assembled in place and handed on whole (to the output
// file, or to the text held for the references):
// a listing line is a dozen short fields, and each one written on its own
// would pay the file's bookkeeping. A field that does not fit sends what is
// held first; a longer one goes straight through. The owner sends what is
// left at the end of the line: a destructor that did so could throw (the
// held text grows) while an exception is already on its way, which ends the
// program.
class LineText {
 public:
  // To the output file, or to `held` when that is not null.
  LineText(OutputFile& out, std::string* held) : out_(out), held_(held) {}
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
    pass(std::string_view(text_, used_));
    used_ = 0;
  }

 private:
  // A field that does not fit: what is held goes first, and a field longer
  // than the whole room goes straight through.
  void addPast(std::string_view text) {
    send();
    if (text.size() > ROOM) {
      pass(text);
      return;
    }
    std::memcpy(text_, text.data(), text.size());
    used_ = text.size();
  }

  void pass(std::string_view text) {
    if (held_ != nullptr) {
      held_->append(text);
    } else {
      out_.write(text);
    }
  }

  static constexpr std::size_t ROOM = 256;
  OutputFile& out_;
  std::string* held_;
  char text_[ROOM];
  std::size_t used_ = 0;
};


// "%04X: ", the address that begins every listing line.
[[gnu::always_inline]] inline void writeAddressField(LineText& out, std::uint32_t address) {
  if (address > 0xFFFF) {
    out.addHexWord(address);
    out.add(": ");
    return;
  }
  const char text[6] = {HEX_UPPER[(address >> 12) & 0xF], HEX_UPPER[(address >> 8) & 0xF],
                        HEX_UPPER[(address >> 4) & 0xF], HEX_UPPER[address & 0xF], ':', ' '};
  out.add(std::string_view(text, 6));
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
  if (utf8) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string_view character = machineCharacter(line.code[i]);
      std::memcpy(text + n, character.data(), character.size());
      n += character.size();
    }
  } else {
    for (std::uint32_t i = 0; i < count; ++i) text[n++] = columnCharacter(line.code[i]);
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

void writeLabelLine(LineText& out, const LineRecord& line, std::string_view labelComment, LineLayout layout,
                    bool tabs) {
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
  if (!labelComment.empty()) {
    if (layout == LAYOUT_ADDRESS_COMMENT) {
      out.add("\t ");  // "\t %s"
    } else {
      out.add("\t\t\t\t; ");  // "\t\t\t\t; %s"
    }
    out.add(labelComment);
  }
  out.add('\n');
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

void writeStatementLine(LineText& out, const LineRecord& line, LineLayout layout, bool tabs, bool utf8 = false) {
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
    // Each byte is one column, also where UTF-8 takes more bytes for it.
    // (Two calls, not one with ?:, which would copy every operand.)
    if (utf8) {
      out.add(utf8Text(*operands[i]));
    } else {
      out.add(*operands[i]);
    }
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
}

// A line of a block comment: ";" and the text as the symbol file holds it,
// in the listing behind the address where a label would stand.
void writeCommentLine(LineText& out, const LineRecord& line, std::string_view text, LineLayout layout, bool tabs) {
  if (layout == LAYOUT_LISTING) {
    writeAddressField(out, line.address);
    out.add(tabs ? std::string_view("\t\t\t") : BLANKS14);
  }
  out.add(';');
  out.add(text);
  out.add('\n');
}

// sdasz80 has no statement that fills with a value other than 0 (.ds
// leaves a hole that the linker's image fills with zeros): the value is
// repeated instead, the count on the .rept line, which takes the comments.
void writeSdasFill(LineText& out, const LineRecord& line, LineLayout layout, bool tabs) {
  LineRecord rept = line;  // the count is decimal, which sdasz80 reads as such
  rept.mnemonic = ".rept";
  rept.operand2.clear();
  writeStatementLine(out, rept, layout, tabs);
  LineRecord value;
  value.mnemonic = ".db";
  value.operand1 = sdasLine(line).operand2.substr(1);  // ",0x00" without its comma
  writeStatementLine(out, value, LAYOUT_SOURCE, tabs);
  value.mnemonic = ".endm";
  value.operand1.clear();
  writeStatementLine(out, value, LAYOUT_SOURCE, tabs);
}

// "; %s-%s not loaded (%u bytes)", then in source what moves the assembler
// past the gap.
void writeGapLine(LineText& out, std::uint32_t first, std::uint32_t last, const TextLayout& layout) {
  out.add(format("; %s-%s not loaded (%u bytes)\n", hexAddress(first).c_str(), hexAddress(last).c_str(),
                 last - first + 1));
  if (layout.layout == LAYOUT_LISTING || last >= layout.imageEnd) return;
  const std::uint32_t next = last + 1;
  if (layout.syntax == SYNTAX_SDAS) {
    out.add("\t.org\t" + sdasNumber(next) + "\n");
    return;
  }
  if (layout.syntax == SYNTAX_Z80ASM) {
    // z80asm's ORG moves the address without filling its output, which
    // would close the gap in the bytes: the gap is reserved instead.
    out.add(format("\tDEFS\t%u\n", last - first + 1));
    return;
  }
  out.add(next < 0xA000 ? format("ORG\t%04XH\n", next) : format("ORG\t%05XH\n", next));
}
}  // namespace

void TextLineSink::line(const ListingLine& line) {
  // Statements are nearly every line: their way through is kept short.
  const bool statement = line.kind == LINE_INSTRUCTION || line.kind == LINE_DATA;
  if (statement && (layout_.layout == LAYOUT_LISTING || layout_.syntax != SYNTAX_SDAS)) {
    {
      LineText out(out_, references_ != nullptr ? &text_ : nullptr);
      writeStatementLine(out, line.record, layout_.layout, layout_.tabs,
                         layout_.layout == LAYOUT_LISTING && layout_.utf8Characters);
      out.send();
    }
    sendWhenFull();
    return;
  }
  otherLine(line);
}

void TextLineSink::otherLine(const ListingLine& line) {
  const LineRecord& record = line.record;
  if (line.kind == LINE_REFERENCES && references_ != nullptr) {
    places_.push_back(
        {held_.size(), text_.size(), record.label, references_->keyOfEntry(line.labelEntry, record.label)});
    return;
  }
  {
    LineText out(out_, references_ != nullptr ? &text_ : nullptr);
    switch (line.kind) {
      case LINE_LABEL:
        writeLabelLine(out, record, line.labelComment, layout_.layout, layout_.tabs);
        if (layout_.layout != LAYOUT_LISTING) writtenLabels_.insert(record.label);
        break;
      case LINE_REFERENCES:
        // Without a cross-reference no label has a reference to list.
        out.add(referenceComment({}));
        break;
      case LINE_GAP:
        writeGapLine(out, record.address, record.address + record.length - 1, layout_);
        break;
      case LINE_COMMENT:
        writeCommentLine(out, record, line.labelComment, layout_.layout, layout_.tabs);
        break;
      case LINE_INSTRUCTION:
      case LINE_DATA:
        if (layout_.layout != LAYOUT_LISTING && layout_.syntax == SYNTAX_SDAS && line.data == DATA_FILL) {
          writeSdasFill(out, record, layout_.layout, layout_.tabs);
        } else if (layout_.layout != LAYOUT_LISTING && layout_.syntax == SYNTAX_SDAS) {
          writeStatementLine(out, sdasLine(record), layout_.layout, layout_.tabs);
        } else {
          writeStatementLine(out, record, layout_.layout, layout_.tabs,
                             layout_.layout == LAYOUT_LISTING && layout_.utf8Characters);
        }
        break;
    }
    out.send();
  }
  sendWhenFull();
}

void TextLineSink::end() {
  held_.push_back(std::move(text_));
  std::string comment;
  auto place = places_.begin();
  for (std::size_t block = 0; block < held_.size(); ++block) {
    const std::string_view text = held_[block];
    std::size_t from = 0;
    for (; place != places_.end() && place->block == block; ++place) {
      out_.write(text.substr(from, place->offset - from));
      comment.clear();
      const std::uint32_t key = place->key;
      appendReferenceComment(comment, key != CrossReference::NO_KEY ? references_->ofKey(key) : references_->of(place->label));
      out_.write(comment);
      from = place->offset;
    }
    out_.write(text.substr(from));
  }
  held_.clear();
  text_.clear();
  places_.clear();
}
