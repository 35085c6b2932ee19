#pragma once
// An instruction as the walks read it: a small step kept for every offset
// decoded, and the shapes that make a step of an opcode met before cost a
// table look-up.
#include <array>
#include <cstddef>
#include <cstdint>

#include "trace/opcodes.h"
#include "z80/instruction.h"
#include "z80/opcode_tables.h"

namespace tracer {
// Where the facts of an instruction are kept: a slot for each opcode row,
// each CB operation byte (plain, behind DD, behind FD) and one for the
// forms without text.
inline constexpr const OpcodeTable* FACT_TABLES[] = {&MAIN_OPCODES, &DD_OPCODES, &FD_OPCODES, &ED_OPCODES};
constexpr std::size_t FACT_ROWS = 256;
constexpr std::size_t FACT_CB = std::size(FACT_TABLES) * FACT_ROWS;
constexpr std::size_t FACT_INDEXED_CB = FACT_CB + 256;
constexpr std::size_t FACT_NO_TEXT = FACT_INDEXED_CB + 2 * 256;
constexpr std::size_t FACT_SLOTS = FACT_NO_TEXT + 1;
constexpr std::size_t NO_SLOT = SIZE_MAX;

// What the walks read of a decoded instruction, packed small: the tracer
// keeps one for every offset it decodes.
struct Step {
  static constexpr std::uint8_t FALLS_THROUGH = 1;
  static constexpr std::uint8_t HAS_TARGET = 2;
  static constexpr std::uint8_t HAS_REFERENCE = 4;
  static constexpr std::uint8_t PLACEABLE = 8;  // an instruction with a row, as the trace places them
  static constexpr std::uint8_t MNEMONIC_REFERENCE = 16;
  std::uint16_t target;            // the static target of a jump, call or restart
  std::uint16_t referenceAddress;  // the address operand (16 bits, as decoded)
  std::uint8_t length;
  std::uint8_t kind;  // FlowKind
  std::uint8_t flags;
  bool fallsThrough() const { return (flags & FALLS_THROUGH) != 0; }
  bool hasTarget() const { return (flags & HAS_TARGET) != 0; }
  bool hasReference() const { return (flags & HAS_REFERENCE) != 0; }
  bool placeable() const { return (flags & PLACEABLE) != 0; }
  bool referenceInMnemonic() const { return (flags & MNEMONIC_REFERENCE) != 0; }
};
constexpr std::uint16_t NO_FACT_SLOT = 0xFFFF;

// What decoding tells a step of an opcode whatever its operand bytes: all
// but the address operand and the target, and how those two are formed.
// It is taken from the decoder the first time the opcode is met, so that
// the opcodes met again cost a table look-up.
struct StepShape {
  enum Address : std::uint8_t { NO_ADDRESS, WORD_ADDRESS, RELATIVE_ADDRESS };
  enum Target : std::uint8_t { NO_TARGET, TARGET_REFERENCE, TARGET_RESTART };
  Step step;  // target and address operand zero
  bool known = false;
  std::uint16_t factSlot = 0;  // where the facts of its text are kept (not for the CB forms)
  std::uint8_t operand = 1;    // the first operand byte: 1, or 2 behind a prefix
  Address address = NO_ADDRESS;
  Target target = NO_TARGET;
};

// One shape for each unprefixed opcode with a row, for CB, for DD CB and
// FD CB, and for each second byte behind DD, FD and ED.
constexpr std::size_t SHAPE_CB = 256;
constexpr std::size_t SHAPE_INDEXED_CB = SHAPE_CB + 1;
constexpr std::size_t SHAPE_PREFIXED = SHAPE_INDEXED_CB + 2;
constexpr std::size_t SHAPES = SHAPE_PREFIXED + 3 * 256;
constexpr std::size_t NO_SHAPE = SIZE_MAX;

// The facts slot of an instruction, or NO_SLOT.
std::size_t factSlot(const Instruction& in);
// A step as the decoder would make it from the whole instruction.
Step stepOf(const Instruction& in);
StepShape shapeOf(const Instruction& in);

// The shape a window falls under, the way the decoder picks its table.
inline std::size_t shapeKey(const std::array<std::uint8_t, 4>& window) {
  const std::uint8_t b0 = window[0];
  const std::uint8_t b1 = window[1];
  if (findOpcode(MAIN_OPCODES, b0) != nullptr) return b0;
  if (b0 == CB_PREFIX) return SHAPE_CB;
  const bool indexed = b0 == INDEX_PREFIXES[0] || b0 == INDEX_PREFIXES[1];
  if (indexed && b1 == CB_PREFIX) return SHAPE_INDEXED_CB + (b0 == INDEX_PREFIXES[1] ? 1 : 0);
  if (b0 == INDEX_PREFIXES[0]) return SHAPE_PREFIXED + b1;
  if (b0 == INDEX_PREFIXES[1]) return SHAPE_PREFIXED + 256 + b1;
  if (b0 == ED_PREFIX) return SHAPE_PREFIXED + 512 + b1;
  return NO_SHAPE;
}

// The step of the window at the address under its shape.
inline Step stepFrom(const StepShape& shape, const std::array<std::uint8_t, 4>& window, std::uint32_t address) {
  Step step = shape.step;
  const std::uint8_t first = window[shape.operand];
  const std::uint8_t second = window[shape.operand + 1];
  if (shape.address == StepShape::WORD_ADDRESS) {
    step.referenceAddress = static_cast<std::uint16_t>(first + 256u * second);
  } else if (shape.address == StepShape::RELATIVE_ADDRESS) {
    step.referenceAddress = static_cast<std::uint16_t>(
        (address + 2 + static_cast<std::uint32_t>(static_cast<std::int8_t>(first))) & 0xFFFFu);
  }
  if (shape.target == StepShape::TARGET_REFERENCE) step.target = step.referenceAddress;
  if (shape.target == StepShape::TARGET_RESTART) step.target = static_cast<std::uint16_t>(window[0] & 0x38);
  return step;
}

static_assert(FACT_SLOTS < NO_FACT_SLOT);
}  // namespace tracer
