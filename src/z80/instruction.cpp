#include "z80/instruction.h"

#include "common/hex_text.h"
#include "common/text_format.h"
#include "common/text_template.h"

namespace {

// How control leaves each unprefixed opcode; opcodes not listed run on.
struct FlowRow {
  std::uint8_t opcode;
  FlowKind kind;
};

constexpr FlowRow MAIN_FLOW_ROWS[] = {
    {0x10, FLOW_CONDITIONAL_JUMP},   {0x18, FLOW_JUMP},
    {0x20, FLOW_CONDITIONAL_JUMP},   {0x28, FLOW_CONDITIONAL_JUMP},
    {0x30, FLOW_CONDITIONAL_JUMP},   {0x38, FLOW_CONDITIONAL_JUMP},
    {0x76, FLOW_HALT},
    {0xC0, FLOW_CONDITIONAL_RETURN}, {0xC2, FLOW_CONDITIONAL_JUMP},
    {0xC3, FLOW_JUMP},               {0xC4, FLOW_CONDITIONAL_CALL},
    {0xC7, FLOW_RESTART},            {0xC8, FLOW_CONDITIONAL_RETURN},
    {0xC9, FLOW_RETURN},             {0xCA, FLOW_CONDITIONAL_JUMP},
    {0xCC, FLOW_CONDITIONAL_CALL},   {0xCD, FLOW_CALL},
    {0xCF, FLOW_RESTART},            {0xD0, FLOW_CONDITIONAL_RETURN},
    {0xD2, FLOW_CONDITIONAL_JUMP},   {0xD4, FLOW_CONDITIONAL_CALL},
    {0xD7, FLOW_RESTART},            {0xD8, FLOW_CONDITIONAL_RETURN},
    {0xDA, FLOW_CONDITIONAL_JUMP},   {0xDC, FLOW_CONDITIONAL_CALL},
    {0xDF, FLOW_RESTART},            {0xE0, FLOW_CONDITIONAL_RETURN},
    {0xE2, FLOW_CONDITIONAL_JUMP},   {0xE4, FLOW_CONDITIONAL_CALL},
    {0xE7, FLOW_RESTART},            {0xE8, FLOW_CONDITIONAL_RETURN},
    {0xE9, FLOW_INDIRECT_JUMP},      {0xEA, FLOW_CONDITIONAL_JUMP},
    {0xEC, FLOW_CONDITIONAL_CALL},   {0xEF, FLOW_RESTART},
    {0xF0, FLOW_CONDITIONAL_RETURN}, {0xF2, FLOW_CONDITIONAL_JUMP},
    {0xF4, FLOW_CONDITIONAL_CALL},   {0xF7, FLOW_RESTART},
    {0xF8, FLOW_CONDITIONAL_RETURN}, {0xFA, FLOW_CONDITIONAL_JUMP},
    {0xFC, FLOW_CONDITIONAL_CALL},   {0xFF, FLOW_RESTART},
};

template <std::size_t N>
constexpr std::array<FlowKind, 256> flowIndex(const FlowRow (&rows)[N]) {
  std::array<FlowKind, 256> index{};
  for (const FlowRow& row : rows) index[row.opcode] = row.kind;
  return index;
}

constexpr std::array<FlowKind, 256> MAIN_FLOW = flowIndex(MAIN_FLOW_ROWS);
// Behind DD and FD only JP (IX) / JP (IY) leave the straight line.
constexpr FlowRow INDEX_FLOW_ROWS[] = {{0xE9, FLOW_INDIRECT_JUMP}};
constexpr std::array<FlowKind, 256> INDEX_FLOW = flowIndex(INDEX_FLOW_ROWS);
// Behind ED: RETN, RETI and their undocumented mirrors (ED x5 / ED xD).
constexpr FlowRow ED_FLOW_ROWS[] = {
    {0x45, FLOW_RETURN}, {0x4D, FLOW_RETURN}, {0x55, FLOW_RETURN}, {0x5D, FLOW_RETURN},
    {0x65, FLOW_RETURN}, {0x6D, FLOW_RETURN}, {0x75, FLOW_RETURN}, {0x7D, FLOW_RETURN},
};
constexpr std::array<FlowKind, 256> ED_FLOW = flowIndex(ED_FLOW_ROWS);

struct FlowTraits {
  bool fallsThrough;
  bool takesTarget;  // the static target is the instruction's reference
};

// Indexed by FlowKind.
constexpr FlowTraits FLOW_TRAITS[] = {
    {true, false},   // FLOW_PLAIN
    {false, true},   // FLOW_JUMP
    {true, true},    // FLOW_CONDITIONAL_JUMP
    {true, true},    // FLOW_CALL
    {true, true},    // FLOW_CONDITIONAL_CALL
    {false, false},  // FLOW_RETURN
    {true, false},   // FLOW_CONDITIONAL_RETURN
    {true, false},   // FLOW_RESTART (its target is in the opcode)
    {false, false},  // FLOW_INDIRECT_JUMP
    {true, false},   // FLOW_HALT
};
static_assert(std::size(FLOW_TRAITS) == FLOW_KIND_COUNT);

// Unprefixed word operands name what they point at by their mnemonic: CALL
// and JP rows make call and jump targets, the register-pair loads data.
ReferenceKind wordReference(bool unprefixed, const OpcodeEntry& row) {
  if (!unprefixed) return DATA_REFERENCE;
  if (row.mnemonic[0] == 'C') return CALL_TARGET;
  if (row.mnemonic[0] == 'J') return JUMP_TARGET;
  return DATA_REFERENCE;
}

void takeRow(Instruction& in, const OpcodeEntry& row, bool unprefixed, std::uint8_t first,
             std::uint8_t second) {
  in.form = FORM_ROW;
  in.row = &row;
  in.length = row.length;
  in.operandFirst = first;
  in.operandSecond = second;
  const std::uint32_t word = first + 256u * second;
  switch (row.kind) {
    case KIND_WORD:
      in.hasReference = true;
      in.reference = {wordReference(unprefixed, row), word};
      break;
    case KIND_ADDRESS:
      in.hasReference = true;
      in.reference = {DATA_REFERENCE, word};
      break;
    case KIND_RELATIVE:
      // Wrapped to the 16-bit address space: a jump back from 0000H lands
      // at the top of memory, as it does on the processor.
      in.hasReference = true;
      in.reference = {JUMP_TARGET,
                      (in.address + 2 + static_cast<std::uint32_t>(static_cast<std::int8_t>(first))) &
                          0xFFFFu};
      break;
    default:
      break;
  }
}

void setFlow(Instruction& in, FlowKind kind) {
  const FlowTraits& traits = FLOW_TRAITS[kind];
  in.flow.kind = kind;
  in.flow.fallsThrough = traits.fallsThrough;
  if (traits.takesTarget && in.hasReference) {
    in.flow.hasTarget = true;
    in.flow.target = static_cast<std::uint16_t>(in.reference.address);
  } else if (kind == FLOW_RESTART) {
    in.flow.hasTarget = true;
    in.flow.target = static_cast<std::uint16_t>(in.bytes[0] & 0x38);
  }
}

// An index row's template with its displacement signed: "(IX+%d)" becomes
// "(IX%+d)", to be filled with the displacement as a signed value.
std::string signedTemplate(const char* tmpl) {
  std::string text(tmpl);
  const std::size_t at = text.find("+%d");
  if (at != std::string::npos) text.replace(at, 3, "%+d");
  return text;
}

// The displacement byte as the signed value "%+d" takes.
TemplateValue signedDisplacement(std::uint8_t d) {
  return {static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(d)))};
}

