/*
 * Parses hexadecimal fields of packed text lines through hexDigitValue, each reading stopping at
 * the first character that is no digit.
 */
#include "image/hex_fields.h"

#include <limits>

bool readHexField(const std::string& text, std::size_t position, std::size_t width, std::uint32_t& value) {
  std::uint32_t result = 0;
  std::size_t digits = 0;
  // The field ends at `width` digits or at the text's end, whichever comes first, so "1" read with
  // width 2 gives 1.
  while (digits < width && position + digits < text.size()) {
    int digit = hexDigitValue(text[position + digits]);
    if (digit < 0) break;
    result = result * 16 + static_cast<std::uint32_t>(digit);
    ++digits;
  }
  if (digits == 0) return false;
  value = result;
  return true;
}

bool readHexNumber(const std::string& text, std::size_t position, std::uint32_t& value) {
  constexpr std::uint32_t MOST = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t result = 0;
  std::size_t at = position;
  while (at < text.size() && hexDigitValue(text[at]) >= 0) {
    result = result * 16 + static_cast<std::uint64_t>(hexDigitValue(text[at]));
    // Clamping at each step keeps result at most FFFFFFFFH, so result * 16 + 15 fits in 64 bits
    // and never wraps; nine F digits give FFFFFFFFH.
    if (result > MOST) result = MOST;
    ++at;
  }
  if (at == position) return false;
  value = static_cast<std::uint32_t>(result);
  return true;
}
