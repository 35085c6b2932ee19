#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "front/run.h"
#include "labels/data_areas.h"
#include "symbols/status.h"

namespace {
// The answer of a walk from the head, to hold the index against.
long walkOwner(const std::vector<DataArea>& areas, std::uint32_t address) {
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const std::uint64_t end = std::uint64_t{areas[i].start} + areas[i].length;
    if (areas[i].start <= address && address < end) return static_cast<long>(i);
  }
  return -1;
}

TEST(DataAreas, OnlyTheNewStartIsTestedAndTheEarlierAreaWins) {
  ::Run run;
  ASSERT_EQ(addDataArea(run.dataAreas, AREA_BYTES, 0x8000, 0x100, 0), STATUS_OK);
  EXPECT_EQ(addDataArea(run.dataAreas, AREA_WORDS, 0x8000, 4, 0), STATUS_SA_ALREADY_DEFINED);
  EXPECT_EQ(addDataArea(run.dataAreas, AREA_WORDS, 0x80FF, 4, 0), STATUS_SA_ALREADY_DEFINED);
  EXPECT_EQ(addDataArea(run.dataAreas, AREA_STRING, 0x8100, 0x10, 2), STATUS_OK);
  EXPECT_EQ(addDataArea(run.dataAreas, AREA_BITS, 0x7F00, 0x200, 8), STATUS_OK);
  EXPECT_EQ(run.dataAreas.entries.size(), 3u);
  ASSERT_EQ(run.dataAreas.entries.size(), 3u);

  DataArea area;
  ASSERT_EQ(findDataArea(run.dataAreas, 0x8000, area), STATUS_OK);
  EXPECT_EQ(area.start, 0x8000u);
  EXPECT_EQ(area.kind, AREA_BYTES);
  ASSERT_EQ(findDataArea(run.dataAreas, 0x8100, area), STATUS_OK);
  EXPECT_EQ(area.kind, AREA_STRING);
  EXPECT_EQ(area.elementSize, 2u);
  ASSERT_EQ(findDataArea(run.dataAreas, 0x7FFF, area), STATUS_OK);
  EXPECT_EQ(area.kind, AREA_BITS);
}

TEST(DataAreas, AddressJustBehindAnAreaIsOutside) {
  ::Run run;
  DataArea area{AREA_WORDS, 1, 2, 3};
  EXPECT_EQ(findDataArea(run.dataAreas, 0x8000, area), 1);
  EXPECT_EQ(area.start, 1u);  // untouched
  ASSERT_EQ(addDataArea(run.dataAreas, AREA_BYTES, 0x8000, 0x10, 0), STATUS_OK);
  EXPECT_EQ(findDataArea(run.dataAreas, 0x800F, area), STATUS_OK);
  EXPECT_EQ(findDataArea(run.dataAreas, 0x8010, area), 1);
  EXPECT_EQ(findDataArea(run.dataAreas, 0x7FFF, area), 1);
}

TEST(DataAreas, AreaReachingPastTheTopOfTheAddressSpaceDoesNotWrap) {
  ::Run run;
  ASSERT_EQ(addDataArea(run.dataAreas, AREA_BYTES, 0xFFFFFFF0u, 0x20, 0), STATUS_OK);
  DataArea area;
  EXPECT_EQ(findDataArea(run.dataAreas, 0xFFFFFFFFu, area), STATUS_OK);
  EXPECT_EQ(findDataArea(run.dataAreas, 0x5, area), 1);
  EXPECT_EQ(addDataArea(run.dataAreas, AREA_BYTES, 0x0, 0x10, 0), STATUS_OK);
}

TEST(DataAreas, IndexAnswersAsAWalkFromTheHead) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    ::Run run;
    std::vector<DataArea> accepted;
    for (int i = 0; i < 40; ++i) {
      const std::uint32_t start = random() % 0x400;
      const std::uint32_t length = random() % 0x80;
      const int result = addDataArea(run.dataAreas, AREA_BYTES, start, length, 0);
      const bool inside = walkOwner(accepted, start) >= 0;
      ASSERT_EQ(result, inside ? STATUS_SA_ALREADY_DEFINED : STATUS_OK);
      if (!inside) accepted.push_back(DataArea{AREA_BYTES, start, length, 0});
    }
    for (std::uint32_t address = 0; address < 0x500; ++address) {
      ASSERT_EQ(run.dataAreas.ownerOf(address), walkOwner(accepted, address)) << address;
    }
  }
}

// Each area one byte lower than the last and ending at FFFFH: every new one
// encloses all earlier ones and owns only its first byte.
TEST(DataAreas, DescendingChainOfEnclosingAreasOwnsOneByteEach) {
  ::Run run;
  for (std::uint32_t start = 0xFFFF; start >= 1; --start) {
    ASSERT_EQ(addDataArea(run.dataAreas, AREA_BYTES, start, 0x10000 - start, 0), STATUS_OK) << start;
  }
  for (std::uint32_t address = 1; address <= 0xFFFF; ++address) {
    ASSERT_EQ(run.dataAreas.ownerOf(address), static_cast<long>(0xFFFF - address)) << address;
  }
  EXPECT_EQ(run.dataAreas.ownerOf(0), -1);
  EXPECT_EQ(run.dataAreas.ownerOf(0x10000), -1);
}

TEST(DataAreas, AreasBridgingGapsBetweenEarlierOnesOwnOnlyTheGaps) {
  ::Run run;
  ASSERT_EQ(addDataArea(run.dataAreas, AREA_BYTES, 0x10, 0x10, 0), STATUS_OK);  // 10..1F
  ASSERT_EQ(addDataArea(run.dataAreas, AREA_BYTES, 0x30, 0x10, 0), STATUS_OK);  // 30..3F
  ASSERT_EQ(addDataArea(run.dataAreas, AREA_BYTES, 0x20, 0x10, 0), STATUS_OK);  // 20..2F, touching both
  ASSERT_EQ(addDataArea(run.dataAreas, AREA_BYTES, 0x08, 0x40, 0), STATUS_OK);  // 08..47 over all three
  const struct {
    std::uint32_t address;
    long owner;
  } cases[] = {{0x07, -1}, {0x08, 3}, {0x0F, 3}, {0x10, 0}, {0x1F, 0}, {0x20, 2},
               {0x2F, 2},  {0x30, 1}, {0x3F, 1}, {0x40, 3}, {0x47, 3}, {0x48, -1}};
  for (const auto& c : cases) EXPECT_EQ(run.dataAreas.ownerOf(c.address), c.owner) << c.address;
}
}  // namespace
