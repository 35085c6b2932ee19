#include "common/hex_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text_format.h"

namespace {
TEST(HexText, ByteFieldsEqualFormatForEveryByte) {
  for (std::uint32_t value = 0; value <= 0xFF; ++value) {
    std::string pair;
    appendHexByte(pair, static_cast<std::uint8_t>(value));
    ASSERT_EQ(pair, format("%02X", value));
    ASSERT_EQ(byteNumberText(static_cast<std::uint8_t>(value)), format("%03XH", value));
  }
}

TEST(HexText, AddressFieldsEqualFormatOverAndPastTheAddressSpace) {
  for (std::uint32_t value = 0; value <= 0x1FFFF; ++value) {
    std::string word;
    appendHexWord(word, value);
    ASSERT_EQ(word, format("%04X", value));
    ASSERT_EQ(addressNumberText(value), value < 0xA000 ? format("%04XH", value) : format("%05XH", value));
  }
  for (std::uint32_t value : {0x123456u, 0xFFFFFFFFu}) {
    std::string word;
    appendHexWord(word, value);
    EXPECT_EQ(word, format("%04X", value));
    EXPECT_EQ(addressNumberText(value), format("%05XH", value));
  }
}
}  // namespace
