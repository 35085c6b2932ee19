/*
 * Builds at compile time a 256-entry table holding each byte's UTF-8 spelling under the machine's
 * character mapping. machineCharacter and appendMachineCharacters only index that table and never
 * encode at run time.
 */
#include "listing/character_set.h"

#include <array>

namespace {
// Up to three UTF-8 bytes and their count, for every byte value.
struct Utf8Character {
  char bytes[3];
  std::uint8_t size;
};

// Every code point codePointOf returns is below 0x10000, so three bytes always suffice.
constexpr Utf8Character encode(std::uint32_t codePoint) {
  if (codePoint < 0x80) return {{static_cast<char>(codePoint), 0, 0}, 1};
  if (codePoint < 0x800) {
    return {{static_cast<char>(0xC0 | (codePoint >> 6)), static_cast<char>(0x80 | (codePoint & 0x3F)), 0}, 2};
  }
  return {{static_cast<char>(0xE0 | (codePoint >> 12)), static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
           static_cast<char>(0x80 | (codePoint & 0x3F))},
          3};
}

constexpr std::uint32_t YEN_SIGN = 0x00A5;
constexpr std::uint32_t OVERLINE = 0x203E;
constexpr std::uint32_t HALFWIDTH_IDEOGRAPHIC_FULL_STOP = 0xFF61;  // the character of A1H

constexpr std::uint32_t codePointOf(std::uint32_t byte) {
  // Checked before the ASCII range, so these two bytes take the machine's signs instead of
  // backslash and tilde.
  if (byte == 0x5C) return YEN_SIGN;
  if (byte == 0x7E) return OVERLINE;
  if (byte >= 0x20 && byte < 0x7F) return byte;
  // A1H maps to U+FF61 and DFH to U+FF9F, each byte offset by its distance from A1H.
  if (byte >= 0xA1 && byte <= 0xDF) return HALFWIDTH_IDEOGRAPHIC_FULL_STOP + (byte - 0xA1);
  return ' ';
}

constexpr std::array<Utf8Character, 256> makeTable() {
  std::array<Utf8Character, 256> table{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) table[byte] = encode(codePointOf(byte));
  return table;
}

constexpr std::array<Utf8Character, 256> CHARACTERS = makeTable();
}  // namespace

std::string_view machineCharacter(std::uint8_t byte) {
  const Utf8Character& c = CHARACTERS[byte];
  return std::string_view(c.bytes, c.size);
}

void appendMachineCharacters(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out.append(machineCharacter(bytes[i]));
}
