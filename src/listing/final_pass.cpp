#include "listing/final_pass.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/comment_width.h"
#include "common/text_format.h"
#include "labels/label_table.h"
#include "listing/data_output.h"
#include "z80/byte_form.h"
#include "z80/decoder.h"
#include "z80/opcode_tables.h"

namespace {

// The mnemonic, its operands and its comment on one line, for a comment.
std::string instructionText(const LineRecord& line) {
  std::string text = line.mnemonic;
  bool separated = false;
  for (char& c : text) {
    if (c != '\t') continue;
    c = ' ';
    separated = true;
  }
  if (!separated && !line.operand1.empty()) text += ' ';
  for (const std::string* operand : {&line.operand1, &line.operand2, &line.operand3, &line.operand4}) {
    if (operand->empty()) break;
    text += *operand;
  }
  if (!line.comment.empty()) text += " ; " + line.comment;
  return cutText(text, COMMENT_WIDTH);
}

enum LineUse { USE_GAP, USE_DATA, USE_INSTRUCTION };

// How the final pass hands on the line just decoded.
LineUse lineUse(const FinalPassInput& input, const LineRecord& line, DecodedKind kind) {
  if (kind == DECODED_GAP) return USE_GAP;
  if (kind == DECODED_DATA) return USE_DATA;
  if (input.options.overlapAsData && line.kindMark != KIND_IMPLIED) {
    const std::uint8_t prefix = line.code[0];
    const std::uint32_t n = (prefix == 0xDD || prefix == 0xED || prefix == 0xFD) ? 2 : 1;
    // Finding the label marks it used, so it gets an equate in the source
    // header when no line defines it.
    if (useLabelAt(input.labels, line.address + n) != nullptr) return USE_DATA;
  }
  return USE_INSTRUCTION;
}

// The comment on the bytes of an instruction written as bytes: what the
// instruction would have been, or what the processor does with an ED pair
// without a row; none for a prefix alone.
std::string byteFormText(ByteForm form, const LineRecord& line) {
  switch (form) {
    case BYTE_FORM_NONE:
    case BYTE_FORM_NO_STATEMENT:
      return std::string();
    case BYTE_FORM_UNLISTED_ED_PAIR:
      return unlistedEdText(line.code[1]);
    case BYTE_FORM_PAST_IMAGE:
    case BYTE_FORM_SHORTER_ENCODING:
    case BYTE_FORM_NO_COMMON_SPELLING:
    case BYTE_FORM_AROUND_THE_END:
    case BYTE_FORM_UNDOCUMENTED:
      break;
  }
  return instructionText(line);
}

// Whether the walk writes source of only part of the image.
bool showsPartInSource(const FinalPassInput& input) {
  const FinalPassOptions& o = input.options;
  return o.source && (o.shownFirst > input.image.start || o.shownLast < input.image.end);
}

// Source of part of the image defines by equates only the labels its own
// lines name: which labels lines name is forgotten where the part begins
// and taken as it was where the part ends, and the rest of the walk
// changes nothing of it.
class ShownPartUses {
 public:
  explicit ShownPartUses(const FinalPassInput& input)
      : labels_(input.labels),
        active_(showsPartInSource(input)) {}
  // Before a statement at or after the part's first address.
  void reach() {
    if (!active_ || reached_) return;
    reached_ = true;
    for (Label& label : labels_.entries) label.used = 0;
  }
  // After a statement that holds the part's last address.
  void pass() {
    if (!active_ || passed_) return;
    passed_ = true;
    for (const Label& label : labels_.entries) uses_.push_back(label.used);
  }
  // At the end of the walk.
  void restore() {
    if (!active_ || !passed_) return;
    for (std::size_t i = 0; i < uses_.size() && i < labels_.entries.size(); ++i) labels_.entries[i].used = uses_[i];
  }

