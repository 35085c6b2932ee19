#pragma once
// Fixed-layout hexadecimal fields written with a digit table, for the texts
// that every listing line holds. Each one writes exactly what format() writes
// with the format named beside it; a unit test holds the two side by side
// over every value.
#include <cstdint>
#include <string>

#include "common/text_format.h"

inline constexpr char HEX_UPPER[] = "0123456789ABCDEF";

// "%02X" of a byte.
inline void appendHexByte(std::string& out, std::uint8_t value) {
  const char digits[2] = {HEX_UPPER[value >> 4], HEX_UPPER[value & 0xF]};
  out.append(digits, 2);
}

// "%04X" (at least four digits).
inline void appendHexWord(std::string& out, std::uint32_t value) {
  if (value > 0xFFFF) {
    out += format("%04X", value);
    return;
  }
  const char digits[4] = {HEX_UPPER[(value >> 12) & 0xF], HEX_UPPER[(value >> 8) & 0xF],
                          HEX_UPPER[(value >> 4) & 0xF], HEX_UPPER[value & 0xF]};
  out.append(digits, 4);
}

// "%0<digits>X": at least `digits` digits (at most 8), more when the value needs them.
inline void appendHexDigits(std::string& out, std::uint32_t value, int digits) {
  char text[8];
  int n = 0;
  for (int shift = 28; shift >= 0; shift -= 4) {
    const int nibble = static_cast<int>((value >> shift) & 0xF);
    if (n == 0 && nibble == 0 && shift / 4 >= digits) continue;
    text[n++] = HEX_UPPER[nibble];
  }
  out.append(text, static_cast<std::size_t>(n));
}

// "%03XH" of a byte: an 8-bit immediate that begins with a digit.
inline void appendByteNumber(std::string& out, std::uint8_t value) {
  const char text[4] = {'0', HEX_UPPER[value >> 4], HEX_UPPER[value & 0xF], 'H'};
  out.append(text, 4);
}

// The same as a text of its own.
inline std::string byteNumberText(std::uint8_t value) {
  const char text[4] = {'0', HEX_UPPER[value >> 4], HEX_UPPER[value & 0xF], 'H'};
  return std::string(text, 4);
}

// "%04XH" below A000H, "%05XH" from A000H up: an address that begins with a
// digit.
inline std::string addressNumberText(std::uint32_t address) {
  if (address > 0xFFFF) return format("%05XH", address);
  std::string text;
  text.reserve(6);
  if (address >= 0xA000) text.push_back('0');
  appendHexWord(text, address);
  text.push_back('H');
  return text;
}
