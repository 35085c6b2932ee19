// Text and names going into the page.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "listing/html_text.h"

namespace {
TEST(HtmlText, Escapes) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"LD\tA,(HL)", "LD A,(HL)"},  // control characters become blanks
      {"A<B & C>\"D\"", "A&lt;B &amp; C&gt;&quot;D&quot;"},
      {"back\\slash~", "back\\slash~"},  // text that is not machine bytes keeps its ASCII
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // well-formed UTF-8 stays
      {"\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xB3", "\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xB3"},
      {"\xB6\xC0\xB6\xC5", "\uFF76\uFF80\uFF76\uFF85"},  // single-byte katakana of a symbol file
      {"\xE3\x83", "  "},  // a sequence cut short
      {"\xE0\x80\x80", "   "},                          // an overlong form
      {"\xED\xA0\x80", "   "},  // a surrogate: three bytes the machine does not print
      {"\xF4\x90\x80\x80", "    "},                     // beyond U+10FFFF
      {"\x7F", " "},
  };
  for (const auto& c : cases) EXPECT_EQ(htmlText(c.text), c.expected) << c.text;
}

TEST(HtmlText, AnchorIds) {
  const struct {
    std::string name;
    std::string expected;
  } cases[] = {
      {"PUTCHR", "PUTCHR"},     {"LBL7003", "LBL7003"},  {"a_b.c?d@e$f", "a_b.c?d@e$f"},
      {"X-1", "X~2D1"},         {"A#B", "A~23B"},        {"~", "~7E"},
      {"\xB1", "~B1"},          {"<&\">", "~3C~26~22~3E"},
  };
  for (const auto& c : cases) EXPECT_EQ(anchorIdOf(c.name), c.expected) << c.name;
}

// Different names give different ids, and no id holds the ':' of the
// page's own ids.
TEST(HtmlText, AnchorIdsAreDistinct) {
  const std::string names[] = {"A~2DB", "A-B", "A~B", "A~7E2DB", "AB", "A.B", "A~2EB"};
  std::set<std::string> ids;
  for (const std::string& name : names) {
    const std::string id = anchorIdOf(name);
    EXPECT_EQ(id.find(':'), std::string::npos) << name;
    EXPECT_TRUE(ids.insert(id).second) << name << " -> " << id;
  }
}
}  // namespace
