/*
 * Tests the data area list. addDataArea refuses a new area only when its start lies inside an
 * earlier one, returning STATUS_SA_ALREADY_DEFINED, and findDataArea and ownerOf look addresses up
 * so that the earliest accepted area holding an address owns it. A random test holds ownerOf
 * against walkOwner, a plain scan from the first entry. Fixed cases cover exclusive ends, areas
 * reaching past 32 bits, enclosing chains and areas that span gaps.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "labels/data_areas.h"
#include "symbols/status.h"

namespace {
// The answer of a walk from the head, to hold the index against.
long walkOwner(const std::vector<DataArea>& areas, std::uint32_t address) {
  // Scans in insertion order and returns the first match, so where accepted areas overlap the
  // earlier one wins; -1 when no area holds the address.
  for (std::size_t i = 0; i < areas.size(); ++i) {
    // The end is summed in 64 bits, so start FFFFFFF0H plus length 20H gives 100000010H instead of
    // wrapping to 10H; a zero length holds no address.
    const std::uint64_t end = std::uint64_t{areas[i].start} + areas[i].length;
    if (areas[i].start <= address && address < end) return static_cast<long>(i);
  }
  return -1;
}

TEST(DataAreas, OnlyTheNewStartIsTestedAndTheEarlierAreaWins) {
  DataAreaList areas;
  ASSERT_EQ(addDataArea(areas, AREA_BYTES, 0x8000, 0x100, 0), STATUS_OK);
  EXPECT_EQ(addDataArea(areas, AREA_WORDS, 0x8000, 4, 0), STATUS_SA_ALREADY_DEFINED);
  // 80FFH is the last byte of 8000H..80FFH, so it is still inside.
  EXPECT_EQ(addDataArea(areas, AREA_WORDS, 0x80FF, 4, 0), STATUS_SA_ALREADY_DEFINED);
  EXPECT_EQ(addDataArea(areas, AREA_STRING, 0x8100, 0x10, 2), STATUS_OK);
  // 7F00H..80FFH covers both earlier areas, yet it is accepted because only its start is checked
  // against them.
  EXPECT_EQ(addDataArea(areas, AREA_BITS, 0x7F00, 0x200, 8), STATUS_OK);
  EXPECT_EQ(areas.entries.size(), 3u);
  ASSERT_EQ(areas.entries.size(), 3u);

  // 8000H lies in both the byte area and the later bit area; the earlier byte area is returned.
  const DataArea* area = findDataArea(areas, 0x8000);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->start, 0x8000u);
  EXPECT_EQ(area->kind, AREA_BYTES);
  area = findDataArea(areas, 0x8100);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->kind, AREA_STRING);
  EXPECT_EQ(area->elementSize, 2u);
  area = findDataArea(areas, 0x7FFF);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->kind, AREA_BITS);
}

TEST(DataAreas, AddressJustBehindAnAreaIsOutside) {
  DataAreaList areas;
  EXPECT_EQ(findDataArea(areas, 0x8000), nullptr);
  ASSERT_EQ(addDataArea(areas, AREA_BYTES, 0x8000, 0x10, 0), STATUS_OK);
  EXPECT_NE(findDataArea(areas, 0x800F), nullptr);
  // 8010H is start plus length, one past the last byte.
  EXPECT_EQ(findDataArea(areas, 0x8010), nullptr);
  EXPECT_EQ(findDataArea(areas, 0x7FFF), nullptr);
}

TEST(DataAreas, AreaReachingPastTheTopOfTheAddressSpaceDoesNotWrap) {
  DataAreaList areas;
  ASSERT_EQ(addDataArea(areas, AREA_BYTES, 0xFFFFFFF0u, 0x20, 0), STATUS_OK);
  EXPECT_NE(findDataArea(areas, 0xFFFFFFFFu), nullptr);
  // With no wrap the area does not reach 5H, and so a new area starting at 0 is accepted below.
  EXPECT_EQ(findDataArea(areas, 0x5), nullptr);
  EXPECT_EQ(addDataArea(areas, AREA_BYTES, 0x0, 0x10, 0), STATUS_OK);
}

TEST(DataAreas, IndexAnswersAsAWalkFromTheHead) {
  // A fixed seed, so every run sees the same areas.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    DataAreaList areas;
    std::vector<DataArea> accepted;
    for (int i = 0; i < 40; ++i) {
      const std::uint32_t start = random() % 0x400;
      // Lengths may be zero, giving areas that own nothing.
      const std::uint32_t length = random() % 0x80;
      const int result = addDataArea(areas, AREA_BYTES, start, length, 0);
      const bool inside = walkOwner(accepted, start) >= 0;
      // The expected status comes from the areas accepted so far, under the same start-only rule.
      ASSERT_EQ(result, inside ? STATUS_SA_ALREADY_DEFINED : STATUS_OK);
      if (!inside) accepted.push_back(DataArea{AREA_BYTES, start, length, 0});
    }
    // Addresses run to 4FFH, past the highest possible end 3FFH + 7FH = 47EH, so addresses outside
    // every area are checked too.
    for (std::uint32_t address = 0; address < 0x500; ++address) {
      ASSERT_EQ(areas.ownerOf(address), walkOwner(accepted, address)) << address;
    }
  }
}

// Each area one byte lower than the last and ending at FFFFH: every new one
// encloses all earlier ones and owns only its first byte.
TEST(DataAreas, DescendingChainOfEnclosingAreasOwnsOneByteEach) {
  DataAreaList areas;
  for (std::uint32_t start = 0xFFFF; start >= 1; --start) {
    // The area starting at s is entry FFFFH - s and covers s..FFFFH.
    ASSERT_EQ(addDataArea(areas, AREA_BYTES, start, 0x10000 - start, 0), STATUS_OK) << start;
  }
  for (std::uint32_t address = 1; address <= 0xFFFF; ++address) {
    // Every earlier entry starts above address a, so the entry starting at a owns it: a = FFFEH is
    // owned by entry 1.
    ASSERT_EQ(areas.ownerOf(address), static_cast<long>(0xFFFF - address)) << address;
  }
  EXPECT_EQ(areas.ownerOf(0), -1);
  EXPECT_EQ(areas.ownerOf(0x10000), -1);
}

TEST(DataAreas, AreasBridgingGapsBetweenEarlierOnesOwnOnlyTheGaps) {
  DataAreaList areas;
  ASSERT_EQ(addDataArea(areas, AREA_BYTES, 0x10, 0x10, 0), STATUS_OK);  // 10..1F
  ASSERT_EQ(addDataArea(areas, AREA_BYTES, 0x30, 0x10, 0), STATUS_OK);  // 30..3F
  ASSERT_EQ(addDataArea(areas, AREA_BYTES, 0x20, 0x10, 0), STATUS_OK);  // 20..2F, touching both
  ASSERT_EQ(addDataArea(areas, AREA_BYTES, 0x08, 0x40, 0), STATUS_OK);  // 08..47 over all three
  const struct {
    std::uint32_t address;
    long owner;
  } cases[] = {{0x07, -1}, {0x08, 3}, {0x0F, 3}, {0x10, 0}, {0x1F, 0}, {0x20, 2},
               {0x2F, 2},  {0x30, 1}, {0x3F, 1}, {0x40, 3}, {0x47, 3}, {0x48, -1}};
  // Entry 3 spans 08H..47H but owns only 08H..0FH and 40H..47H, the bytes no earlier entry holds.
  for (const auto& c : cases) EXPECT_EQ(areas.ownerOf(c.address), c.owner) << c.address;
}
}  // namespace
