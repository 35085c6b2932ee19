#include "listing/final_pass.h"

#include <cstdint>
#include <string>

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

// Hands on the decoded line: as an instruction, as the bytes it covers, or
// as the data or gap it stands in.
void handDecodedLine(const FinalPassInput& input, const LineRecord& line, const DecodedLine& decoded,
                     LineEmitter& emitter, DataLines& data) {
  const std::uint32_t first = line.address - input.image.start;
  const std::uint32_t last = first + decoded.length - 1;
  switch (lineUse(input, line, decoded.kind)) {
    case USE_GAP:
      emitter.emit(LINE_GAP, DATA_NONE, line);
      return;
    case USE_DATA:
      data.range(first, last);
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
  LineEmitter emitter(sink, input.labels, o.references);
  DataLines data(input, emitter);
  sink.begin();
  const std::uint32_t startOffset = input.startAddress - image.start;
  if (startOffset != 0) data.range(0, startOffset - 1);
  const Naming naming{input.labels, input.areas, image.start, image.end, NAMING_FINAL, input.console, &image.loaded};
  LineRecord line;
  const LineDecoding decoding{image,
                              naming,
                              line,
                              o.comments,
                              o.overlapAsData,
                              o.signedDisplacements ? DISPLACEMENT_SIGNED : DISPLACEMENT_UNSIGNED};
  std::uint32_t address = input.startAddress;
  for (;;) {
    const DecodedLine decoded = decodeLine(decoding, address);
    handDecodedLine(input, line, decoded, emitter, data);
    address += decoded.length;
    if (address > image.end) break;
  }
  sink.end();
}