// BIT b,(IX+d) with a register in its low bits (DD CB d 40..7F other than
// x6): a test like the x6 form; only RES, SET, the rotates and shifts copy
// into the register.
bool isIndexedBitTest(std::uint8_t op) { return op >= 0x40 && op <= 0x7F; }

}  // namespace

Instruction decodeInstruction(const std::array<std::uint8_t, 4>& bytes, std::uint32_t address) {
  Instruction in;
  in.address = address;
  in.bytes = bytes;
  const std::uint8_t b0 = bytes[0];
  const std::uint8_t b1 = bytes[1];

  if (const OpcodeEntry* row = findOpcode(MAIN_OPCODES, b0)) {
    takeRow(in, *row, true, b1, bytes[2]);
    setFlow(in, MAIN_FLOW[b0]);
  } else if (b0 == 0xCB) {
    in.form = FORM_CB;
    in.length = 2;
  } else if ((b0 == 0xDD || b0 == 0xFD) && b1 == 0xCB) {
    in.form = FORM_INDEXED_CB;
    in.length = 4;
  } else {
    const bool indexed = b0 == 0xDD || b0 == 0xFD;
    const OpcodeTable& table = b0 == 0xDD ? DD_OPCODES : b0 == 0xFD ? FD_OPCODES : ED_OPCODES;
    // A DD or FD prefix without a row for its second byte stands alone; the
    // processor runs that byte as an instruction of its own. An ED pair
    // without a row is one two-byte instruction, and the repeated RETN codes
    // among them still return.
    if (const OpcodeEntry* row = findOpcode(table, b1)) {
      takeRow(in, *row, false, bytes[2], bytes[3]);
      setFlow(in, indexed ? INDEX_FLOW[b1] : ED_FLOW[b1]);
    } else if (!indexed) {
      in.form = FORM_ED_NO_ROW;
      in.length = 2;
      setFlow(in, ED_FLOW[b1]);
    }
  }
  return in;
}

