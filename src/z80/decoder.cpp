#include "z80/decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/text_format.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "z80/instruction.h"

namespace {

// The text that stands for an address operand inside a mnemonic: the label
// at the address, else a text relative to a data area's label, else the
// number itself.
void addressText(const LineDecoding& d, std::uint32_t address, std::string& text) {
  LabelTable& labels = d.naming.labels;
  if (const Label* label = useLabelAt(labels, address)) {
    d.line.comment = commentOfName(labels, *label);
    text = label->name;
    return;
  }
  if (std::optional<std::string> relative = labelRelativeText(labels, d.naming.areas, address, d.line.comment)) {
    text = std::move(*relative);
    return;
  }
  text = hexAddress(address);
}

// How an instruction uses the address its operand names.
char referenceHow(const Instruction& instruction) {
  switch (instruction.flow.kind) {
    case FLOW_CALL:
    case FLOW_CONDITIONAL_CALL:
      return 'C';
    case FLOW_JUMP:
    case FLOW_CONDITIONAL_JUMP:
      return instruction.row != nullptr && instruction.row->kind == KIND_RELATIVE ? 'R' : 'J';
    default:
      return instruction.referenceInMnemonic() ? 'D' : 'W';
  }
}

// The label an operand text names: the text itself, or the base of a
// relative text (label names hold neither sign); none for a number.
std::string labelNamedBy(const std::string& text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return std::string();
  return text.substr(0, text.find_first_of("+-"));
}

// Names the instruction's address operand through the label table; the
// line keeps which label it named and how.
void referenceText(const LineDecoding& d, const Instruction& instruction, std::string& text) {
  const Reference& reference = instruction.reference;
  if (instruction.referenceInMnemonic()) {
    addressText(d, reference.address, text);
  } else {
    setAddressOperand(d.naming, text, reference.kind, reference.address, d.line.comment);
  }
  d.line.referenceLabel = labelNamedBy(text);
  if (!d.line.referenceLabel.empty()) {
    d.line.referenceHow = referenceHow(instruction);
    d.line.referenceAddress = reference.address;
  }
}

// What an analysis pass takes from the operand: the automatic labels and
// the code start; no text is made.
void noteReference(const LineDecoding& d, const Instruction& instruction) {
  const Reference& reference = instruction.reference;
  if (instruction.referenceInMnemonic()) {
    noteMnemonicAddress(d.naming, reference.address);
  } else {
    noteAddressOperand(d.naming, reference.kind, reference.address);
  }
}

}  // namespace

int decodeLine(const LineDecoding& d) {
  PassState& pass = d.naming.pass;
  const MemoryImage& image = d.image;
  LineRecord& line = d.line;

  line.clear();
  line.address = pass.currentAddress;
  pass.inDataArea = 0;

  std::uint32_t length = 1;
  std::uint8_t mark = 0;

  const DataArea* area = nullptr;
  if (image.hasGaps() && !image.isLoaded(line.address) && line.address <= image.end) {
    // Bytes the input never held: one line up to the next loaded byte.
    line.gap = true;
    length = image.runEnd(line.address) - line.address + 1;
  } else if (!d.naming.areas.entries.empty() && (area = findDataArea(d.naming.areas, line.address)) != nullptr) {
    // The rest of the area, but never past the image end nor into a gap.
    std::uint64_t last = std::uint64_t{area->start} + area->length - 1;
    last = std::min<std::uint64_t>(last, image.end);
    if (image.hasGaps() && last >= line.address) {
      last = image.loadedThrough(line.address, static_cast<std::uint32_t>(last));
    }
    length = last >= line.address ? static_cast<std::uint32_t>(last - line.address + 1) : 1;
    pass.inDataArea = 1;
  } else {
    // Bytes past the image buffer, or in a gap, decode as FFH but print as 0.
    std::array<std::uint8_t, 4> window = {0xFF, 0xFF, 0xFF, 0xFF};
    std::size_t available = std::min<std::size_t>(image.capacity, image.data.size());
    std::size_t count =
        pass.currentOffset < available ? std::min<std::size_t>(4, available - pass.currentOffset)
                                          : 0;
    // Loaded bytes from here on, when a gap follows within the window.
    std::size_t beforeGap = 4;
    if (image.hasGaps() && image.isLoaded(line.address)) {
      const std::uint32_t last = image.loadedThrough(line.address, line.address + 3);
      if (last < image.end) beforeGap = last - line.address + 1;
    }
    count = std::min(count, beforeGap);
    for (std::size_t i = 0; i < count; ++i) {
      line.code[i] = image.data[pass.currentOffset + i];
      window[i] = line.code[i];
    }

    const Instruction instruction = decodeInstruction(window, line.address);
    if (instruction.length > beforeGap) {
      // An instruction would run into bytes that were never loaded: what
      // there is of it is data, as the passes never decode into a gap.
      pass.inDataArea = 1;
      length = static_cast<std::uint32_t>(beforeGap);
      line.length = length;
      pass.currentOffset += length;
      pass.currentAddress += length;
      return pass.currentAddress > image.end ? 1 : 0;
    }
    length = instruction.length;
    if (d.instruction) *d.instruction = instruction;
    if (d.overlapAsData) mark = overlapMark(instruction);
    if (pass.finalPass == 0) {
      if (instruction.hasReference) noteReference(d, instruction);
    } else {
      if (const Label* label = useLabelAt(d.naming.labels, line.address)) line.label = label->name;
      std::string reference;
      if (instruction.hasReference) referenceText(d, instruction, reference);
      // With /c the row's own comment replaces any label comment the operand
      // brought along.
      const bool ownComment = d.comments && instruction.hasOwnComment();
      renderInstructionInto(instruction, reference,
                            {&line.mnemonic, &line.operand1, &line.operand2, ownComment ? &line.comment : nullptr},
                            d.displacements);
    }
  }

  if (d.overlapAsData) line.kindMark = mark & 0x0F;
  line.length = length;
  pass.currentOffset += length;
  pass.currentAddress += length;
  return pass.currentAddress > image.end ? 1 : 0;
}
