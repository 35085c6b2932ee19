/*
 * Checks each hex field writer against the printf-style format() text it must equal: every byte
 * value, every address up to 0x1FFFF plus two wider values, and a sample stepped by 7 for each
 * digit width from 1 to 8.
 */
#include "common/hex_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_format.h"

namespace {
TEST(HexText, ByteFieldsEqualFormatForEveryByte) {
  for (std::uint32_t value = 0; value <= 0xFF; ++value) {
    std::string pair;
    appendHexByte(pair, static_cast<std::uint8_t>(value));
    ASSERT_EQ(pair, format("%02X", value));
    // Three digits and an H, so 0x0A gives "00AH" and 0xFF gives "0FFH".
    ASSERT_EQ(byteNumberText(static_cast<std::uint8_t>(value)), format("%03XH", value));
  }
}

TEST(HexText, AddressFieldsEqualFormatOverAndPastTheAddressSpace) {
  for (std::uint32_t value = 0; value <= 0x1FFFF; ++value) {
    std::string word;
    appendHexWord(word, value);
    ASSERT_EQ(word, format("%04X", value));
    // The width switches at 0xA000: 0x9FFF gives "9FFFH" and 0xA000 gives "0A000H".
    ASSERT_EQ(addressNumberText(value), value < 0xA000 ? format("%04XH", value) : format("%05XH", value));
  }
  // Values past 16 bits print in full, as %04X does: 0x123456 gives "123456", not "3456".
  for (std::uint32_t value : {0x123456u, 0xFFFFFFFFu}) {
    std::string word;
    appendHexWord(word, value);
    EXPECT_EQ(word, format("%04X", value));
    EXPECT_EQ(addressNumberText(value), format("%05XH", value));
  }
}

TEST(HexText, DigitFieldsEqualFormatForEveryWidth) {
  // Indexed by digit count; entry 0 is never used because the loop below starts at 1.
  const char* formats[] = {"", "%01X", "%02X", "%03X", "%04X", "%05X", "%06X", "%07X", "%08X"};
  std::vector<std::uint32_t> values;
  for (std::uint32_t value = 0; value <= 0x2FFFF; value += 7) values.push_back(value);
  for (std::uint32_t value : {0u, 1u, 0xFu, 0x10u, 0xFFFFFu, 0x100000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    values.push_back(value);
  }
  for (int digits = 1; digits <= 8; ++digits) {
    for (std::uint32_t value : values) {
      // The leading "x" must survive, which shows the text is appended.
      std::string text = "x";
      appendHexDigits(text, value, digits);
      // %0NX sets only a minimum width, so a value wider than N digits must print in full: 0x10 at
      // one digit gives "10".
      ASSERT_EQ(text, "x" + format(formats[digits], value)) << digits << " digits of " << value;
    }
  }
}
}  // namespace
