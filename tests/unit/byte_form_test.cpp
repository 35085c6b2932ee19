/*
 * Checks that byteFormOf picks the right reason, if any, for writing a decoded Z80 instruction as
 * raw bytes rather than as a statement. It is checked under both values of its flag: true for an
 * assembler that takes the IX/IY halves and SLL, false for ones that refuse them. Each table case
 * decodes four bytes at an address with decodeInstruction and builds an image with imageEndingAt.
 * It then compares both flags and checks that needsByteForm agrees with the refusing flag. A
 * second test sweeps every opcode of the plain, CB, DD, ED and FD tables and the DD CB / FD CB
 * forms. It checks the undocumented reason against the rendered text of each instruction.
 */
#include "z80/byte_form.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "image/memory_image.h"
#include "z80/instruction.h"

namespace {

using Bytes = std::array<std::uint8_t, 4>;

// An image of 8000H..80FFH, or ending where a case says.
MemoryImage imageEndingAt(std::uint32_t end) {
  MemoryImage image;
  // The guard keeps a small end from wrapping the unsigned subtraction. End 80FFH gives
  // 8000H..80FFH, and end 00FFH gives 0000H..00FFH. Only start and end are set; no bytes are
  // allocated.
  image.start = end >= 0xFF ? end - 0xFF : 0;
  image.end = end;
  return image;
}

// Four bytes are always given to the decoder; bytes past the instruction's length are filler.
// address is where it is decoded, and imageEnd feeds imageEndingAt.
struct ByteFormCase {
  const char* what;
  Bytes bytes;
  std::uint32_t address;
  std::uint32_t imageEnd;
  ByteForm withPasmo;   // the assembler takes IXh and SLL
  ByteForm withOthers;  // z80asm and sdasz80 refuse them
};

// Worked bounds: LD HL,nn at 80FEH needs 80FEH..8100H, past 80FFH, but at 80FDH it ends on 80FFH.
// JR FCH at 0000H targets 0000H+2-4, which wraps to FFFEH, while at 0002H it lands on 0000H. DJNZ
// +5 at FFFDH reaches 10004H. JR +0 at FFFDH stays on FFFFH.
const ByteFormCase BYTE_FORM_CASES[] = {
    {"a plain instruction", {0x3E, 0x01, 0, 0}, 0x8000, 0x80FF, BYTE_FORM_NONE, BYTE_FORM_NONE},
    {"a documented indexed load", {0xDD, 0x7E, 0x05, 0}, 0x8000, 0x80FF, BYTE_FORM_NONE, BYTE_FORM_NONE},
    {"a prefix alone", {0xDD, 0x00, 0, 0}, 0x8000, 0x80FF, BYTE_FORM_NO_STATEMENT, BYTE_FORM_NO_STATEMENT},
    {"an ED pair without a row", {0xED, 0x77, 0, 0}, 0x8000, 0x80FF, BYTE_FORM_UNLISTED_ED_PAIR,
     BYTE_FORM_UNLISTED_ED_PAIR},
    {"an ED pair cut by the image end", {0xED, 0xFF, 0xFF, 0xFF}, 0x80FF, 0x80FF, BYTE_FORM_NO_STATEMENT,
     BYTE_FORM_NO_STATEMENT},
    {"an instruction running past the end", {0x21, 0x34, 0xFF, 0xFF}, 0x80FE, 0x80FF, BYTE_FORM_PAST_IMAGE,
     BYTE_FORM_PAST_IMAGE},
    {"an instruction ending on the last byte", {0x21, 0x34, 0x12, 0xFF}, 0x80FD, 0x80FF, BYTE_FORM_NONE,
     BYTE_FORM_NONE},
    {"ED 63: LD (nn),HL assembles shorter", {0xED, 0x63, 0x00, 0x90}, 0x8000, 0x80FF, BYTE_FORM_SHORTER_ENCODING,
     BYTE_FORM_SHORTER_ENCODING},
    {"ED 6B: LD HL,(nn) assembles shorter", {0xED, 0x6B, 0x00, 0x90}, 0x8000, 0x80FF, BYTE_FORM_SHORTER_ENCODING,
     BYTE_FORM_SHORTER_ENCODING},
    {"ED 43: LD (nn),BC has one form", {0xED, 0x43, 0x00, 0x90}, 0x8000, 0x80FF, BYTE_FORM_NONE, BYTE_FORM_NONE},
    {"IN F,(C)", {0xED, 0x70, 0, 0}, 0x8000, 0x80FF, BYTE_FORM_NO_COMMON_SPELLING, BYTE_FORM_NO_COMMON_SPELLING},
    {"OUT (C),0", {0xED, 0x71, 0, 0}, 0x8000, 0x80FF, BYTE_FORM_NO_COMMON_SPELLING, BYTE_FORM_NO_COMMON_SPELLING},
    {"RLC (IX+5),B", {0xDD, 0xCB, 0x05, 0x00}, 0x8000, 0x80FF, BYTE_FORM_NO_COMMON_SPELLING,
     BYTE_FORM_NO_COMMON_SPELLING},
    {"BIT 0,(IY+5) with a register field", {0xFD, 0xCB, 0x05, 0x40}, 0x8000, 0x80FF, BYTE_FORM_NO_COMMON_SPELLING,
     BYTE_FORM_NO_COMMON_SPELLING},
    {"RLC (IX+5)", {0xDD, 0xCB, 0x05, 0x06}, 0x8000, 0x80FF, BYTE_FORM_NONE, BYTE_FORM_NONE},
    {"JR back across 0000H", {0x18, 0xFC, 0, 0}, 0x0000, 0x00FF, BYTE_FORM_AROUND_THE_END, BYTE_FORM_AROUND_THE_END},
    {"DJNZ on across FFFFH", {0x10, 0x05, 0, 0}, 0xFFFD, 0xFFFF, BYTE_FORM_AROUND_THE_END, BYTE_FORM_AROUND_THE_END},
    {"JR back to 0000H", {0x18, 0xFC, 0, 0}, 0x0002, 0x00FF, BYTE_FORM_NONE, BYTE_FORM_NONE},
    {"JR on to FFFFH", {0x18, 0x00, 0, 0}, 0xFFFD, 0xFFFF, BYTE_FORM_NONE, BYTE_FORM_NONE},
    {"JP across nothing: an absolute target", {0xC3, 0x00, 0x00, 0}, 0xFFF0, 0xFFFF, BYTE_FORM_NONE, BYTE_FORM_NONE},
    {"LD IXh,n", {0xDD, 0x26, 0x12, 0}, 0x8000, 0x80FF, BYTE_FORM_NONE, BYTE_FORM_UNDOCUMENTED},
    {"OR IYl", {0xFD, 0xB5, 0, 0}, 0x8000, 0x80FF, BYTE_FORM_NONE, BYTE_FORM_UNDOCUMENTED},
    {"SLL B", {0xCB, 0x30, 0, 0}, 0x8000, 0x80FF, BYTE_FORM_NONE, BYTE_FORM_UNDOCUMENTED},
    {"SLL (IX+5)", {0xDD, 0xCB, 0x05, 0x36}, 0x8000, 0x80FF, BYTE_FORM_NONE, BYTE_FORM_UNDOCUMENTED},
    {"SRL B", {0xCB, 0x38, 0, 0}, 0x8000, 0x80FF, BYTE_FORM_NONE, BYTE_FORM_NONE},
    // Past the end wins over the other reasons: nothing of it can be written.
    {"ED 63 running past the end", {0xED, 0x63, 0x00, 0xFF}, 0x80FE, 0x80FF, BYTE_FORM_PAST_IMAGE,
     BYTE_FORM_PAST_IMAGE},
};

TEST(ByteForm, EachRuleNamesTheInstructionsItHolds) {
  for (const ByteFormCase& c : BYTE_FORM_CASES) {
    const Instruction instruction = decodeInstruction(c.bytes, c.address);
    const MemoryImage image = imageEndingAt(c.imageEnd);
    // The same instruction and image, first with the undocumented forms accepted, then refused.
    EXPECT_EQ(byteFormOf(instruction, image, true), c.withPasmo) << c.what;
    EXPECT_EQ(byteFormOf(instruction, image, false), c.withOthers) << c.what;
    // needsByteForm is expected to be true exactly when the refusing flag yields any reason at
    // all.
    EXPECT_EQ(needsByteForm(instruction, image, false), c.withOthers != BYTE_FORM_NONE) << c.what;
  }
}

// The text an assembler that refuses undocumented forms would stumble on.
bool namesUndocumented(const InstructionText& text) {
  // rfind at position 0 is a prefix test, so any mnemonic starting with SLL counts.
  if (text.mnemonic.rfind("SLL", 0) == 0) return true;
  // The half names are matched case-sensitively as substrings in the mnemonic and both operands.
  for (const std::string* part : {&text.mnemonic, &text.operand1, &text.operand2}) {
    for (const char* half : {"IXh", "IXl", "IYh", "IYl"}) {
      if (part->find(half) != std::string::npos) return true;
    }
  }
  return false;
}

// Over every opcode of every table: the rule on the bytes refuses exactly
// the instructions whose text names a half of IX or IY or SLL.
TEST(ByteForm, UndocumentedRuleMatchesTheTextOfEveryOpcode) {
  // At 8000H in 8000H..80FFH all four bytes fit, so no case here runs past the image.
  const MemoryImage image = imageEndingAt(0x80FF);
  int refused = 0;
  // -1 stands for no prefix: the swept byte comes first, followed by 05 06 07 as operand bytes.
  for (int prefix : {-1, 0xCB, 0xDD, 0xED, 0xFD}) {
    for (int byte = 0; byte < 256; ++byte) {
      for (int indexedCb : {0, 1}) {
        // The indexed CB pass exists only for DD and FD. It builds prefix, CB, displacement 05,
        // then the swept byte as the operation.
        if (indexedCb && prefix != 0xDD && prefix != 0xFD) continue;
        Bytes bytes = prefix < 0 ? Bytes{static_cast<std::uint8_t>(byte), 0x05, 0x06, 0x07}
                                 : Bytes{static_cast<std::uint8_t>(prefix), static_cast<std::uint8_t>(byte), 0x05, 0x06};
        if (indexedCb) bytes = {static_cast<std::uint8_t>(prefix), 0xCB, 0x05, static_cast<std::uint8_t>(byte)};
        const Instruction instruction = decodeInstruction(bytes, 0x8000);
        const ByteForm pasmo = byteFormOf(instruction, image, true);
        const ByteForm others = byteFormOf(instruction, image, false);
        // A reason other than the undocumented one must be the same under both flags. Such cases
        // are left out of the text comparison, because those reasons win over it.
        if (pasmo != BYTE_FORM_NONE) {
          EXPECT_EQ(others, pasmo) << std::hex << prefix << " " << byte;
          continue;
        }
        // Otherwise the rendered text alone decides whether the refusing flag must give
        // BYTE_FORM_UNDOCUMENTED.
        const bool undocumented = namesUndocumented(renderInstruction(instruction));
        EXPECT_EQ(others == BYTE_FORM_UNDOCUMENTED, undocumented) << std::hex << prefix << " " << byte;
        refused += undocumented ? 1 : 0;
      }
    }
  }
  // SLL r (8) and SLL (IX+d), SLL (IY+d); 46 rows name IXh or IXl, 46 IYh or IYl.
  EXPECT_EQ(refused, 8 + 2 + 46 + 46);
}

}  // namespace
