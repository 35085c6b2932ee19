#include "z80/decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "front/run.h"
#include "common/text_format.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "z80/instruction.h"

namespace {

// The text that stands for an address operand inside a mnemonic: the label
// at the address, else a text relative to a data area's label, else the
// number itself.
std::string addressText(Run& run, std::uint32_t address) {
  std::string text;
  if (findLabelByAddress(run, address, text) == 0) {
    copyLabelComment(run, text, run.line.comment);
    return text;
  }
  if (labelRelativeText(run, address, text) == 0) return text;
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
std::string referenceText(Run& run, const Instruction& instruction) {
  const Reference& reference = instruction.reference;
  std::string text;
  if (instruction.referenceInMnemonic()) {
    if (run.options.finalPass == 0) addAutoLabel(run, DATA_REFERENCE, reference.address);
    text = addressText(run, reference.address);
  } else {
    setAddressOperand(run, text, reference.kind, reference.address);
  }
  if (run.options.finalPass != 0) {
    run.line.referenceLabel = labelNamedBy(text);
    if (!run.line.referenceLabel.empty()) run.line.referenceHow = referenceHow(instruction);
  }
  return text;
}

}  // namespace

int decodeLine(Run& run) {
  RunOptions& options = run.options;
  MemoryImage& image = run.image;
  LineRecord& line = run.line;

  line.clear();
  line.address = options.currentAddress;
  options.inDataArea = 0;

  std::uint32_t length = 1;
  std::uint8_t mark = 0;

  DataArea area;
  if (image.hasGaps() && !image.isLoaded(line.address) && line.address <= image.end) {
    // Bytes the input never held: one line up to the next loaded byte.
    line.gap = true;
    length = image.runEnd(line.address) - line.address + 1;
  } else if (findDataArea(run.dataAreas, line.address, area) == 0) {
    // The rest of the area, but never past the image end nor into a gap.
    std::uint64_t last = std::uint64_t{area.start} + area.length - 1;
    last = std::min<std::uint64_t>(last, image.end);
    if (image.hasGaps() && last >= line.address) {
      last = image.loadedThrough(line.address, static_cast<std::uint32_t>(last));
    }
    length = last >= line.address ? static_cast<std::uint32_t>(last - line.address + 1) : 1;
    options.inDataArea = 1;
  } else {
    // Bytes past the image buffer, or in a gap, decode as FFH but print as 0.
    std::array<std::uint8_t, 4> window = {0xFF, 0xFF, 0xFF, 0xFF};
    std::size_t available = std::min<std::size_t>(image.capacity, image.data.size());
    std::size_t count =
        options.currentOffset < available ? std::min<std::size_t>(4, available - options.currentOffset)
                                          : 0;
    // Loaded bytes from here on, when a gap follows within the window.
    std::size_t beforeGap = 4;
    if (image.hasGaps() && image.isLoaded(line.address)) {
      const std::uint32_t last = image.loadedThrough(line.address, line.address + 3);
      if (last < image.end) beforeGap = last - line.address + 1;
    }
    count = std::min(count, beforeGap);
    for (std::size_t i = 0; i < count; ++i) {
      line.code[i] = image.data[options.currentOffset + i];
      window[i] = line.code[i];
    }

    if (options.finalPass != 0) findLabelByAddress(run, line.address, line.label);

    const Instruction instruction = decodeInstruction(window, line.address);
    if (instruction.length > beforeGap) {
      // An instruction would run into bytes that were never loaded: what
      // there is of it is data, as the passes never decode into a gap.
      options.inDataArea = 1;
      length = static_cast<std::uint32_t>(beforeGap);
      line.length = length;
      options.currentOffset += length;
      options.currentAddress += length;
      return options.currentAddress > image.end ? 1 : 0;
    }
    length = instruction.length;
    mark = overlapMark(instruction);
    std::string reference;
    if (instruction.hasReference) reference = referenceText(run, instruction);
    InstructionText text = renderInstruction(instruction, reference);
    line.mnemonic = std::move(text.mnemonic);
    line.operand1 = std::move(text.operand1);
    line.operand2 = std::move(text.operand2);
    // With /c the row's own comment replaces any label comment the operand
    // brought along.
    if (options.comments != 0 && instruction.hasOwnComment()) line.comment = std::move(text.comment);
  }

  if (options.overlapAsData != 0) line.kindMark = mark & 0x0F;
  line.length = length;
  options.currentOffset += length;
  options.currentAddress += length;
  return options.currentAddress > image.end ? 1 : 0;
}
