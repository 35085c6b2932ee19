/*
 * Checks the label table and the naming that fills it: automatic labels made only in a collecting
 * pass (LBL for jumps, MDL for calls, DAT for data), their renames and numbered suffixes against
 * symbol names, the rules for symbol labels and names, hexadecimal address text, text relative to
 * a data area's base label, and setAddressOperand in analysis and final passes. LabelRun holds the
 * table, areas, mode, image range and the line's comment, and builds a fresh Naming on each call
 * so a changed mode or bound applies at once. The last test compares each index of the table
 * against a plain walk from the head.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/text_format.h"
#include "labels/label_table.h"
#include "symbols/status.h"

namespace {
// A label table beside data areas and an image at 4000H..BFFFH, in an
// analysis pass that collects labels.
struct LabelRun {
  LabelTable labels;
  DataAreaList dataAreas;
  // Tests switch the pass by assigning here before the next call, since naming() reads this field
  // each time.
  NamingMode mode = NAMING_COLLECT;
  std::uint32_t imageStart = 0x4000;
  std::uint32_t imageEnd = 0xBFFF;
  std::string comment;  // the comment of the line at hand
  std::ostringstream out;
  // Built over out, which is declared first; members initialize in declaration order, so the
  // stream exists when console is constructed.
  Console console{out};

  Naming naming() { return Naming{labels, dataAreas, imageStart, imageEnd, mode, console}; }
  // Returns the status of addSymbolLabel, such as STATUS_OK or STATUS_SAME_VALUE_LABELS, which the
  // tests compare.
  int symbol(const std::string& name, std::uint32_t value, const std::string& labelComment = "") {
    return addSymbolLabel(labels, name, labelComment, value);
  }
  // The operand text lands in a fresh slot; in the final pass the call can also overwrite comment
  // with a label's comment, as the final-pass tests check.
  std::string operand(ReferenceKind kind, std::uint32_t address) {
    std::string slot;
    setAddressOperand(naming(), slot, kind, address, comment);
    return slot;
  }
  // Gives "(none)" when useLabelAt finds no label at the address.
  std::string nameAt(std::uint32_t address) {
    const Label* label = useLabelAt(labels, address);
    return label ? label->name : "(none)";
  }
  // An empty optional, meaning no base label was found, reads as "(none)".
  std::string relative(std::uint32_t address) {
    return labelRelativeText(labels, dataAreas, address, comment).value_or("(none)");
  }
};

TEST(LabelTable, CallTargetRenamesJumpLabelWhicheverComesFirst) {
  LabelRun jumpFirst;
  // In a collecting pass the operand stays hexadecimal while the label is recorded; a call to the
  // jump label's address turns LBL4A10 into MDL4A10, and a later data reference leaves it alone.
  EXPECT_EQ(jumpFirst.operand(JUMP_TARGET, 0x4A10), "4A10H");
  EXPECT_EQ(jumpFirst.nameAt(0x4A10), "LBL4A10");
  EXPECT_EQ(jumpFirst.operand(CALL_TARGET, 0x4A10), "4A10H");
  EXPECT_EQ(jumpFirst.operand(DATA_REFERENCE, 0x4A10), "4A10H");
  EXPECT_EQ(jumpFirst.nameAt(0x4A10), "MDL4A10");

  LabelRun callFirst;
  callFirst.operand(CALL_TARGET, 0x4A10);
  callFirst.operand(JUMP_TARGET, 0x4A10);
  callFirst.operand(DATA_REFERENCE, 0x4A10);
  EXPECT_EQ(callFirst.nameAt(0x4A10), "MDL4A10");
  // Either order ends with one entry, counted once.
  EXPECT_EQ(callFirst.labels.entries.size(), 1u);
  EXPECT_EQ(callFirst.labels.labelCount, 1u);

  // The rename is by prefix, so a symbol label called LBLx changes too, and
  // the new name is found by name while the old one is gone.
  LabelRun symbol;
  ASSERT_EQ(symbol.symbol("LBLOOP", 0x5000), STATUS_OK);
  // False because no entry is added: the existing one is renamed, LBLOOP becoming MDLOOP by
  // swapping the three-letter prefix.
  EXPECT_FALSE(addAutoLabel(symbol.naming(), CALL_TARGET, 0x5000));
  const Label* renamed = labelNamed(symbol.labels, "MDLOOP");
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->address, 0x5000u);
  EXPECT_EQ(labelNamed(symbol.labels, "LBLOOP"), nullptr);
}

// An automatic name the symbol file already gave to another address: the
// label takes the next free form and keeps the name it wanted, also across
// the rename of a called jump label.
TEST(LabelTable, AutomaticNamesTakenBySymbolsTakeTheNextFreeForm) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::uint32_t>> symbols;
    std::vector<ReferenceKind> kinds;  // met at 8009H in this order
    const char* expected;
    // Holds the name a label asked for when it had to take a suffix, and stays empty when it got
    // that name.
    const char* wanted;
  };
  // Traced: in TakenJumpName LBL8009 already belongs to 9000H, so the jump target becomes
  // LBL8009_1; in RenameDropsASuffixNoLongerNeeded the call turns LBL8009_1 into the free MDL8009
  // and the wanted name is cleared.
  const Case cases[] = {
      {"FreeNameIsKept", {}, {JUMP_TARGET}, "LBL8009", ""},
      {"TakenJumpName", {{"LBL8009", 0x9000}}, {JUMP_TARGET}, "LBL8009_1", "LBL8009"},
      {"TakenAndFirstSuffixTaken", {{"LBL8009", 0x9000}, {"LBL8009_1", 0x9001}}, {JUMP_TARGET}, "LBL8009_2",
       "LBL8009"},
      {"TakenDataName", {{"DAT8009", 0x0005}}, {DATA_REFERENCE}, "DAT8009_1", "DAT8009"},
      {"RenameToATakenName", {{"MDL8009", 0x8006}}, {JUMP_TARGET, CALL_TARGET}, "MDL8009_1", "MDL8009"},
      {"RenameDropsASuffixNoLongerNeeded", {{"LBL8009", 0x9000}}, {JUMP_TARGET, CALL_TARGET}, "MDL8009", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LabelRun r;
    for (const auto& [name, value] : c.symbols) r.symbol(name, value);
    for (ReferenceKind kind : c.kinds) addAutoLabel(r.naming(), kind, 0x8009);
    // firstAt gives the index of the first entry at the address, or -1.
    const long index = r.labels.firstAt(0x8009);
    ASSERT_GE(index, 0);
    const Label& label = r.labels.entries[static_cast<std::size_t>(index)];
    EXPECT_EQ(label.name, c.expected);
    EXPECT_EQ(label.wantedName, c.wanted);
    // The by-name lookup must reach the same entry under its final name, so renames and suffixes
    // keep it current.
    EXPECT_EQ(labelNamed(r.labels, c.expected), &label);
  }
}

// Found through the address while names are unique, by name otherwise;
// either way the answer is firstNamed's.
TEST(LabelTable, FirstNamedAtAnswersAsFirstNamed) {
  LabelTable labels;
  ASSERT_TRUE(addNamedLabel(labels, "LOOP", 0x8000));
  ASSERT_EQ(addSymbolLabel(labels, "ALSO", "", 0x8000), 20);
  ASSERT_TRUE(addNamedLabel(labels, "DATA", 0x9000));
  const struct {
    const char* name;
    std::uint32_t at;
  } asked[] = {{"LOOP", 0x8000}, {"ALSO", 0x8000}, {"DATA", 0x8000}, {"DATA", 0x9000}, {"NONE", 0x9000}, {"LOOP", 0x1234}};
  for (const auto& a : asked) EXPECT_EQ(labels.firstNamedAt(a.name, a.at), labels.firstNamed(a.name)) << a.name;
  Label twin;  // a second DATA: names are no longer unique
  twin.address = 0x9100;
  twin.name = "DATA";
  // append stores the entry without the name checks addSymbolLabel makes, which is how a duplicate
  // name gets in.
  labels.append(twin);
  ASSERT_FALSE(labels.namesUnique());
  EXPECT_EQ(labels.firstNamedAt("DATA", 0x9100), 2);
  EXPECT_EQ(labels.firstNamedAt("LOOP", 0x8000), 0);
}

TEST(LabelTable, DataLabelsKeepTheirNames) {
  LabelRun r;
  EXPECT_TRUE(addAutoLabel(r.naming(), DATA_REFERENCE, 0x6000));
  // A DAT label is not turned into MDL by a later call, so addAutoLabel reports no change.
  EXPECT_FALSE(addAutoLabel(r.naming(), CALL_TARGET, 0x6000));
  EXPECT_EQ(r.nameAt(0x6000), "DAT6000");
}

TEST(LabelTable, AddressesOutsideTheImageGetNoAutomaticLabel) {
  LabelRun r;
  // The image spans 4000H..BFFFH inclusive, so 3FFFH and C000H lie one step outside; C000H prints
  // as 0C000H because its first digit is a letter.
  EXPECT_EQ(r.operand(JUMP_TARGET, 0x3FFF), "3FFFH");
  EXPECT_EQ(r.operand(CALL_TARGET, 0xC000), "0C000H");
  // An address above 16 bits is refused the same way.
  EXPECT_FALSE(addAutoLabel(r.naming(), DATA_REFERENCE, 0x10000));
  EXPECT_TRUE(r.labels.entries.empty());

  // A symbol label out there is still used by name in the final pass.
  ASSERT_EQ(r.symbol("ROMCALL", 0x0038, "restart 38h"), STATUS_OK);
  // The final pass prints the symbol's name, copies its comment over the line's and counts one
  // use; 0039H, one past it, has no label and stays hexadecimal.
  r.mode = NAMING_FINAL;
  r.comment = "before";
  EXPECT_EQ(r.operand(CALL_TARGET, 0x0038), "ROMCALL");
  EXPECT_EQ(r.comment, "restart 38h");
  EXPECT_EQ(r.labels.entries[0].used, 1u);
  EXPECT_EQ(r.operand(CALL_TARGET, 0x0039), "0039H");
}

TEST(LabelTable, TargetsInAGapGetNoLabel) {
  LabelRun r;
  // 4000H..4FFFH and 6000H..BFFFH loaded; 5000H..5FFFH never was.
  std::vector<std::uint8_t> loaded(r.imageEnd - r.imageStart + 1, 1);
  std::fill(loaded.begin() + 0x1000, loaded.begin() + 0x2000, 0);
  Naming naming = r.naming();
  naming.loaded = &loaded;
  // Both ends of the gap are refused, while 4FFFH and 6000H just beside it get labels.
  EXPECT_FALSE(addAutoLabel(naming, JUMP_TARGET, 0x5000));
  EXPECT_FALSE(addAutoLabel(naming, DATA_REFERENCE, 0x5FFF));
  EXPECT_TRUE(r.labels.entries.empty());
  EXPECT_TRUE(addAutoLabel(naming, CALL_TARGET, 0x6000));
  EXPECT_TRUE(addAutoLabel(naming, DATA_REFERENCE, 0x4FFF));
  EXPECT_EQ(r.nameAt(0x6000), "MDL6000");
  EXPECT_EQ(r.nameAt(0x4FFF), "DAT4FFF");
}

// Only a pass that collects makes automatic labels: neither the passes that
// seek the code start nor the final pass do.
TEST(LabelTable, OnlyCollectingMakesAutomaticLabels) {
  // NAMING_NOTE and NAMING_FINAL both leave the table empty.
  for (NamingMode mode : {NAMING_NOTE, NAMING_FINAL}) {
    LabelRun r;
    r.mode = mode;
    EXPECT_FALSE(addAutoLabel(r.naming(), JUMP_TARGET, 0x5000));
    EXPECT_FALSE(addAutoLabel(r.naming(), DATA_REFERENCE, 0x4800));
    EXPECT_TRUE(r.labels.entries.empty());
  }
}

TEST(LabelTable, SymbolLabelsWithTheSameValue) {
  LabelRun r;
  EXPECT_EQ(r.symbol("FIRST", 0x8000), STATUS_OK);
  // A second symbol at the same value is warned about but still stored; the lookup by address
  // keeps returning the first.
  EXPECT_EQ(r.symbol("SECOND", 0x8000), STATUS_SAME_VALUE_LABELS);
  EXPECT_EQ(r.labels.entries.size(), 2u);
  EXPECT_EQ(r.nameAt(0x8000), "FIRST");

  LabelRun model;
  EXPECT_EQ(model.symbol("MODEL", 0x0002), STATUS_OK);
  EXPECT_EQ(model.symbol("COUNT", 0x0002), STATUS_OK);
  // At 0002H the second symbol is still STATUS_OK and only the third draws the warning; all three
  // are counted.
  EXPECT_EQ(model.symbol("TWO", 0x0002), STATUS_SAME_VALUE_LABELS);
  EXPECT_EQ(model.labels.labelCount, 3u);
}

TEST(LabelTable, ExistingNameIsNotAddedAgain) {
  LabelRun r;
  ASSERT_EQ(r.symbol("LOOP", 0x4100, "first"), STATUS_OK);
  // The clash is refused and the first entry keeps its address and comment.
  EXPECT_EQ(r.symbol("LOOP", 0x4200, "second"), STATUS_LABEL_ALREADY_DEFINED);
  EXPECT_EQ(r.symbol("loop", 0x4200), STATUS_OK);  // names are case-sensitive
  const Label* first = labelNamed(r.labels, "LOOP");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->address, 0x4100u);
  EXPECT_EQ(first->comment, "first");
  const Label* lower = labelNamed(r.labels, "loop");
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(lower->comment, "");
  EXPECT_EQ(labelNamed(r.labels, "NOPE"), nullptr);
}

TEST(LabelTable, NameAndCommentAreCutToTheirWidths) {
  LabelRun r;
  // Names are cut to 16 characters and comments to 79.
  ASSERT_EQ(r.symbol("ABCDEFGHIJKLMNOPQRST", 0x4000, std::string(100, 'c')), STATUS_OK);
  EXPECT_EQ(r.labels.entries[0].name, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(r.labels.entries[0].comment, std::string(79, 'c'));
}

TEST(LabelTable, StartIsNotCountedAndYieldsToASymbolStart) {
  LabelRun r;
  // START goes in but is not counted; a second START at the same address is refused.
  EXPECT_TRUE(addNamedLabel(r.labels, "START", 0x4000));
  EXPECT_EQ(r.labels.labelCount, 0u);
  EXPECT_FALSE(addNamedLabel(r.labels, "START", 0x4000));

  LabelRun symbol;
  ASSERT_EQ(symbol.symbol("START", 0x4100), STATUS_OK);
  // A START from the symbols wins: the automatic one is refused and START keeps 4100H.
  EXPECT_FALSE(addNamedLabel(symbol.labels, "START", 0x4000));
  const Label* start = labelNamed(symbol.labels, "START");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->address, 0x4100u);
}

TEST(LabelTable, ValidateLabelName) {
  const struct {
    const char* name;
    int expected;
  } cases[] = {
      {"ABCDEFGHIJKLMNOP", STATUS_OK},     {"ABCDEFGHIJKLMNOPQ", STATUS_OPERAND_TOO_LONG},
      {"", STATUS_OPERAND_TOO_LONG},       {"1ABC", STATUS_LABEL_TYPE_MISMATCH},
      {"@_X9", STATUS_OK},                 {"A-B", STATUS_LABEL_TYPE_MISMATCH},
      {"a", STATUS_OK},                    {"LOOP 1", STATUS_LABEL_TYPE_MISMATCH},
  };
  for (const auto& c : cases) EXPECT_EQ(validateLabelName(c.name), c.expected) << c.name;
}

TEST(LabelTable, HexAddress) {
  const struct {
    std::uint32_t address;
    const char* text;
  } cases[] = {{0x0000, "0000H"}, {0x9FFF, "9FFFH"}, {0xA000, "0A000H"}, {0xFFFF, "0FFFFH"},
               {0x10000, "10000H"}};
  for (const auto& c : cases) EXPECT_EQ(hexAddress(c.address), c.text);
}

TEST(LabelTable, RelativeTextCountsWholeElements) {
  LabelRun r;
  // Word area at 8000H, 100H bytes, elements of 8. Offsets up to 8 print plainly; past that the
  // offset splits into whole elements and a rest: 8009H is 9 = 8*1+1, 80FFH is 255 = 8*31+7. 8100H
  // is just past the end and 7FFFH just before, so neither has a base.
  ASSERT_EQ(addDataArea(r.dataAreas, AREA_WORDS, 0x8000, 0x100, 8), STATUS_OK);
  ASSERT_EQ(r.symbol("TBL", 0x8000), STATUS_OK);
  const struct {
    std::uint32_t address;
    const char* text;
  } cases[] = {{0x8000, "TBL"},      {0x8005, "TBL+5"},      {0x8008, "TBL+8"},
               {0x8009, "TBL+8*1+1"}, {0x8010, "TBL+8*2"},  {0x8013, "TBL+8*2+3"},
               {0x80FF, "TBL+8*31+7"}, {0x8100, "(none)"},  {0x7FFF, "(none)"}};
  for (const auto& c : cases) EXPECT_EQ(r.relative(c.address), c.text) << std::hex << c.address;

  LabelRun plain;
  ASSERT_EQ(addDataArea(plain.dataAreas, AREA_BYTES, 0x8000, 0x100, 0), STATUS_OK);
  ASSERT_EQ(plain.symbol("TBL", 0x8000), STATUS_OK);
  // Element size 0 keeps the plain decimal offset: 13H is 19.
  EXPECT_EQ(plain.relative(0x8013), "TBL+19");
}

TEST(LabelTable, RelativeTextAroundALabelInsideTheArea) {
  LabelRun r;
  ASSERT_EQ(addDataArea(r.dataAreas, AREA_BYTES, 0x8000, 0x100, 8), STATUS_OK);
  ASSERT_EQ(r.symbol("MID", 0x8040, "middle"), STATUS_OK);
  // With the base inside the area rather than at its start, offsets print as signed decimals, not
  // in elements; an exact hit copies the label's comment and counts a use.
  EXPECT_EQ(r.relative(0x8030), "MID-16");
  EXPECT_EQ(r.relative(0x8050), "MID+16");
  EXPECT_EQ(r.relative(0x8040), "MID");
  EXPECT_EQ(r.comment, "middle");
  EXPECT_EQ(r.labels.entries[0].used, 1u);
}

TEST(LabelTable, RelativeTextIsCutTo30Characters) {
  LabelRun r;
  // An area of 7FFFFFFFH bytes with elements of 1000000H lets the element count reach 100 inside
  // it.
  ASSERT_EQ(addDataArea(r.dataAreas, AREA_BYTES, 0x4000, 0x7FFFFFFF, 0x1000000), STATUS_OK);
  ASSERT_EQ(r.symbol("ABCDEFGHIJKLMNOP", 0x4000), STATUS_OK);
  // "ABCDEFGHIJKLMNOP+16777216*100+5" has 31 characters.
  EXPECT_EQ(r.relative(0x4000 + 100u * 0x1000000 + 5), "ABCDEFGHIJKLMNOP+16777216*100+");
}

TEST(LabelTable, DataAreaBaseLabel) {
  LabelRun r;
  // Areas 8000H..80FFH, 9000H..90FFH and 7000H..8FFFH, the last holding the first.
  ASSERT_EQ(addDataArea(r.dataAreas, AREA_BYTES, 0x8000, 0x100, 0), STATUS_OK);
  ASSERT_EQ(addDataArea(r.dataAreas, AREA_BYTES, 0x9000, 0x100, 0), STATUS_OK);
  ASSERT_EQ(addDataArea(r.dataAreas, AREA_BYTES, 0x7000, 0x2000, 0), STATUS_OK);
  EXPECT_TRUE(addAutoLabel(r.naming(), DATA_REFERENCE, 0x8000));
  ASSERT_EQ(r.symbol("DATA1", 0x8010), STATUS_OK);
  EXPECT_EQ(r.relative(0x8020), "(none)");  // DAT8000 and DATA1 never serve as base

  // The first usable label in list order wins, not the lowest address.
  ASSERT_EQ(r.symbol("LATE", 0x80F0), STATUS_OK);
  ASSERT_EQ(r.symbol("EARLY", 0x8001), STATUS_OK);
  // LATE, added first, beats EARLY: 8020H - 80F0H = -D0H = -208.
  EXPECT_EQ(r.relative(0x8020), "LATE-208");

  // The area holding 9010H has no usable label; the enclosing third area,
  // which has LATE, is not tried.
  EXPECT_FALSE(findDataAreaLabel(r.labels, r.dataAreas, 0x9010));
  // 7100H lies only in the third area; of its labels DAT8000 and DATA1 are skipped and LATE comes
  // before EARLY in list order.
  const std::optional<AreaBase> base = findDataAreaLabel(r.labels, r.dataAreas, 0x7100);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->area.start, 0x7000u);
  EXPECT_EQ(base->label.name, "LATE");
}

TEST(LabelTable, SetAddressOperandInAnalysisPasses) {
  LabelRun r;
  ASSERT_EQ(addDataArea(r.dataAreas, AREA_BYTES, 0x8000, 0x100, 8), STATUS_OK);
  ASSERT_EQ(r.symbol("TBL", 0x8000, "table"), STATUS_OK);
  // In a collecting pass a data reference into an area prints as relative text and adds no label
  // at the target.
  EXPECT_EQ(r.operand(DATA_REFERENCE, 0x8013), "TBL+8*2+3");
  EXPECT_EQ(r.labels.firstAt(0x8013), -1);
  // Jumps into the area take an automatic label and print in hexadecimal.
  EXPECT_EQ(r.operand(JUMP_TARGET, 0x8013), "8013H");
  EXPECT_EQ(r.nameAt(0x8013), "LBL8013");
  // Entry 1 is the new LBL8013, behind TBL.
  EXPECT_EQ(r.labels.entries[1].used, 1u);
}

TEST(LabelTable, SetAddressOperandInTheFinalPass) {
  LabelRun r;
  ASSERT_EQ(addDataArea(r.dataAreas, AREA_BYTES, 0x8000, 0x100, 8), STATUS_OK);
  ASSERT_EQ(r.symbol("TBL", 0x8000, "table"), STATUS_OK);
  r.mode = NAMING_FINAL;
  r.comment = "row comment";
  // Jumps stay hexadecimal in the final pass, yet the area's base comment still replaces the
  // line's.
  EXPECT_EQ(r.operand(JUMP_TARGET, 0x8013), "8013H");
  EXPECT_EQ(r.comment, "table");  // copied also for jumps
  EXPECT_EQ(r.operand(DATA_REFERENCE, 0x8013), "TBL+8*2+3");
  EXPECT_EQ(r.operand(DATA_REFERENCE, 0x8000), "TBL");
  // 4100H is in no area and has no label, so it prints in hexadecimal.
  EXPECT_EQ(r.operand(DATA_REFERENCE, 0x4100), "4100H");
  EXPECT_EQ(r.labels.entries.size(), 1u);  // the final pass adds nothing

  // An empty base comment still replaces the line's comment.
  LabelRun empty;
  ASSERT_EQ(addDataArea(empty.dataAreas, AREA_BYTES, 0x8000, 0x100, 8), STATUS_OK);
  ASSERT_EQ(empty.symbol("TBL", 0x8000), STATUS_OK);
  empty.mode = NAMING_FINAL;
  empty.comment = "row comment";
  EXPECT_EQ(empty.operand(DATA_REFERENCE, 0x8001), "TBL+1");
  EXPECT_EQ(empty.comment, "");
}

// The indexes against the walk from the head that they stand in for, over a
// random mix of symbol labels, automatic labels (with renames) and areas.
struct Walk {
  static long firstAt(const std::vector<Label>& labels, std::uint32_t address) {
    for (std::size_t i = 0; i < labels.size(); ++i)
      if (labels[i].address == address) return static_cast<long>(i);
    return -1;
  }
  static long firstNamed(const std::vector<Label>& labels, const std::string& name) {
    for (std::size_t i = 0; i < labels.size(); ++i)
      if (labels[i].name == name) return static_cast<long>(i);
    return -1;
  }
  static bool namesUnique(const std::vector<Label>& labels) {
    for (std::size_t i = 0; i < labels.size(); ++i)
      if (firstNamed(labels, labels[i].name) != static_cast<long>(i)) return false;
    return true;
  }
  static long base(const std::vector<Label>& labels, const DataArea& area) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const Label& l = labels[i];
      // The end is summed in 64 bits so start plus length cannot wrap; names starting with DAT
      // never serve as base.
      if (l.address >= area.start && l.address < std::uint64_t{area.start} + area.length &&
          l.name.rfind("DAT", 0) != 0)
        return static_cast<long>(i);
    }
    return -1;
  }
};

TEST(LabelTable, IndexesAnswerAsAWalkFromTheHead) {
  // A fixed seed makes every run replay the same sequence.
  std::mt19937 random(11);
  for (int round = 0; round < 10; ++round) {
    LabelRun r;
    // Image 100H..2FFH while addresses go up to 31FH, so some targets fall outside it.
    r.imageStart = 0x100;
    r.imageEnd = 0x2FF;
    for (int i = 0; i < 12; ++i)
      addDataArea(r.dataAreas, AREA_BYTES, random() % 0x300, 1 + random() % 0x60, random() % 9);
    // Chosen to meet automatic names: LBL0180 and MDL0180 match what a jump or call at 180H would
    // get, DAT0190 a data reference at 190H, and LBLX and DATA carry the LBL and DAT prefixes.
    const char* names[] = {"LBL0180", "DAT0190", "LBLX", "DATA", "MODEL", "TBL", "MDL0180"};
    for (int i = 0; i < 600; ++i) {
      const std::uint32_t address = random() % 0x320;
      if (i % 10 == 0) {
        // Every tenth step adds a symbol, half the time with a Z appended so it escapes the clash.
        r.symbol(std::string(names[random() % 7]) + (random() % 2 ? "" : "Z"), address);
      } else {
        r.mode = random() % 4 == 0 ? NAMING_FINAL : NAMING_COLLECT;
        // Other steps name an operand in a random pass and kind.
        r.operand(static_cast<ReferenceKind>(random() % 3), address);
      }
      const auto& labels = r.labels.entries;
      const std::uint32_t probe = random() % 0x320;
      ASSERT_EQ(r.labels.firstAt(probe), Walk::firstAt(labels, probe));
      // With an empty table "X" still exercises a miss.
      const std::string name = labels.empty() ? "X" : labels[random() % labels.size()].name;
      ASSERT_EQ(r.labels.firstNamed(name), Walk::firstNamed(labels, name)) << name;
      // LBLX is asked each step since a call at its address can rename it by prefix and take it
      // off that name.
      ASSERT_EQ(r.labels.firstNamed("LBLX"), Walk::firstNamed(labels, "LBLX"));
      ASSERT_EQ(r.labels.namesUnique(), Walk::namesUnique(labels));
      // firstBaseIn is checked only when the probe falls in some area, and against that area.
      if (const DataArea* area = findDataArea(r.dataAreas, probe)) {
        ASSERT_EQ(r.labels.firstBaseIn(area->start, area->length), Walk::base(labels, *area));
      }
    }
  }
}
}  // namespace
