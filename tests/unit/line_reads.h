#pragma once
// What a line reader returned, call by call, and a file holding given text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

struct Read {
  int result;
  std::string text;
};

inline void expectReads(const std::vector<Read>& actual, const std::vector<Read>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].result, expected[i].result) << i;
    EXPECT_EQ(actual[i].text, expected[i].text) << i;
  }
}

// A temporary file holding the content, positioned at its start.
inline std::FILE* fileWith(const std::string& content) {
  std::FILE* f = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), f);
  std::rewind(f);
  return f;
}
