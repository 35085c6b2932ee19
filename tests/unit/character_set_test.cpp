// The machine's characters in UTF-8: JIS X 0201 with the half-width
// katakana at A1H-DFH, a blank for every byte the machine does not print.
#include <gtest/gtest.h>

#include <string>

#include "listing/character_set.h"

namespace {
TEST(CharacterSet, Bytes) {
  const struct {
    std::uint8_t byte;
    const char* expected;
  } cases[] = {
      {0x41, "A"},           {0x20, " "},           {0x7D, "}"},
      {0x5C, "\u00A5"},      {0x7E, "\u203E"},      // yen sign and overline, as the machine prints them
      {0xA1, "\uFF61"},      {0xB1, "\uFF71"},      {0xDF, "\uFF9F"},
      {0x00, " "},           {0x1F, " "},           {0x7F, " "},
      {0x80, " "},           {0x9F, " "},           {0xA0, " "},
      {0xE0, " "},           {0xFF, " "},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(machineCharacter(c.byte)), c.expected) << int(c.byte);
}

// A1H..DFH are U+FF61..U+FF9F in order: three UTF-8 bytes EF BD/BE xx.
TEST(CharacterSet, KatakanaRunInOrder) {
  for (std::uint32_t byte = 0xA1; byte <= 0xDF; ++byte) {
    const std::string_view c = machineCharacter(static_cast<std::uint8_t>(byte));
    ASSERT_EQ(c.size(), 3u) << byte;
    const std::uint32_t codePoint = (std::uint32_t(std::uint8_t(c[0])) & 0x0F) << 12 |
                                    (std::uint32_t(std::uint8_t(c[1])) & 0x3F) << 6 |
                                    (std::uint32_t(std::uint8_t(c[2])) & 0x3F);
    EXPECT_EQ(codePoint, 0xFF61 + (byte - 0xA1)) << byte;
  }
}

TEST(CharacterSet, AppendsEachByte) {
  const std::uint8_t bytes[] = {0xCD, 0x62, 0xBE, 0x00};
  std::string out = "\"";
  appendMachineCharacters(out, bytes, sizeof bytes);
  EXPECT_EQ(out, "\"\uFF8Db\uFF7E ");
}
}  // namespace
