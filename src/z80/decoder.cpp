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

// Names the instruction's address operand through the label table; in
// analysis passes this is what requests the automatic labels.
std::string referenceText(Run& run, const Instruction& instruction) {
  const Reference& reference = instruction.reference;
  if (instruction.referenceInMnemonic()) {
    if (run.pass.finalPass == 0) addAutoLabel(run, DATA_REFERENCE, reference.address);
    return addressText(run, reference.address);
  }
  std::string text;
  setAddressOperand(run, text, reference.kind, reference.address);
  return text;
}

}  // namespace

int decodeLine(Run& run) {
  const RunOptions& options = run.options;
  PassState& pass = run.pass;
  MemoryImage& image = run.image;
  LineRecord& line = run.line;

  line.clear();
  line.address = pass.currentAddress;
  pass.inDataArea = 0;

  std::uint32_t length = 1;
  std::uint8_t mark = 0;

  DataArea area;
  if (findDataArea(run.dataAreas, line.address, area) == 0) {
    // The rest of the area, but never past the image end.
    std::uint64_t last = std::uint64_t{area.start} + area.length - 1;
    last = std::min<std::uint64_t>(last, image.end);
    length = last >= line.address ? static_cast<std::uint32_t>(last - line.address + 1) : 1;
    pass.inDataArea = 1;
  } else {
    // Bytes past the image buffer decode as FFH but print as 0.
    std::array<std::uint8_t, 4> window = {0xFF, 0xFF, 0xFF, 0xFF};
    std::size_t available = std::min<std::size_t>(image.capacity, image.data.size());
    std::size_t count =
        pass.currentOffset < available ? std::min<std::size_t>(4, available - pass.currentOffset)
                                          : 0;
    for (std::size_t i = 0; i < count; ++i) {
      line.code[i] = image.data[pass.currentOffset + i];
      window[i] = line.code[i];
    }

    if (pass.finalPass != 0) findLabelByAddress(run, line.address, line.label);

    const Instruction instruction = decodeInstruction(window, line.address);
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
  pass.currentOffset += length;
  pass.currentAddress += length;
  return pass.currentAddress > image.end ? 1 : 0;
}
