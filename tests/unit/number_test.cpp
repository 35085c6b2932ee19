/*
 * Checks parseNumber on decimal, suffix-hex, prefix-hex, binary and quoted-character tokens, with
 * the status of each rejected form.
 */
#include <gtest/gtest.h>

#include "common/numbers.h"

namespace {
struct NumberCase {
  const char* token;
  int status;
  std::uint32_t value;
};

// Values past 65535 give status 13, malformed tokens give 6, and the empty and 33-character tokens
// give 3, while 32 characters still parse.
const NumberCase NumberCases[] = {
    {"255", 0, 255},        {"0FFH", 0, 255},      {"FFH", 0, 255},       {"$FF", 0, 255},
    {"&HFF", 0, 255},       {"&hff", 0, 255},      {"&FF", 0, 255},       {"0xFF", 0, 255},
    {"$x1F", 0, 0x1F},      {"&B11111111", 0, 255}, {"65535", 0, 65535},  {"65536", 13, 0},
    {"10000H", 13, 0},      {"100000000H", 13, 0}, {"0X1F", 6, 0},        {"$", 6, 0},
    {"0x", 6, 0},           {"H", 6, 0},           {"&B", 0, 0},          {"&BEEF", 6, 0},
    {"12A", 6, 0},          {"\"A\"", 0, 0x41},    {"\"AB\"", 0, 0x4142}, {"\"ABC\"", 6, 0},
    {"", 3, 0},             {"&B10000000000000000", 13, 0},
    {"000000000000000000000000000000001", 3, 0},
    {"00000000000000000000000000000001", 0, 1},
};

TEST(ParseNumber, Forms) {
  for (const NumberCase& c : NumberCases) {
    // The sentinel shows that the value is left untouched whenever the status is nonzero.
    std::uint32_t value = 0xDEAD;
    int status = parseNumber(c.token, value);
    EXPECT_EQ(status, c.status) << c.token;
    EXPECT_EQ(value, c.status == 0 ? c.value : 0xDEADu) << c.token;
  }
}

TEST(ParseNumber, HighCharacterIsNegativeByte) {
  std::uint32_t value = 0;
  // The byte C1H is sign-extended to FFFFFFC1H rather than read as 193.
  ASSERT_EQ(parseNumber("\"\xC1\"", value), 0);
  EXPECT_EQ(value, 0xFFFFFFC1u);
}
}  // namespace
