// The comment under a label line that says who refers to it, and the store
// it is made from.
#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>

#include "labels/cross_reference.h"
#include "labels/label_table.h"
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
  const std::span<const LabelReference> loop = references.of("LOOP");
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

// Bound to a label table, the store keys names by their first entry instead
// of by the name; every answer must stay what the name-keyed store gives,
// whatever hint comes with it and whether names repeat.
TEST(CrossReference, BoundToATableAnswersAsByName) {
  LabelTable labels;
  ASSERT_TRUE(addNamedLabel(labels, "LOOP", 0x8000));
  ASSERT_TRUE(addNamedLabel(labels, "DATA", 0x9000));
  ASSERT_EQ(addSymbolLabel(labels, "ALSO", "", 0x8000), 20);  // a second label at LOOP's address
  // An automatic name that a symbol label already holds: two entries, one name.
  Label twin;
  twin.address = 0x9100;
  twin.name = "DATA";
  labels.append(twin);
  ASSERT_FALSE(labels.namesUnique());
  const struct {
    const char* label;
    std::uint32_t address;
    char how;
    std::uint32_t at;  // the hint: where the label may stand
  } added[] = {
      {"LOOP", 0x8010, 'R', 0x8000}, {"LOOP", 0x8002, 'J', 0x8000}, {"DATA", 0x8005, 'D', 0x9100},
      {"ALSO", 0x8005, 'W', 0x8000}, {"DATA", 0x8004, 'W', 0x9000}, {"OUTSIDE", 0x8001, 'C', 0x1234},
      {"LOOP", 0x8002, 'C', CrossReference::NOWHERE},  // same address: after the J
  };
  CrossReference byName;
  CrossReference bound;
  bound.clear(&labels);
  for (const auto& a : added) {
    byName.add(a.label, a.address, a.how);
    bound.add(a.label, a.address, a.how, a.at);
  }
  const auto text = [](std::span<const LabelReference> list) {
    std::string out;
    for (const LabelReference& r : list) out += std::to_string(r.address) + r.how + ' ';
    return out;
  };
  for (const char* name : {"LOOP", "DATA", "ALSO", "OUTSIDE", "NOBODY"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(text(bound.of(name)), text(byName.of(name)));
    EXPECT_EQ(text(bound.of(name, 0x8000)), text(byName.of(name)));
    EXPECT_EQ(text(bound.ofKey(bound.keyOfEntry(labels.firstNamed(name), name))), text(byName.of(name)));
    EXPECT_EQ(bound.countOf(name, 0x9100), byName.countOf(name));
  }
  EXPECT_EQ(text(bound.of("LOOP")), "32770J 32770C 32784R ");
  EXPECT_EQ(text(bound.of("DATA")), "32772W 32773D ");
  // A label line's hint that names another label's place is only a hint.
  EXPECT_EQ(text(bound.of("ALSO", 0x8000)), "32773W ");
  // References added after the lists were read are in the next answer.
  bound.add("DATA", 0x7000, 'J', 0x9000);
  EXPECT_EQ(text(bound.of("DATA")), "28672J 32772W 32773D ");
  bound.clear(&labels);
  EXPECT_EQ(bound.countOf("LOOP"), 0u);
  EXPECT_EQ(bound.countOf("OUTSIDE"), 0u);
}
}  // namespace
