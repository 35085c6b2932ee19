#pragma once
// One Z80 instruction decoded from its bytes and address alone: no label
// table, no run, no allocation. Text is made on demand by
// renderInstruction, so callers that only need length and flow pay nothing
// for it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "labels/reference_kind.h"
#include "z80/opcode_tables.h"

// How control leaves an instruction.
enum FlowKind : std::uint8_t {
  FLOW_PLAIN = 0,               // on to the next instruction
  FLOW_JUMP = 1,                // JP nn, JR e
  FLOW_CONDITIONAL_JUMP = 2,    // JP cc,nn, JR cc,e, DJNZ e
  FLOW_CALL = 3,                // CALL nn
  FLOW_CONDITIONAL_CALL = 4,    // CALL cc,nn
  FLOW_RETURN = 5,              // RET, RETI, RETN
  FLOW_CONDITIONAL_RETURN = 6,  // RET cc
  FLOW_RESTART = 7,             // RST p
  FLOW_INDIRECT_JUMP = 8,       // JP (HL), JP (IX), JP (IY)
  FLOW_HALT = 9,                // HALT
  FLOW_KIND_COUNT,
};

struct Flow {
  FlowKind kind = FLOW_PLAIN;
  // Whether the next instruction in memory can run after this one. Calls and
  // restarts come back; HALT resumes after the interrupt that ends it.
  bool fallsThrough = true;
  bool hasTarget = false;     // a static target: JP/JR/DJNZ/CALL nn and RST
  std::uint16_t target = 0;
};

// How the instruction's bytes were read: by an opcode row, by the CB name
// tables (CB op, DD CB d op, FD CB d op), or not at all. A DD or FD prefix
// whose second byte has no row stands alone as a one-byte line without text;
// an ED pair without a row is one two-byte instruction with no statement.
enum InstructionForm : std::uint8_t {
  FORM_NO_ROW = 0,
  FORM_ROW = 1,
  FORM_CB = 2,
  FORM_INDEXED_CB = 3,
  FORM_ED_NO_ROW = 4,
};

// An address operand, kept as a number so the caller can name it.
struct Reference {
  ReferenceKind kind = DATA_REFERENCE;
  std::uint32_t address = 0;
};

struct Instruction {
  std::uint32_t address = 0;
  std::array<std::uint8_t, 4> bytes{};  // the decoding window
  std::uint8_t length = 1;
  InstructionForm form = FORM_NO_ROW;
  const OpcodeEntry* row = nullptr;     // FORM_ROW only
  // Operand bytes behind the opcode: b1 b2 unprefixed, b2 b3 behind a prefix.
  std::uint8_t operandFirst = 0;
  std::uint8_t operandSecond = 0;
  bool hasReference = false;
  Reference reference;
  Flow flow;

  // The address operand is written into the mnemonic ("LD\tHL,(%s)") rather
  // than into the operand slot; such operands are named differently.
  bool referenceInMnemonic() const { return row != nullptr && row->kind == KIND_ADDRESS; }
  // Whether the line carries a comment of its own that replaces any label
  // comment under /c.
  // An indexed BIT whose register field is not 6 has one too: it says that
  // the form only tests.
  bool hasOwnComment() const {
    const bool registerBitTest = form == FORM_INDEXED_CB && bytes[3] >= 0x40 && bytes[3] <= 0x7F && (bytes[3] & 7) != 6;
    return form == FORM_ROW || form == FORM_ED_NO_ROW || registerBitTest;
  }
};

// Decodes the instruction whose bytes start the window; bytes past the end
// of memory should read FFH. Never fails: every window yields at least one
// byte.
Instruction decodeInstruction(const std::array<std::uint8_t, 4>& bytes, std::uint32_t address);

// The operand kind the /d overlap check looks at: the row's kind, 0 for
// relative jumps and a lone DD or FD prefix, KIND_IMPLIED for an ED pair
// without a row, CB_GROUP_MARK for the CB group.
std::uint8_t overlapMark(const Instruction& instruction);

struct InstructionText {
  std::string mnemonic;
  std::string operand1;
  std::string operand2;
  // The row's template filled in, or what an ED pair without a row does;
  // empty for the CB group and a lone DD or FD prefix.
  std::string comment;
};

// The text of the instruction with `referenceText` standing for its address
// operand (a label name, a label-relative text or hexAddress of it).
InstructionText renderInstruction(const Instruction& instruction, const std::string& referenceText);
// Where renderInstructionInto puts the text: the strings are overwritten
// (their storage reused); a null comment is not made at all.
struct InstructionTextSlots {
  std::string* mnemonic;
  std::string* operand1;
  std::string* operand2;
  std::string* comment;
};
// How an index displacement stands in the operand: the byte as an unsigned
// decimal (IX+255) or the signed offset the processor adds (IX-1). Comments
// always state the signed offset.
enum DisplacementStyle : std::uint8_t { DISPLACEMENT_UNSIGNED = 0, DISPLACEMENT_SIGNED = 1 };
// The same text as renderInstruction, written into the slots.
void renderInstructionInto(const Instruction& instruction, std::string_view referenceText,
                           const InstructionTextSlots& slots, DisplacementStyle style = DISPLACEMENT_UNSIGNED);
// The same with the address operand printed as a number.
InstructionText renderInstruction(const Instruction& instruction);
