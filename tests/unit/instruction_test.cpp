/*
 * Tests the Z80 decoder and renderer. decodeInstruction turns a four-byte window and its address
 * into an Instruction holding a length, an optional reference and a flow record. renderInstruction
 * and renderInstructionInto then write the mnemonic, the operands and a comment from it,
 * optionally putting reference text in place of the address. The address is used for relative
 * jumps, whose targets count from the following instruction. Table-driven cases cover text, the
 * signed displacement style, reference kinds, flow kinds and overlap marks, and a final sweep
 * decodes all 65,536 pairs of first bytes.
 */
#include "z80/instruction.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

using Bytes = std::array<std::uint8_t, 4>;

// Joins the three fields with bars, so one comparison shows them all; empty fields leave adjacent
// bars, as in "NOP||".
std::string joined(const InstructionText& text) {
  return text.mnemonic + "|" + text.operand1 + "|" + text.operand2;
}

// The expected text for one byte window decoded at one address.
struct TextCase {
  Bytes bytes;
  std::uint32_t address;
  int length;
  std::string text;  // mnemonic|operand1|operand2
  std::string comment;
};

// The operand writes the displacement byte unsigned while the comment reads it signed: FFH shows
// as IX+255 and IX-1. Relative targets count from the following instruction: DJNZ 10 80 at 8000H
// gives 8002H-128 = 7F82H, and JR 18 FC at 0 gives 0002H-4, which wraps to FFFEH.
TEST(InstructionCore, BytesGiveLengthTextAndComment) {
  const TextCase cases[] = {
      {{0x00, 0xFF, 0xFF, 0xFF}, 0x8000, 1, "NOP||", "NO OPERATION"},
      {{0x3E, 0xFF, 0x00, 0x00}, 0x8000, 2, "LD\tA,|0FFH|", "A=FFh"},
      {{0xD3, 0xFE, 0x00, 0x00}, 0x8000, 2, "OUT\t(254),A||", "A-> Port(254)"},
      {{0xDD, 0x7E, 0xFF, 0x00}, 0x8000, 3, "LD\tA,(IX+255)||", "A=(IX-1)"},
      // The comment gives the signed offset: FFH is IY-1, 80H IY-128.
      {{0xFD, 0x77, 0x80, 0x00}, 0x8000, 3, "LD\t(IY+128),A||", "(IY-128)=A"},
      {{0xFD, 0x36, 0xFF, 0x9A}, 0x8000, 4, "LD\t(IY+255),|09AH|", "(IY-1)=9Ah"},
      {{0xDD, 0x77, 0x7F, 0x00}, 0x8000, 3, "LD\t(IX+127),A||", "(IX+127)=A"},
      {{0xDD, 0x36, 0x05, 0x20}, 0x8000, 4, "LD\t(IX+5),|020H|", "(IX+5)=20h"},
      {{0xCD, 0x10, 0x4A, 0x00}, 0x8000, 3, "CALL|4A10H|", "CALL 4A10h"},
      {{0x21, 0x00, 0xA0, 0x00}, 0x8000, 3, "LD\tHL,|0A000H|", "HL=A000h"},
      {{0x2A, 0x34, 0x12, 0x00}, 0x8000, 3, "LD\tHL,(1234H)||", "HL=(1234H)"},
      {{0xED, 0x43, 0x00, 0xC0}, 0x8000, 4, "LD\t(0C000H),BC||", "(0C000H)=BC"},
      {{0x18, 0xFE, 0x00, 0x00}, 0x8000, 2, "JR|8000H|", "JUMP 8000h"},
      {{0x10, 0x80, 0x00, 0x00}, 0x8000, 2, "DJNZ|7F82H|", "B=B-1,IF B<>0 JUMP 7F82h"},
      // A jump back from the bottom of memory wraps to its top.
      {{0x18, 0xFC, 0x00, 0x00}, 0x0000, 2, "JR|0FFFEH|", "JUMP FFFEh"},
      {{0xCB, 0x7E, 0x00, 0x00}, 0x8000, 2, "BIT\t7,|(HL)|", ""},
      {{0xDD, 0xCB, 0xFE, 0x16}, 0x8000, 4, "RL|(IX+254)|", ""},
      {{0xFD, 0xCB, 0x05, 0x40}, 0x8000, 4, "BIT\t0,|(IY+5)|", "Test bit 0 of (IY+5), as FD CB 05 46"},
      {{0xDD, 0xCB, 0xFF, 0x7F}, 0x8000, 4, "BIT\t7,|(IX+255)|", "Test bit 7 of (IX-1), as DD CB FF 7E"},
      {{0xDD, 0xCB, 0xFF, 0xC7}, 0x8000, 4, "SET\t0,|(IX+255)|,A", ""},
      // A DD or FD prefix whose second byte has no row stands alone; an ED
      // pair without a row is two bytes that say what the processor does.
      {{0xDD, 0x00, 0x00, 0x00}, 0x8000, 1, "||", ""},
      {{0xED, 0x00, 0x00, 0x00}, 0x8000, 2, "||", "ED 00: no operation"},
      {{0xED, 0x4C, 0x00, 0x00}, 0x8000, 2, "||", "ED 4C: same as NEG"},
      // Past the image the window reads FFH.
      {{0xC3, 0xFF, 0xFF, 0xFF}, 0x8000, 3, "JP|0FFFFH|", "JUMP FFFFh"},
  };
  for (const TextCase& c : cases) {
    const Instruction in = decodeInstruction(c.bytes, c.address);
    const InstructionText text = renderInstruction(in);
    // Labels any failure in the loop with the expected text of its case.
    SCOPED_TRACE(c.text);
    // Prefixed rows take 3 or 4 bytes, and an unmatched DD takes only 1.
    EXPECT_EQ(in.length, c.length);
    EXPECT_EQ(joined(text), c.text);
    EXPECT_EQ(text.comment, c.comment);
  }
}

