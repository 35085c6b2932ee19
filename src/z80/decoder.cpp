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
std::string addressText(const LineDecoding& d, std::uint32_t address) {
  LabelTable& labels = d.naming.labels;
  if (const Label* label = useLabelAt(labels, address)) {
    if (const Label* named = labelNamed(labels, label->name)) d.line.comment = named->comment;
    return label->name;
  }
  if (std::optional<std::string> text = labelRelativeText(labels, d.naming.areas, address, d.line.comment)) {
    return *text;
  }
  return hexAddress(address);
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

// Names the instruction's address operand through the label table; in
// analysis passes this is what requests the automatic labels. In the final
// pass the line keeps which label it named and how.
std::string referenceText(const LineDecoding& d, const Instruction& instruction) {
  const Reference& reference = instruction.reference;
  std::string text;
  if (instruction.referenceInMnemonic()) {
    if (d.naming.pass.finalPass == 0) addAutoLabel(d.naming, DATA_REFERENCE, reference.address);
    text = addressText(d, reference.address);
  } else {
    setAddressOperand(d.naming, text, reference.kind, reference.address, d.line.comment);
  }
  if (d.naming.pass.finalPass != 0) {
    d.line.referenceLabel = labelNamedBy(text);
    if (!d.line.referenceLabel.empty()) d.line.referenceHow = referenceHow(instruction);
  }
  return text;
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
  } else if ((area = findDataArea(d.naming.areas, line.address)) != nullptr) {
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

    if (pass.finalPass != 0) {
      if (const Label* label = useLabelAt(d.naming.labels, line.address)) line.label = label->name;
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
    mark = overlapMark(instruction);
    std::string reference;
    if (instruction.hasReference) reference = referenceText(d, instruction);
    InstructionText text = renderInstruction(instruction, reference);
    line.mnemonic = std::move(text.mnemonic);
    line.operand1 = std::move(text.operand1);
    line.operand2 = std::move(text.operand2);
    // With /c the row's own comment replaces any label comment the operand
    // brought along.
    if (d.comments && instruction.hasOwnComment()) line.comment = std::move(text.comment);
  }

  if (d.overlapAsData) line.kindMark = mark & 0x0F;
  line.length = length;
  pass.currentOffset += length;
  pass.currentAddress += length;
  return pass.currentAddress > image.end ? 1 : 0;
}
