#include "listing/final_pass.h"
#include "common/comment_width.h"

#include <cstdint>
#include <string>

#include "common/text_format.h"
#include "labels/label_table.h"
#include "listing/data_output.h"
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

// ED 63 and ED 6B mean LD (nn),HL and LD HL,(nn), which assemblers encode in
// the three-byte unprefixed form.
bool hasShorterEncoding(const LineRecord& line) {
  return line.length == 4 && line.code[0] == 0xED && (line.code[1] == 0x63 || line.code[1] == 0x6B);
}

// IN F,(C), OUT (C),0 and the indexed rotates and bit operations that name a
// register as well have no spelling that assemblers agree on.
bool hasNoCommonSpelling(const LineRecord& line) {
  const bool edForm = line.length == 2 && line.code[0] == 0xED && (line.code[1] == 0x70 || line.code[1] == 0x71);
  const bool indexedWithRegister = line.length == 4 && (line.code[0] == 0xDD || line.code[0] == 0xFD) &&
                                   line.code[1] == 0xCB && (line.code[3] & 7) != 6;
  return edForm || indexedWithRegister;
}

// The undocumented forms pasmo reads but z80asm and sdasz80 refuse: the halves of IX
// and IY as operands, and SLL.
bool undocumentedForZ80asm(const LineRecord& line) {
  if (line.mnemonic.rfind("SLL", 0) == 0) return true;
  for (const std::string* text : {&line.mnemonic, &line.operand1, &line.operand2}) {
    for (const char* half : {"IXh", "IXl", "IYh", "IYl"}) {
      if (text->find(half) != std::string::npos) return true;
    }
  }
  return false;
}

// A relative jump across 0000H/FFFFH: assemblers reject a target that lies
// more than 128 bytes away in their flat address space.
bool jumpsAroundTheEnd(const LineRecord& line) {
  const OpcodeEntry* row = findOpcode(MAIN_OPCODES, line.code[0]);
  if (row == nullptr || row->kind != KIND_RELATIVE || line.length != 2) return false;
  const std::int64_t target = std::int64_t{line.address} + 2 + static_cast<std::int8_t>(line.code[1]);
  return target < 0 || target > 0xFFFF;
}

enum LineUse { USE_GAP, USE_DATA, USE_INSTRUCTION };

// How the final pass hands on the line just decoded.
LineUse lineUse(const FinalPassInput& input, const LineRecord& line) {
  if (line.gap) return USE_GAP;
  if (input.pass.inDataArea) return USE_DATA;
  if (input.options.overlapAsData && line.kindMark != KIND_IMPLIED) {
    const std::uint8_t prefix = line.code[0];
    const std::uint32_t n = (prefix == 0xDD || prefix == 0xED || prefix == 0xFD) ? 2 : 1;
    // Finding the label marks it used, so it gets an equate in the source
    // header when no line defines it.
    if (useLabelAt(input.labels, line.address + n) != nullptr) return USE_DATA;
  }
  return USE_INSTRUCTION;
}

// Hands on the decoded line: as an instruction, as the bytes it covers, or
// as the data or gap it stands in.
void handDecodedLine(const FinalPassInput& input, const LineRecord& line, LineEmitter& emitter, DataLines& data) {
  const std::uint32_t first = input.pass.currentOffset - line.length;
  const std::uint32_t last = input.pass.currentOffset - 1;
  switch (lineUse(input, line)) {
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
    // Source must assemble into exactly the image's bytes: a prefix without
    // an instruction, an ED pair without one, an instruction that runs past
    // the image, one that assembles shorter and one that assemblers spell
    // differently or refuse are written as the bytes they cover.
    const bool pastImage = line.address + line.length - 1 > input.image.end;
    if (line.mnemonic.empty()) {
      const bool edPair = line.length == 2 && line.code[0] == 0xED && !pastImage;
      data.instructionBytes(first, last, edPair ? unlistedEdText(line.code[1]) : std::string(), line);
      return;
    }
    const bool refused = input.options.syntax != SYNTAX_PASMO && undocumentedForZ80asm(line);
    if (pastImage || hasShorterEncoding(line) || hasNoCommonSpelling(line) || jumpsAroundTheEnd(line) || refused) {
      data.instructionBytes(first, last, instructionText(line), line);
      return;
    }
  }
  emitter.emit(LINE_INSTRUCTION, DATA_NONE, line);
}
}  // namespace

void LineEmitter::emit(ListingLineKind kind, DataLineKind data, const LineRecord& record) {
  if (!record.label.empty()) {
    const Label* named = labelNamed(labels_, record.label);
    sink_.line(ListingLine{LINE_LABEL, DATA_NONE, record, named ? std::string_view(named->comment) : ""});
    if (references_) sink_.line(ListingLine{LINE_REFERENCES, DATA_NONE, record, {}});
  }
  sink_.line(ListingLine{kind, data, record, {}});
}

void walkFinalPass(const FinalPassInput& input, LineSink& sink) {
  PassState& pass = input.pass;
  const MemoryImage& image = input.image;
  const FinalPassOptions& o = input.options;
  LineEmitter emitter(sink, input.labels, o.references);
  DataLines data(input, emitter);
  sink.begin();
  if (pass.currentOffset != 0) data.range(0, pass.currentOffset - 1);
  pass.finalPass = 1;
  const Naming naming{input.labels, input.areas, image.start, image.end, pass, input.console, &image.loaded};
  LineRecord line;
  const LineDecoding decoding{image,
                              naming,
                              line,
                              o.comments,
                              o.overlapAsData,
                              o.signedDisplacements ? DISPLACEMENT_SIGNED : DISPLACEMENT_UNSIGNED};
  int done = 0;
  while (done == 0) {
    done = decodeLine(decoding);
    handDecodedLine(input, line, emitter, data);
  }
  sink.end();
}
