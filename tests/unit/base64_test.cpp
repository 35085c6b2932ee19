// Base64 as RFC 4648 gives its test vectors.
#include <gtest/gtest.h>

#include <string>

#include "common/base64.h"

namespace {
TEST(Base64, Rfc4648Vectors) {
  const struct {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xFF\xFE", 3), "AP/+"},
  };
  // Each case appends to text that is already there, so the digits must follow the existing
  // prefix. The last case covers the + and / digits and a zero byte.
  for (const auto& c : cases) {
    std::string out = "data:";
    appendBase64(out, reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(out, "data:" + c.expected) << c.bytes;
  }
}
}  // namespace
