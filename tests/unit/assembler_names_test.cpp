#include <gtest/gtest.h>

#include <string>

#include "labels/assembler_names.h"

namespace {
TEST(AssemblerNames, ReservedWordsAndAtSignsGetASafeSpelling) {
  struct Case {
    const char* name;
    bool misread;
    const char* safe;
  };
  const Case cases[] = {
      {"NZ", true, "NZ_"},       {"c", true, "c_"},        {"Hl", true, "Hl_"},     {"IYL", true, "IYL_"},
      {"END", true, "END_"},     {"org", true, "org_"},    {"HIGH", true, "HIGH_"}, {"OUT", true, "OUT_"},
      {"Z", true, "Z_"},         {"A", true, "A_"},        {"af", true, "af_"},     {"@", true, "_"},
      {"X@1", true, "X_1"},      {"@_X9", true, "__X9"},
      // Near misses stand as written.
      {"NZX", false, "NZX_"},    {"AA", false, "AA_"},     {"OUT_", false, "OUT__"}, {"LBL8000", false, "LBL8000_"},
      {"ENDX", false, "ENDX_"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(misreadByAssemblers(c.name), c.misread) << c.name;
    if (c.misread) EXPECT_EQ(safeSpelling(c.name), c.safe) << c.name;
  }
}

TEST(AssemblerNames, RespellingKeepsNamesUniqueAndTheOriginalInTheComment) {
  LabelTable labels;
  ASSERT_EQ(addSymbolLabel(labels, "NZ", "system call", 5), 0);
  ASSERT_EQ(addSymbolLabel(labels, "NZ_", "", 6), 0);
  ASSERT_EQ(addSymbolLabel(labels, "KEEP", " kept", 7), 0);
  ASSERT_EQ(addSymbolLabel(labels, "A@B", "", 8), 0);
  EXPECT_EQ(respellForSource(labels), 2u);
  const Label* nz = labelNamed(labels, "NZ__1");
  ASSERT_NE(nz, nullptr);
  EXPECT_EQ(nz->address, 5u);
  EXPECT_EQ(nz->comment, "NZ: system call");
  EXPECT_EQ(labelNamed(labels, "NZ"), nullptr);
  EXPECT_EQ(labelNamed(labels, "NZ_")->address, 6u);
  EXPECT_EQ(labelNamed(labels, "KEEP")->comment, " kept");
  ASSERT_EQ(addSymbolLabel(labels, "LD", " loop", 9), 0);
  respellForSource(labels);
  EXPECT_EQ(labelNamed(labels, "LD_")->comment, "LD: loop");
  ASSERT_NE(labelNamed(labels, "A_B"), nullptr);
  EXPECT_EQ(labelNamed(labels, "A_B")->comment, "A@B");
}
}  // namespace
