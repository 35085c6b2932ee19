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
void addressText(Run& run, std::uint32_t address, std::string& text) {
  const long index = useLabelAt(run, address);
  if (index >= 0) {
    text = run.labels.entries[static_cast<std::size_t>(index)].name;
    copyLabelCommentOf(run, static_cast<std::size_t>(index), run.line.comment);
    return;
  }
  if (labelRelativeText(run, address, text) == 0) return;
  text = hexAddress(address);
}

// Names the instruction's address operand through the label table.
void referenceText(Run& run, const Instruction& instruction, std::string& text) {
  const Reference& reference = instruction.reference;
  if (instruction.referenceInMnemonic()) {
    addressText(run, reference.address, text);
  } else {
    setAddressOperand(run, text, reference.kind, reference.address);
  }
}

// What an analysis pass takes from the operand: the automatic labels and
// the code start; no text is made.
void noteReference(Run& run, const Instruction& instruction) {
  const Reference& reference = instruction.reference;
  if (instruction.referenceInMnemonic()) {
    noteMnemonicAddress(run, reference.address);
  } else {
    noteAddressOperand(run, reference.kind, reference.address);
  }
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
  if (!run.dataAreas.entries.empty() && findDataArea(run.dataAreas, line.address, area) == 0) {
    // The rest of the area, but never past the image end.
    std::uint64_t last = std::uint64_t{area.start} + area.length - 1;
    last = std::min<std::uint64_t>(last, image.end);
    length = last >= line.address ? static_cast<std::uint32_t>(last - line.address + 1) : 1;
    options.inDataArea = 1;
  } else {
    // Bytes past the image buffer decode as FFH but print as 0.
    std::array<std::uint8_t, 4> window = {0xFF, 0xFF, 0xFF, 0xFF};
    std::size_t available = std::min<std::size_t>(image.capacity, image.data.size());
    std::size_t count =
        options.currentOffset < available ? std::min<std::size_t>(4, available - options.currentOffset)
                                          : 0;
    for (std::size_t i = 0; i < count; ++i) {
      line.code[i] = image.data[options.currentOffset + i];
      window[i] = line.code[i];
    }

    const Instruction instruction = decodeInstruction(window, line.address);
    length = instruction.length;
    if (options.overlapAsData != 0) mark = overlapMark(instruction);
    if (options.finalPass == 0) {
      if (instruction.hasReference) noteReference(run, instruction);
    } else {
      findLabelByAddress(run, line.address, line.label);
      std::string reference;
      if (instruction.hasReference) referenceText(run, instruction, reference);
      // With /c the row's own comment replaces any label comment the operand
      // brought along.
      const bool ownComment = options.comments != 0 && instruction.hasOwnComment();
      renderInstructionInto(instruction, reference,
                            {&line.mnemonic, &line.operand1, &line.operand2, ownComment ? &line.comment : nullptr});
    }
  }

  if (options.overlapAsData != 0) line.kindMark = mark & 0x0F;
  line.length = length;
  options.currentOffset += length;
  options.currentAddress += length;
  return options.currentAddress > image.end ? 1 : 0;
}