 private:
  LabelTable& labels_;
  bool active_;
  bool reached_ = false;
  bool passed_ = false;
  std::vector<std::uint32_t> uses_;
};

// Data statements for image offsets first..last; in source, cut where the
// shown part begins or ends so that no statement holds bytes of both sides.
void dataCutAtShownPart(const FinalPassInput& input, DataLines& data, ShownPartUses& uses, std::uint32_t first,
                        std::uint32_t last) {
  const FinalPassOptions& o = input.options;
  const std::uint32_t start = input.image.start;
  const auto piece = [&](std::uint32_t from, std::uint32_t to) {
    if (start + from >= o.shownFirst) uses.reach();
    data.range(from, to);
    if (start + to >= o.shownLast) uses.pass();
  };
  std::uint32_t from = first;
  if (showsPartInSource(input)) {
    for (const std::uint32_t boundary : {o.shownFirst, o.shownLast + 1}) {
      if (boundary < start + from + 1 || boundary > start + last) continue;
      piece(from, boundary - start - 1);
      from = boundary - start;
    }
  }
  piece(from, last);
}

// Hands on the decoded line: as an instruction, as the bytes it covers, or
// as the data or gap it stands in.
void handDecodedLine(const FinalPassInput& input, const LineRecord& line, const DecodedLine& decoded,
                     LineEmitter& emitter, DataLines& data, ShownPartUses& uses) {
  const std::uint32_t first = line.address - input.image.start;
  const std::uint32_t last = first + decoded.length - 1;
  const LineUse use = lineUse(input, line, decoded.kind);
  if (use == USE_DATA) {
    dataCutAtShownPart(input, data, uses, first, last);
    return;
  }
  if (use == USE_INSTRUCTION && showsPartInSource(input) &&
      ((line.address < input.options.shownFirst && line.address + decoded.length > input.options.shownFirst) ||
       (line.address <= input.options.shownLast && line.address + decoded.length > input.options.shownLast + 1))) {
    dataCutAtShownPart(input, data, uses, first, last);
    return;
  }
  switch (use) {
    case USE_GAP:
      emitter.emit(LINE_GAP, DATA_NONE, line);
      return;
    case USE_DATA:
      return;
    case USE_INSTRUCTION:
      break;
  }
  if (input.options.source) {
    // Source must assemble into exactly the image's bytes.
    const ByteForm form = byteFormOf(decoded.instruction, input.image, input.options.syntax == SYNTAX_PASMO);
    if (form != BYTE_FORM_NONE) {
      data.instructionBytes(first, last, byteFormText(form, line), line);
      return;
    }
  }
  emitter.emit(LINE_INSTRUCTION, DATA_NONE, line);
}
}  // namespace

void LineEmitter::emit(ListingLineKind kind, DataLineKind data, const LineRecord& record) {
  if (comments_ != nullptr && !comments_->empty()) {
    emitCommented(kind, data, record);
    return;
  }
  emitLines(kind, data, record);
}

void LineEmitter::emitCommented(ListingLineKind kind, DataLineKind data, const LineRecord& record) {
  // The bytes the line stands for; an INCBIN line (no bytes) for its first.
  const std::uint64_t first = record.address;
  const std::uint64_t end = first + std::max<std::uint32_t>(record.length, 1);
  const auto blocks = comments_->blocks.lower_bound(record.address);
  for (auto it = blocks; it != comments_->blocks.end() && it->first < end; ++it) {
    for (const std::string& text : it->second) sink_.line(ListingLine{LINE_COMMENT, DATA_NONE, record, text});
  }
  const auto eol = comments_->endOfLine.lower_bound(record.address);
  if (eol == comments_->endOfLine.end() || eol->first >= end || kind == LINE_GAP) {
    emitLines(kind, data, record);
    return;
  }
  // The symbol file's comment takes the place of the line's own, except
  // what must not be lost: the instruction that bytes stand for, the range
  // of a fill.
  commented_ = record;
  std::string text;
  for (auto it = eol; it != comments_->endOfLine.end() && it->first < end; ++it) {
    if (!text.empty()) text += ';';
    text += it->second;
  }
  const bool keepOwn = data == DATA_INSTRUCTION_BYTES || data == DATA_FILL;
  commented_.comment = keepOwn && !record.comment.empty() ? record.comment + " ;" + text : text;
  emitLines(kind, data, commented_);
}

void LineEmitter::emitLines(ListingLineKind kind, DataLineKind data, const LineRecord& record) {
  if (!record.label.empty()) {
    // The label line stands where its label does: found there, not by name.
    const long entry = labels_.firstNamedAt(record.label, record.address);
    const Label* named = entry >= 0 ? &labels_.entries[static_cast<std::size_t>(entry)] : nullptr;
    sink_.line(ListingLine{LINE_LABEL, DATA_NONE, record, named ? std::string_view(named->comment) : "", entry});
    if (references_) sink_.line(ListingLine{LINE_REFERENCES, DATA_NONE, record, {}, entry});
  }
  sink_.line(ListingLine{kind, data, record, {}});
}

void walkFinalPass(const FinalPassInput& input, LineSink& sink) {
  const MemoryImage& image = input.image;
  const FinalPassOptions& o = input.options;
  LineEmitter emitter(sink, input.labels, o.references, &input.comments);
  DataLines data(input, emitter);
  sink.begin();
  const std::uint32_t startOffset = input.startAddress - image.start;
  ShownPartUses uses(input);
  if (startOffset != 0) dataCutAtShownPart(input, data, uses, 0, startOffset - 1);
  const Naming naming{input.labels,  input.areas,    image.start,   image.end, NAMING_FINAL,
                      input.console, &image.loaded, input.operands};
  LineRecord line;
  const LineDecoding decoding{image,
                              naming,
                              line,
                              o.comments,
                              o.overlapAsData,
                              o.signedDisplacements ? DISPLACEMENT_SIGNED : DISPLACEMENT_UNSIGNED};
  std::uint32_t address = input.startAddress;
  for (;;) {
    if (address >= o.shownFirst) uses.reach();
    const DecodedLine decoded = decodeLine(decoding, address);
    handDecodedLine(input, line, decoded, emitter, data, uses);
    address += decoded.length;
    if (address > o.shownLast) uses.pass();
    if (address > image.end) break;
  }
  uses.restore();
  sink.end();
}