std::uint8_t overlapMark(const Instruction& in) {
  switch (in.form) {
    case FORM_ROW: return in.row->kind == KIND_RELATIVE ? 0 : in.row->kind;
    case FORM_CB:
    case FORM_INDEXED_CB: return CB_GROUP_MARK;
    case FORM_ED_NO_ROW: return KIND_IMPLIED;
    default: return 0;
  }
}

void renderInstructionInto(const Instruction& in, std::string_view referenceText,
                           const InstructionTextSlots& slots, DisplacementStyle style) {
  std::string& mnemonic = *slots.mnemonic;
  std::string& operand1 = *slots.operand1;
  std::string& operand2 = *slots.operand2;
  // Comments nobody asked for are not made; a scratch string keeps the
  // cases below uniform.
  std::string unused;
  std::string& comment = slots.comment ? *slots.comment : unused;
  const bool withComment = slots.comment != nullptr;
  mnemonic.clear();
  operand1.clear();
  operand2.clear();
  comment.clear();
  const std::array<std::uint8_t, 4>& b = in.bytes;
  switch (in.form) {
    case FORM_NO_ROW:
      break;
    case FORM_ED_NO_ROW:
      if (withComment) comment = unlistedEdText(b[1]);
      break;
    case FORM_CB:
      mnemonic = CB_OPERATIONS[b[1] >> 3];
      operand1 = CB_REGISTERS[b[1] & 7];
      break;
    case FORM_INDEXED_CB: {
      mnemonic = CB_OPERATIONS[b[3] >> 3];
      const bool signedOperand = style == DISPLACEMENT_SIGNED;
      const char* tmpl = b[0] == 0xDD ? (signedOperand ? "(IX%+d)" : "(IX+%d)")
                                      : (signedOperand ? "(IY%+d)" : "(IY+%d)");
      appendTemplate(operand1, tmpl, signedOperand ? signedDisplacement(b[2]) : TemplateValue{b[2]});
      if ((b[3] & 7) == 6) break;
      if (isIndexedBitTest(b[3])) {
        // "BIT b,(IX+d)": the register field changes nothing.
        if (withComment) {
          comment = format("Test bit %d of (%s%+d), as %02X CB %02X %02X", (b[3] >> 3) & 7,
                           b[0] == 0xDD ? "IX" : "IY", static_cast<int>(static_cast<std::int8_t>(b[2])), b[0], b[2],
                           (b[3] & 0xF8) | 6);
        }
        break;
      }
      // The undocumented forms that also copy the result into a register.
      appendTemplate(operand2, ",%s", {0, CB_REGISTERS[b[3] & 7]});
      break;
    }
    case FORM_ROW: {
      const OpcodeEntry& row = *in.row;
      const std::uint8_t n = in.operandFirst;
      switch (row.kind) {
        case KIND_NO_ROW:
        case KIND_IMPLIED:
          mnemonic = row.mnemonic;
          if (withComment) comment = row.comment;
          break;
        case KIND_BYTE:
          mnemonic = row.mnemonic;
          appendByteNumber(operand1, n);  // "%03XH"
          if (withComment) appendTemplate(comment, row.comment, {n});
          break;
        case KIND_INLINE_BYTE:
        case KIND_INDEXED_BYTE: {
          // Behind DD and FD the byte is a displacement, which comments
          // (and the operand in the signed style) give as the offset the
          // processor adds; elsewhere it is a port.
          const bool indexed = b[0] == 0xDD || b[0] == 0xFD;
          if (indexed && style == DISPLACEMENT_SIGNED) {
            appendTemplate(mnemonic, signedTemplate(row.mnemonic).c_str(), signedDisplacement(n));
          } else {
            appendTemplate(mnemonic, row.mnemonic, {n});
          }
          if (row.kind == KIND_INDEXED_BYTE) appendByteNumber(operand1, in.operandSecond);  // "%03XH"
          if (!withComment) break;
          const std::string commentTemplate = indexed ? signedTemplate(row.comment) : std::string(row.comment);
          const TemplateValue first = indexed ? signedDisplacement(n) : TemplateValue{n};
          appendTemplate(comment, commentTemplate.c_str(), first, {in.operandSecond});
          break;
        }
        case KIND_WORD:
        case KIND_RELATIVE:
          mnemonic = row.mnemonic;
          operand1 = referenceText;
          if (withComment) appendTemplate(comment, row.comment, {in.reference.address});
          break;
        case KIND_ADDRESS:
          appendTemplate(mnemonic, row.mnemonic, {0, referenceText});
          if (withComment) appendTemplate(comment, row.comment, {0, referenceText});
          break;
      }
      break;
    }
  }
}

InstructionText renderInstruction(const Instruction& in, const std::string& referenceText) {
  InstructionText text;
  renderInstructionInto(in, referenceText, {&text.mnemonic, &text.operand1, &text.operand2, &text.comment});
  return text;
}

InstructionText renderInstruction(const Instruction& in) {
  return renderInstruction(in, in.hasReference ? hexAddress(in.reference.address) : std::string());
}