// The signed style writes the offset the processor adds in the operand as
// well; ports and other bytes stay as they are.
TEST(InstructionCore, SignedDisplacementStyle) {
  // Only text is checked here, so the address and comment are left out of the case.
  struct Case {
    std::array<std::uint8_t, 4> bytes;
    std::string text;  // mnemonic|operand1|operand2
  };
  const Case cases[] = {
      {{0xDD, 0x7E, 0xFF, 0x00}, "LD\tA,(IX-1)||"},
      {{0xFD, 0x36, 0x80, 0x20}, "LD\t(IY-128),|020H|"},
      {{0xDD, 0x34, 0x7F, 0x00}, "INC\t(IX+127)||"},
      {{0xDD, 0x86, 0x00, 0x00}, "ADD\tA,(IX+0)||"},
      {{0xDD, 0xCB, 0xFE, 0x16}, "RL|(IX-2)|"},
      {{0xFD, 0xCB, 0xFF, 0xC7}, "SET\t0,|(IY-1)|,A"},
      {{0xD3, 0xFE, 0x00, 0x00}, "OUT\t(254),A||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    InstructionText text;
    // Writes into the four strings in the order mnemonic, operand1, operand2, comment; with empty
    // reference text the address stays a number.
    renderInstructionInto(decodeInstruction(c.bytes, 0x8000), "",
                          {&text.mnemonic, &text.operand1, &text.operand2, &text.comment}, DISPLACEMENT_SIGNED);
    EXPECT_EQ(joined(text), c.text);
  }
}

TEST(InstructionCore, ReferenceTextStandsWhereTheOperandGoes) {
  // In LD HL,(1234H) the address sits inside the mnemonic field, so the reference text replaces it
  // there and in the comment.
  const Instruction load = decodeInstruction({0x2A, 0x34, 0x12, 0x00}, 0x8000);
  InstructionText text = renderInstruction(load, "TBL+4");
  EXPECT_EQ(text.mnemonic, "LD\tHL,(TBL+4)");
  EXPECT_EQ(text.comment, "HL=(TBL+4)");
  EXPECT_TRUE(load.referenceInMnemonic());

  // For CALL the address is operand1, so the name goes there and the mnemonic is left alone.
  const Instruction call = decodeInstruction({0xCD, 0x10, 0x4A, 0x00}, 0x8000);
  text = renderInstruction(call, "MDL4A10");
  EXPECT_EQ(text.operand1, "MDL4A10");
  // The comment keeps the number: it describes the bytes, not the name.
  EXPECT_EQ(text.comment, "CALL 4A10h");
  EXPECT_FALSE(call.referenceInMnemonic());
}

// When has is false, kind and address are not checked.
struct ReferenceCase {
  Bytes bytes;
  bool has;
  ReferenceKind kind;
  std::uint32_t address;
};

TEST(InstructionCore, AddressOperandsAreReferencesOfTheirKind) {
  // JR NZ 20 02 at 8000H refers to 8002H+2 = 8004H; LD A 3E takes an immediate byte, and RST C7
  // has a flow target but no reference.
  const ReferenceCase cases[] = {
      {{0xCD, 0x10, 0x4A, 0x00}, true, CALL_TARGET, 0x4A10},
      {{0xC4, 0x10, 0x4A, 0x00}, true, CALL_TARGET, 0x4A10},
      {{0xC3, 0x10, 0x4A, 0x00}, true, JUMP_TARGET, 0x4A10},
      {{0x20, 0x02, 0x00, 0x00}, true, JUMP_TARGET, 0x8004},
      {{0x21, 0x10, 0x4A, 0x00}, true, DATA_REFERENCE, 0x4A10},
      {{0x32, 0x10, 0x4A, 0x00}, true, DATA_REFERENCE, 0x4A10},
      // Index-register word loads are data even though nothing names them so.
      {{0xDD, 0x21, 0x10, 0x4A}, true, DATA_REFERENCE, 0x4A10},
      {{0xED, 0x5B, 0x10, 0x4A}, true, DATA_REFERENCE, 0x4A10},
      {{0x3E, 0x10, 0x4A, 0x00}, false, DATA_REFERENCE, 0},
      {{0xC7, 0x00, 0x00, 0x00}, false, DATA_REFERENCE, 0},
  };
  for (const ReferenceCase& c : cases) {
    const Instruction in = decodeInstruction(c.bytes, 0x8000);
    SCOPED_TRACE(testing::Message() << std::hex << int{c.bytes[0]} << " " << int{c.bytes[1]});
    ASSERT_EQ(in.hasReference, c.has);
    // Without a reference the other fields are not compared.
    if (!c.has) continue;
    EXPECT_EQ(in.reference.kind, c.kind);
    EXPECT_EQ(in.reference.address, c.address);
  }
}

// How control leaves one instruction: its kind, whether execution can continue to the next
// instruction, and an optional target.
struct FlowCase {
  Bytes bytes;
  FlowKind kind;
  bool fallsThrough;
  bool hasTarget;
  std::uint16_t target;
};

TEST(InstructionCore, FlowSaysHowControlLeaves) {
  // The RST target is opcode & 38H: EF gives 28H and FF gives 38H. CB C9 and DD C9 are plain
  // instructions even though C9 alone is RET, and JR C 38 10 at 8000H targets 8002H+10H = 8012H.
  const FlowCase cases[] = {
      {{0x00, 0, 0, 0}, FLOW_PLAIN, true, false, 0},
      {{0x21, 0x34, 0x12, 0}, FLOW_PLAIN, true, false, 0},
      {{0xC3, 0x34, 0x12, 0}, FLOW_JUMP, false, true, 0x1234},
      {{0xDA, 0x34, 0x12, 0}, FLOW_CONDITIONAL_JUMP, true, true, 0x1234},
      {{0x18, 0xFE, 0, 0}, FLOW_JUMP, false, true, 0x8000},
      {{0x38, 0x10, 0, 0}, FLOW_CONDITIONAL_JUMP, true, true, 0x8012},
      {{0x10, 0xFE, 0, 0}, FLOW_CONDITIONAL_JUMP, true, true, 0x8000},
      {{0xCD, 0x34, 0x12, 0}, FLOW_CALL, true, true, 0x1234},
      {{0xFC, 0x34, 0x12, 0}, FLOW_CONDITIONAL_CALL, true, true, 0x1234},
      {{0xC9, 0, 0, 0}, FLOW_RETURN, false, false, 0},
      {{0xD8, 0, 0, 0}, FLOW_CONDITIONAL_RETURN, true, false, 0},
      {{0xED, 0x4D, 0, 0}, FLOW_RETURN, false, false, 0},
      {{0xED, 0x45, 0, 0}, FLOW_RETURN, false, false, 0},
      // A repeated RETN code without a row of its own still returns.
      {{0xED, 0x55, 0, 0}, FLOW_RETURN, false, false, 0},
      {{0xED, 0x00, 0, 0}, FLOW_PLAIN, true, false, 0},
      {{0xC7, 0, 0, 0}, FLOW_RESTART, true, true, 0x0000},
      {{0xEF, 0, 0, 0}, FLOW_RESTART, true, true, 0x0028},
      {{0xFF, 0, 0, 0}, FLOW_RESTART, true, true, 0x0038},
      {{0xE9, 0, 0, 0}, FLOW_INDIRECT_JUMP, false, false, 0},
      {{0xDD, 0xE9, 0, 0}, FLOW_INDIRECT_JUMP, false, false, 0},
      {{0xFD, 0xE9, 0, 0}, FLOW_INDIRECT_JUMP, false, false, 0},
      {{0x76, 0, 0, 0}, FLOW_HALT, true, false, 0},
      {{0xCB, 0xC9, 0, 0}, FLOW_PLAIN, true, false, 0},
      {{0xDD, 0xCB, 0x00, 0xE9}, FLOW_PLAIN, true, false, 0},
      {{0xDD, 0xC9, 0, 0}, FLOW_PLAIN, true, false, 0},
  };
  for (const FlowCase& c : cases) {
    const Instruction in = decodeInstruction(c.bytes, 0x8000);
    SCOPED_TRACE(testing::Message() << std::hex << int{c.bytes[0]} << " " << int{c.bytes[1]});
    EXPECT_EQ(in.flow.kind, c.kind);
    EXPECT_EQ(in.flow.fallsThrough, c.fallsThrough);
    EXPECT_EQ(in.flow.hasTarget, c.hasTarget);
    // The target is compared only when the case expects one.
    if (c.hasTarget) {
      EXPECT_EQ(in.flow.target, c.target);
    }
  }
}

// Each first byte maps to the mark of its row kind; JR and a DD with no row give 0.
TEST(InstructionCore, OverlapMarkFollowsTheRowKind) {
  const struct {
    Bytes bytes;
    std::uint8_t mark;
  } cases[] = {
      {{0x00, 0, 0, 0}, KIND_IMPLIED},
      {{0x3E, 0, 0, 0}, KIND_BYTE},
      {{0xCD, 0, 0, 0}, KIND_WORD},
      {{0x18, 0, 0, 0}, 0},
      {{0xCB, 0x00, 0, 0}, CB_GROUP_MARK},
      {{0xFD, 0xCB, 0, 0}, CB_GROUP_MARK},
      {{0xDD, 0x00, 0, 0}, 0},
      {{0xED, 0x00, 0, 0}, KIND_IMPLIED},
  };
  // Decoded at address 0, since none of these marks depend on it.
  for (const auto& c : cases) EXPECT_EQ(overlapMark(decodeInstruction(c.bytes, 0)), c.mark);
}

// Every window decodes to one to four bytes, so a walk over memory always
// moves on; the flow target of a row equals its reference.
TEST(InstructionCore, EveryFirstTwoBytesDecode) {
  // Every two-byte start followed by the fixed bytes 12 34, at 4000H.
  for (int b0 = 0; b0 < 256; ++b0) {
    for (int b1 = 0; b1 < 256; ++b1) {
      const Instruction in =
          decodeInstruction({static_cast<std::uint8_t>(b0), static_cast<std::uint8_t>(b1), 0x12, 0x34}, 0x4000);
      // One to four bytes always, so a walk that steps by length always moves forward.
      ASSERT_GE(in.length, 1);
      ASSERT_LE(in.length, 4);
      // Both present must agree; CALL 4A10H gives 4A10H for each. RST has a target but no
      // reference, hence the guard.
      if (in.flow.hasTarget && in.hasReference) {
        ASSERT_EQ(in.flow.target, in.reference.address);
      }
    }
  }
}

}  // namespace
