/*
 * Checks which label names the assemblers would misread and how such names are respelled, first
 * name by name, then across a whole label table, where the new spellings must stay unique and each
 * label's comment keeps the old name.
 */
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
  // Matching ignores case (c, Hl, af). Each @ becomes an underscore, and a misread name gains a
  // leading one, so C@X becomes _C_X. A condition followed by an underscore and more is misread
  // too (nz_, PE_1), but OUT_ is not.
  const Case cases[] = {
      {"NZ", true, "_NZ"},       {"c", true, "_c"},        {"Hl", true, "_Hl"},     {"IYL", true, "_IYL"},
      {"END", true, "_END"},     {"org", true, "_org"},    {"HIGH", true, "_HIGH"}, {"OUT", true, "_OUT"},
      {"Z", true, "_Z"},         {"A", true, "_A"},        {"af", true, "_af"},     {"@", true, "_"},
      {"X@1", true, "X_1"},      {"@_X9", true, "__X9"},   {"C@X", true, "_C_X"},
      // z80asm reads JP C_LOOP as JP C,_LOOP.
      {"C_LOOP", true, "_C_LOOP"}, {"nz_", true, "_nz_"}, {"PE_1", true, "_PE_1"},
      // Near misses stand as written.
      {"NZX", false, ""},        {"AA", false, ""},        {"OUT_", false, ""},     {"LBL8000", false, ""},
      {"ENDX", false, ""},       {"NZ1", false, ""},       {"CX_", false, ""},      {"_C", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(misreadByAssemblers(c.name), c.misread) << c.name;
    // A spelling is checked only for names that are misread.
    if (c.misread) {
      EXPECT_EQ(safeSpelling(c.name), c.safe) << c.name;
    }
  }
}

TEST(AssemblerNames, RespellingKeepsNamesUniqueAndTheOriginalInTheComment) {
  LabelTable labels;
  ASSERT_EQ(addSymbolLabel(labels, "NZ", "system call", 5), 0);
  ASSERT_EQ(addSymbolLabel(labels, "_NZ", "", 6), 0);
  ASSERT_EQ(addSymbolLabel(labels, "KEEP", " kept", 7), 0);
  ASSERT_EQ(addSymbolLabel(labels, "A@B", "", 8), 0);
  // Two names change, NZ and A@B. Because _NZ is already taken, NZ becomes _NZ_1, and KEEP stays
  // as it is.
  EXPECT_EQ(respellForSource(labels), 2u);
  const Label* nz = labelNamed(labels, "_NZ_1");
  ASSERT_NE(nz, nullptr);
  EXPECT_EQ(nz->address, 5u);
  EXPECT_EQ(nz->comment, "NZ: system call");
  EXPECT_EQ(labelNamed(labels, "NZ"), nullptr);
  EXPECT_EQ(labelNamed(labels, "_NZ")->address, 6u);
  EXPECT_EQ(labelNamed(labels, "KEEP")->comment, " kept");
  // A second call respells only the newly added name: LD becomes _LD, and its comment is led by
  // the old name.
  ASSERT_EQ(addSymbolLabel(labels, "LD", " loop", 9), 0);
  respellForSource(labels);
  EXPECT_EQ(labelNamed(labels, "_LD")->comment, "LD: loop");
  // A label with no comment of its own gets a comment that is just the old name.
  ASSERT_NE(labelNamed(labels, "A_B"), nullptr);
  EXPECT_EQ(labelNamed(labels, "A_B")->comment, "A@B");
}
}  // namespace
