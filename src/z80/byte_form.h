#pragma once
// Which instructions source must give as the bytes they cover: an assembler
// reading the statement would produce other bytes, fewer bytes or none.
#include <cstdint>

#include "image/memory_image.h"
#include "z80/instruction.h"

enum ByteForm : std::uint8_t {
  BYTE_FORM_NONE = 0,          // the statement assembles back into its bytes
  BYTE_FORM_NO_STATEMENT,      // a lone DD or FD prefix, or an ED pair cut by the image end
  BYTE_FORM_UNLISTED_ED_PAIR,  // an ED pair without a row ("ED 77: no operation")
  BYTE_FORM_PAST_IMAGE,        // the instruction runs past the image end
  BYTE_FORM_SHORTER_ENCODING,  // ED 63 and ED 6B: assemblers use the unprefixed form
  BYTE_FORM_NO_COMMON_SPELLING,  // IN F,(C), OUT (C),0, indexed rotates naming a register
  BYTE_FORM_AROUND_THE_END,    // a relative jump across 0000H/FFFFH
  BYTE_FORM_UNDOCUMENTED,      // IXh, IXl, IYh, IYl and SLL, for assemblers that refuse them
};

// Why the instruction must be written as bytes, BYTE_FORM_NONE when its
// statement will do. `undocumentedAccepted` is whether the assembler takes
// the halves of IX and IY and SLL (pasmo does; z80asm and sdasz80 do not).
ByteForm byteFormOf(const Instruction& instruction, const MemoryImage& image, bool undocumentedAccepted);

inline bool needsByteForm(const Instruction& instruction, const MemoryImage& image, bool undocumentedAccepted) {
  return byteFormOf(instruction, image, undocumentedAccepted) != BYTE_FORM_NONE;
}
