// The comment under a label line that says who refers to it, and the store
// it is made from.
#include <gtest/gtest.h>

#include <sstream>

#include "labels/cross_reference.h"
#include "listing/reference_line.h"

namespace {
TEST(ReferenceLine, Layouts) {
  const struct {
    const char* name;
    std::vector<LabelReference> references;
    std::string expected;
  } cases[] = {
      {"none", {}, "; not referenced\n"},
      {"one", {{0x0103, 'C'}}, "; referenced by: 0103H:C\n"},
      {"five digits from A000H", {{0x9FFF, 'J'}, {0xA000, 'R'}}, "; referenced by: 9FFFH:J 0A000H:R\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(referenceComment(c.references), c.expected) << c.name;
}

TEST(ReferenceLine, WrapsAtSeventyNineCharacters) {
  std::vector<LabelReference> references;
  const char how[] = "CJRDW";
  for (std::uint32_t i = 0; i < 25; ++i) references.push_back({0x8000 + 3 * i, how[i % 5]});
  const std::string text = referenceComment(references);
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  // 16 characters of lead, then 8 per entry: 7 on a line of 72, an 8th would make 80.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], "; referenced by: 8000H:C 8003H:J 8006H:R 8009H:D 800CH:W 800FH:C 8012H:J");
  EXPECT_EQ(all[1], ";                8015H:R 8018H:D 801BH:W 801EH:C 8021H:J 8024H:R 8027H:D");
  EXPECT_EQ(all[3], ";                803FH:J 8042H:R 8045H:D 8048H:W");
  for (const std::string& l : all) EXPECT_LE(l.size(), 79u) << l;
  EXPECT_EQ(text.back(), '\n');
}

TEST(CrossReference, SortsByAddressAndCounts) {
  CrossReference references;
  references.add("LOOP", 0x8010, 'R');
  references.add("LOOP", 0x8002, 'J');
  references.add("DATA", 0x8005, 'D');
  references.add("LOOP", 0x8008, 'W');
  const std::vector<LabelReference> loop = references.of("LOOP");
  ASSERT_EQ(loop.size(), 3u);
  EXPECT_EQ(loop[0].address, 0x8002u);
  EXPECT_EQ(loop[0].how, 'J');
  EXPECT_EQ(loop[1].address, 0x8008u);
  EXPECT_EQ(loop[2].address, 0x8010u);
  EXPECT_EQ(references.countOf("LOOP"), 3u);
  EXPECT_EQ(references.countOf("DATA"), 1u);
  EXPECT_EQ(references.countOf("NOBODY"), 0u);
  EXPECT_TRUE(references.of("NOBODY").empty());
  references.clear();
  EXPECT_EQ(references.countOf("LOOP"), 0u);
}
}  // namespace
