/*
 * Appends the padded Base64 text of the bytes: every full group of three bytes becomes four
 * digits, and a last one or two bytes become two or three digits followed by padding.
 */
#include "common/base64.h"

namespace {
constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

void appendBase64(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  // Four characters per started group of three: 5 bytes reserve 8.
  out.reserve(out.size() + (count + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += DIGITS[group >> 18];
    out += DIGITS[(group >> 12) & 0x3F];
    out += DIGITS[(group >> 6) & 0x3F];
    out += DIGITS[group & 0x3F];
  }
  const std::size_t rest = count - i;
  if (rest == 0) return;
  // A missing byte counts as zero; one byte left gives two digits and "==", two give three digits
  // and "=".
  const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
  out += DIGITS[group >> 18];
  out += DIGITS[(group >> 12) & 0x3F];
  out += rest == 2 ? DIGITS[(group >> 6) & 0x3F] : '=';
  out += '=';
}
