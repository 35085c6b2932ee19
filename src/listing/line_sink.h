#pragma once
// The lines of the final pass as its outputs receive them. walkFinalPass
// (listing/final_pass.h) goes through the image once and hands every line,
// in output order, to one sink: the text listing, the source, the
// cross-reference collector, or several of them at once (SinkList). A new
// output of the disassembly is one more sink.
//
// A labelled statement arrives as up to three lines over the same record:
// LINE_LABEL, then LINE_REFERENCES (with /x only), then the statement
// itself, which still carries the label in record.label. The symbol file's
// block comments on its bytes come first, as LINE_COMMENT lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "z80/line_record.h"

enum ListingLineKind : std::uint8_t {
  // The label record.label stands at record.address; labelComment is its
  // comment (from the symbol file or an entry the trace found).
  LINE_LABEL,
  // With /x, under a label line: who refers to record.label. The list is
  // complete only when end() is called, so a sink keeps the place and fills
  // it in at the end.
  LINE_REFERENCES,
  // A decoded instruction: bytes in record.code, mnemonic and operands,
  // the operand's target in record.referenceLabel/referenceAddress/referenceHow.
  LINE_INSTRUCTION,
  // A data statement; `data` tells which.
  LINE_DATA,
  // Bytes never loaded: record.address and record.length of them.
  LINE_GAP,
  // One line of a block comment of the symbol file (BLOCK), above the lines
  // of record.address: labelComment holds its text, as written after ";".
  LINE_COMMENT,
};

enum DataLineKind : std::uint8_t {
  DATA_NONE,   // not a data line
  DATA_BYTES,  // DB of byte numbers: outside areas, byte areas, the odd end of a word area
  // DB lines of an instruction the source cannot spell as such: the first
  // line's comment holds the instruction's text and its target the
  // instruction's target.
  DATA_INSTRUCTION_BYTES,
  DATA_WORDS,   // DW of one word; the target when a label stands at the word's value
  DATA_TEXT,    // DB "..." of a text area; listing continuation lines have no mnemonic
  DATA_BITS,    // DB of binary digits, one byte of a bit-pattern area
  DATA_BITMAP,  // INCBIN of a bit-pattern area extracted as a file (record.length 0)
  // A run of one byte value, record.length bytes of record.code[0]: DEFS
  // with the count in operand1 and ",value" in operand2.
  DATA_FILL,
};

struct ListingLine {
  ListingLineKind kind;
  DataLineKind data;          // DATA_NONE unless kind is LINE_DATA
  const LineRecord& record;   // address, bytes, label, mnemonic, operands, comment, target
  // LINE_LABEL: the label's comment; empty when it has none. LINE_COMMENT:
  // the comment line's text. Empty on other lines.
  std::string_view labelComment;
  // LINE_LABEL and LINE_REFERENCES: the entry in the pass's label table of
  // the first label of record.label's name (the one names lead to); -1 when
  // there is none, and on other lines.
  long labelEntry = -1;
};

// The character column of a byte: bytes the target's display shows as
// glyphs appear as themselves; control codes and the graphic ranges would
// garble an editor, so they show as blanks.
inline char columnCharacter(std::uint8_t byte) {
  const bool shown = (byte >= 0x20 && byte <= 0x7F) || (byte >= 0xA0 && byte <= 0xDF);
  return shown ? static_cast<char>(byte) : ' ';
}

class LineSink {
 public:
  virtual ~LineSink() = default;
  // Before the first line: a header that needs nothing of the lines.
  virtual void begin() {}
  virtual void line(const ListingLine& line) = 0;
  // After the last line: every reference is known; trailers are written.
  virtual void end() {}
};

// Hands every call to each sink in order.
class SinkList : public LineSink {
 public:
  explicit SinkList(std::vector<LineSink*> sinks) : sinks_(std::move(sinks)) {}
  void begin() override {
    for (LineSink* sink : sinks_) sink->begin();
  }
  // Not inlined: a caller that the compiler guesses may hold a list would
  // otherwise carry the loop's registers on every line of a plain listing.
  [[gnu::noinline]] void line(const ListingLine& line) override {
    for (LineSink* sink : sinks_) sink->line(line);
  }
  void end() override {
    for (LineSink* sink : sinks_) sink->end();
  }

 private:
  std::vector<LineSink*> sinks_;
};
