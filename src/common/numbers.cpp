/*
 * Converts number tokens into values below 65536. The base comes from the token's prefix, its H
 * suffix or its quotes, and its digits run through one table that maps every byte to a digit value
 * or -1. Results are STATUS_OK, STATUS_OPERAND_TOO_LONG, STATUS_ILLEGAL_OPERAND or
 * STATUS_OPERAND_RANGE_OVER, and nothing is stored unless the result is STATUS_OK.
 */
#include "common/numbers.h"

#include <array>
#include <cstdint>
#include <string>

#include "common/status_code.h"

namespace {
// Every number of a symbol file goes through here digit by digit.
constexpr std::array<std::int8_t, 256> DIGIT_VALUES = [] {
  // Every byte not set below stays -1, so hexDigitValue rejects it; both letter cases map to 10
  // through 15.
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<std::int8_t>(d);
  for (int d = 0; d < 6; ++d) {
    values['A' + d] = static_cast<std::int8_t>(10 + d);
    values['a' + d] = static_cast<std::int8_t>(10 + d);
  }
  return values;
}();
}  // namespace

int hexDigitValue(char c) { return DIGIT_VALUES[static_cast<unsigned char>(c)]; }

std::size_t copyUpper(std::string& destination, const std::string& source) {
  destination = source;
  for (char& c : destination) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return destination.size();
}

namespace {
constexpr std::size_t MAX_NUMBER_TEXT = 32;
constexpr std::uint32_t VALUE_LIMIT = 0x10000;

// Digits of one base; 6 on a stray character or no digit, 13 at 65536 or more.
int parseDigits(std::string_view digits, int base, bool allowEmpty, std::uint32_t& value) {
  // Only the &B form allows empty digits, so "&B" alone reads as 0.
  if (digits.empty() && !allowEmpty) return STATUS_ILLEGAL_OPERAND;
  std::uint32_t result = 0;
  bool overflow = false;
  for (char c : digits) {
    const int digit = hexDigitValue(c);
    // A digit that is valid in hexadecimal but not in this base, such as '2' in binary, makes the
    // token illegal.
    if (digit < 0 || digit >= base) return STATUS_ILLEGAL_OPERAND;
    // After an overflow the digits are still checked, so a stray character later in the token
    // reports illegal rather than range: "70000" reaches 70000 at its fifth digit and gives range
    // over.
    if (!overflow) {
      result = result * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
      if (result >= VALUE_LIMIT) overflow = true;
    }
  }
  if (overflow) return STATUS_OPERAND_RANGE_OVER;
  value = result;
  return STATUS_OK;
}

std::uint32_t signedByte(char c) {
  // Sign-extends through signed char, so a byte of 80H gives FFFFFF80H.
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
}
}  // namespace

int parseNumber(std::string_view token, std::uint32_t& value) {
  const std::size_t n = token.size();
  if (n == 0 || n > MAX_NUMBER_TEXT) return STATUS_OPERAND_TOO_LONG;
  // One quoted character gives its byte; two give first times 256 plus second, so "AB" in quotes
  // gives 41H*256+42H = 4142H.
  if (n >= 2 && token.front() == '"' && token.back() == '"') {
    if (n == 3) {
      value = signedByte(token[1]);
      return STATUS_OK;
    }
    if (n == 4) {
      value = signedByte(token[1]) * 256u + signedByte(token[2]);
      return STATUS_OK;
    }
    return STATUS_ILLEGAL_OPERAND;
  }
  if (n >= 2 && token[0] == '&' && (token[1] == 'B' || token[1] == 'b')) {
    return parseDigits(token.substr(2), 2, true, value);
  }
  // "$1F", "&1F", "&H1F", "$h1F" and "0x1F" all read 1F as hexadecimal from the digits after the
  // one- or two-character prefix.
  if (token[0] == '$' || token[0] == '&' || (n >= 2 && token[0] == '0' && token[1] == 'x')) {
    std::size_t from = 1;
    if (n >= 2 && (token[1] == 'x' || token[1] == 'h' || token[1] == 'H')) from = 2;
    return parseDigits(token.substr(from), 16, false, value);
  }
  // "0FFH" reads FF as 255; "H" alone leaves no digits and is illegal.
  if (token.back() == 'H' || token.back() == 'h') {
    return parseDigits(token.substr(0, n - 1), 16, false, value);
  }
  // Anything else must be all decimal digits; "12AB" is illegal.
  return parseDigits(token, 10, false, value);
}
