#include "z80/byte_form.h"

#include <cstring>

namespace {

bool isIndexPrefix(std::uint8_t byte) { return byte == 0xDD || byte == 0xFD; }

// ED 63 and ED 6B mean LD (nn),HL and LD HL,(nn), which assemblers encode in
// the three-byte unprefixed form.
bool hasShorterEncoding(const Instruction& in) {
  return in.form == FORM_ROW && in.bytes[0] == 0xED && (in.bytes[1] == 0x63 || in.bytes[1] == 0x6B);
}

// IN F,(C), OUT (C),0 and the indexed rotates and bit operations that name a
// register as well have no spelling that assemblers agree on.
bool hasNoCommonSpelling(const Instruction& in) {
  const bool edForm = in.form == FORM_ROW && in.bytes[0] == 0xED && (in.bytes[1] == 0x70 || in.bytes[1] == 0x71);
  const bool indexedWithRegister = in.form == FORM_INDEXED_CB && (in.bytes[3] & 7) != 6;
  return edForm || indexedWithRegister;
}

// A relative jump across 0000H/FFFFH: assemblers reject a target that lies
// more than 128 bytes away in their flat address space.
bool jumpsAroundTheEnd(const Instruction& in) {
  if (in.form != FORM_ROW || in.row->kind != KIND_RELATIVE) return false;
  const std::int64_t target = std::int64_t{in.address} + 2 + static_cast<std::int8_t>(in.operandFirst);
  return target < 0 || target > 0xFFFF;
}

// The undocumented forms pasmo reads but z80asm and sdasz80 refuse: the
// halves of IX and IY as operands, and SLL (CB 30..37 and its indexed form).
bool isUndocumented(const Instruction& in) {
  constexpr std::uint8_t SLL = 6;  // CB_OPERATIONS[6]
  if (in.form == FORM_CB) return in.bytes[1] >> 3 == SLL;
  if (in.form == FORM_INDEXED_CB) return in.bytes[3] >> 3 == SLL;
  if (in.form != FORM_ROW || !isIndexPrefix(in.bytes[0])) return false;
  for (const char* half : {"IXh", "IXl", "IYh", "IYl"}) {
    if (std::strstr(in.row->mnemonic, half) != nullptr) return true;
  }
  return false;
}

}  // namespace

ByteForm byteFormOf(const Instruction& in, const MemoryImage& image, bool undocumentedAccepted) {
  const bool pastImage = std::uint64_t{in.address} + in.length - 1 > image.end;
  if (in.form == FORM_NO_ROW) return BYTE_FORM_NO_STATEMENT;
  if (in.form == FORM_ED_NO_ROW) return pastImage ? BYTE_FORM_NO_STATEMENT : BYTE_FORM_UNLISTED_ED_PAIR;
  if (pastImage) return BYTE_FORM_PAST_IMAGE;
  if (hasShorterEncoding(in)) return BYTE_FORM_SHORTER_ENCODING;
  if (hasNoCommonSpelling(in)) return BYTE_FORM_NO_COMMON_SPELLING;
  if (jumpsAroundTheEnd(in)) return BYTE_FORM_AROUND_THE_END;
  if (!undocumentedAccepted && isUndocumented(in)) return BYTE_FORM_UNDOCUMENTED;
  return BYTE_FORM_NONE;
}
