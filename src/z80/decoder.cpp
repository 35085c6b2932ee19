#include "z80/decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/text_format.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "labels/operand_notes.h"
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
void noteReference(const LineDecoding& d, const Instruction& instruction, CodeStartEffect& codeStart) {
  const Reference& reference = instruction.reference;
  if (instruction.referenceInMnemonic()) {
    noteMnemonicAddress(d.naming, reference.address);
  } else {
    noteAddressOperand(d.naming, reference.kind, reference.address);
    codeStart = codeStartEffectOf(d.image, d.naming.areas, reference.kind, reference.address);
  }
}

// The operand as a note says, whatever its value names: the labels it
// names are used (source defines them) and the first stands for the line's
// reference.
void notedText(const LineDecoding& d, const Instruction& instruction, const OperandNote& note, std::string& text) {
  LabelTable& labels = d.naming.labels;
  text = operandNoteText(labels, note);
  for (const OperandTerm& term : note.terms) {
    if (term.label < 0 || static_cast<std::size_t>(term.label) >= labels.entries.size()) continue;
    Label& label = labels.entries[static_cast<std::size_t>(term.label)];
    label.used = 1;
    if (!d.line.referenceLabel.empty()) continue;
    d.line.comment = commentOfName(labels, label);
    d.line.referenceLabel = label.name;
    d.line.referenceHow = referenceHow(instruction);
    d.line.referenceAddress = instruction.reference.address;
  }
}

// The note for the instruction's operand, when one applies to it.
const OperandNote* noteFor(const LineDecoding& d, const Instruction& instruction) {
  const OperandNotes* notes = d.naming.operands;
  if (notes == nullptr || notes->byAddress.empty() || !instruction.hasReference) return nullptr;
  return notes->applying(instruction.address, instruction.reference.address);
}

}  // namespace

DecodedLine decodeLine(const LineDecoding& d, std::uint32_t address) {
  const MemoryImage& image = d.image;
  const std::uint32_t offset = address - image.start;
  LineRecord& line = d.line;

  line.clear();
  line.address = address;
  DecodedLine decoded;

  std::uint8_t mark = 0;

  const DataArea* area = nullptr;
  if (image.hasGaps() && !image.isLoaded(address) && address <= image.end) {
    // Bytes the input never held: one line up to the next loaded byte.
    line.gap = true;
    decoded.kind = DECODED_GAP;
    decoded.length = image.runEnd(address) - address + 1;
  } else if (!d.naming.areas.entries.empty() && (area = findDataArea(d.naming.areas, address)) != nullptr) {
    // The rest of the area, but never past the image end nor into a gap.
    std::uint64_t last = std::uint64_t{area->start} + area->length - 1;
    last = std::min<std::uint64_t>(last, image.end);
    if (image.hasGaps() && last >= address) {
      last = image.loadedThrough(address, static_cast<std::uint32_t>(last));
    }
    decoded.kind = DECODED_DATA;
    decoded.length = last >= address ? static_cast<std::uint32_t>(last - address + 1) : 1;
  } else {
    // Bytes past the image buffer, or in a gap, decode as FFH but print as 0.
    std::array<std::uint8_t, 4> window = {0xFF, 0xFF, 0xFF, 0xFF};
    std::size_t available = std::min<std::size_t>(image.capacity, image.data.size());
    std::size_t count = offset < available ? std::min<std::size_t>(4, available - offset) : 0;
    // Loaded bytes from here on, when a gap follows within the window.
    std::size_t beforeGap = 4;
    if (image.hasGaps() && image.isLoaded(address)) {
      const std::uint32_t last = image.loadedThrough(address, address + 3);
      if (last < image.end) beforeGap = last - address + 1;
    }
    count = std::min(count, beforeGap);
    for (std::size_t i = 0; i < count; ++i) {
      line.code[i] = image.data[offset + i];
      window[i] = line.code[i];
    }

    decoded.instruction = decodeInstruction(window, address);
    const Instruction& instruction = decoded.instruction;
    if (instruction.length > beforeGap) {
      // An instruction would run into bytes that were never loaded: what
      // there is of it is data, as the passes never decode into a gap.
      decoded.kind = DECODED_DATA;
      decoded.length = static_cast<std::uint32_t>(beforeGap);
      line.length = decoded.length;
      return decoded;
    }
    decoded.length = instruction.length;
    if (d.overlapAsData) mark = overlapMark(instruction);
    const OperandNote* note = noteFor(d, instruction);
    if (d.naming.mode != NAMING_FINAL) {
      // A noted operand names no address: no automatic label for it.
      if (note != nullptr && !instruction.referenceInMnemonic()) {
        decoded.codeStart = codeStartEffectOf(d.image, d.naming.areas, instruction.reference.kind,
                                              instruction.reference.address);
      } else if (instruction.hasReference && note == nullptr) {
        noteReference(d, instruction, decoded.codeStart);
      }
    } else {
      if (const Label* label = useLabelAt(d.naming.labels, address)) line.label = label->name;
      std::string reference;
      if (note != nullptr) {
        notedText(d, instruction, *note, reference);
      } else if (instruction.hasReference) {
        referenceText(d, instruction, reference);
      }
      // With /c the row's own comment replaces any label comment the operand
      // brought along.
      const bool ownComment = d.comments && instruction.hasOwnComment();
      renderInstructionInto(instruction, reference,
                            {&line.mnemonic, &line.operand1, &line.operand2, ownComment ? &line.comment : nullptr},
                            d.displacements);
    }
  }

  if (d.overlapAsData) line.kindMark = mark & 0x0F;
  line.length = decoded.length;
  return decoded;
}
