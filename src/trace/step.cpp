/*
 * Turns a decoded instruction into the packed Step the walks keep, its facts slot, and an
 * operand-free StepShape that stepFrom later completes from raw bytes; shapeOf builds on both
 * stepOf and factSlot.
 */
#include "trace/step.h"

namespace tracer {
std::size_t factSlot(const Instruction& in) {
  switch (in.form) {
    case FORM_ROW: {
      // The prefix tells the table (the main one has no rows for them).
      const std::uint8_t b0 = in.bytes[0];
      // Tables follow FACT_TABLES order, so an ED row at index 5 gets slot 3 * 256 + 5 = 773.
      const std::size_t t = b0 == INDEX_PREFIXES[0] ? 1 : b0 == INDEX_PREFIXES[1] ? 2 : b0 == ED_PREFIX ? 3 : 0;
      const std::span<const OpcodeEntry> rows = FACT_TABLES[t]->rows;
      // A row outside the chosen table, or past its first 256 rows, gets no slot.
      if (in.row >= rows.data() && in.row < rows.data() + rows.size() &&
          static_cast<std::size_t>(in.row - rows.data()) < FACT_ROWS) {
        return t * FACT_ROWS + static_cast<std::size_t>(in.row - rows.data());
      }
      return NO_SLOT;
    }
    case FORM_CB:
      return FACT_CB + in.bytes[1];
    case FORM_INDEXED_CB:
      // The operation byte is fourth, behind prefix, CB and displacement.
      return FACT_INDEXED_CB + (in.bytes[0] == INDEX_PREFIXES[1] ? 256 : 0) + in.bytes[3];
    default:
      return FACT_NO_TEXT;
  }
}

Step stepOf(const Instruction& in) {
  Step step;
  step.target = in.flow.target;
  step.referenceAddress = static_cast<std::uint16_t>(in.reference.address);
  step.length = in.length;
  step.kind = in.flow.kind;
  const bool placeable =
      in.form != FORM_NO_ROW && in.form != FORM_ED_NO_ROW && !(in.row != nullptr && in.row->kind == KIND_NO_ROW);
  step.flags = static_cast<std::uint8_t>(
      (in.flow.fallsThrough ? Step::FALLS_THROUGH : 0) | (in.flow.hasTarget ? Step::HAS_TARGET : 0) |
      (in.hasReference ? Step::HAS_REFERENCE : 0) | (placeable ? Step::PLACEABLE : 0) |
      (in.referenceInMnemonic() ? Step::MNEMONIC_REFERENCE : 0));
  return step;
}

StepShape shapeOf(const Instruction& in) {
  StepShape shape;
  shape.known = true;
  shape.step = stepOf(in);
  // Cleared so the shape fits every operand; stepFrom fills them back.
  shape.step.target = 0;
  shape.step.referenceAddress = 0;
  const std::size_t slot = factSlot(in);
  // NO_SLOT does not fit 16 bits, so it becomes NO_FACT_SLOT.
  shape.factSlot = static_cast<std::uint16_t>(slot == NO_SLOT ? NO_FACT_SLOT : slot);
  // A first byte outside the main table is a prefix, moving the operand one byte on.
  const bool prefixed = findOpcode(MAIN_OPCODES, in.bytes[0]) == nullptr;
  shape.operand = prefixed ? 2 : 1;
  if (in.form == FORM_ROW && in.hasReference) {
    shape.address = in.row->kind == KIND_RELATIVE ? StepShape::RELATIVE_ADDRESS : StepShape::WORD_ADDRESS;
  }
  if (in.flow.hasTarget) {
    shape.target = in.flow.kind == FLOW_RESTART ? StepShape::TARGET_RESTART : StepShape::TARGET_REFERENCE;
  }
  return shape;
}
}  // namespace tracer
