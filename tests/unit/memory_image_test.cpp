// Which bytes of the image a loader stored, and the blocks they form.
#include <gtest/gtest.h>

#include "image/memory_image.h"

namespace {
// 7000H-7002H loaded, 7003H-700FH not, 7010H loaded.
MemoryImage sparseImage() {
  // The loaded flags are indexed by address minus start, so 11H entries cover 7000H through 7010H
  // inclusive, matching length.
  MemoryImage image;
  image.start = 0x7000;
  image.end = 0x7010;
  image.allocate(0x12);
  image.length = 0x11;
  image.loaded.assign(0x11, 0);
  for (std::uint32_t a : {0x7000u, 0x7001u, 0x7002u, 0x7010u}) image.loaded[a - 0x7000] = 1;
  return image;
}

// Ranges match only when both lists have the same size and each pair agrees on first and last, in
// the same order.
bool sameBlocks(const std::vector<AddressRange>& a, const std::vector<AddressRange>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].first != b[i].first || a[i].last != b[i].last) return false;
  }
  return true;
}

TEST(MemoryImage, SparseImageKnowsItsGaps) {
  const MemoryImage image = sparseImage();
  EXPECT_TRUE(image.hasGaps());
  const struct {
    std::uint32_t address;
    bool loaded;
    std::uint32_t runEnd;
  } cases[] = {
      {0x7000, true, 0x7002}, {0x7002, true, 0x7002}, {0x7003, false, 0x700F},
      {0x700F, false, 0x700F}, {0x7010, true, 0x7010},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(image.isLoaded(c.address), c.loaded) << std::hex << c.address;
    // runEnd gives the last address of the run, loaded or not, that holds the address: 7003H lies
    // in the gap 7003H-700FH, so its run ends at 700FH.
    EXPECT_EQ(image.runEnd(c.address), c.runEnd) << std::hex << c.address;
  }
  EXPECT_FALSE(image.isLoaded(0x6FFF));
  EXPECT_FALSE(image.isLoaded(0x7011));
  // loadedThrough stops at the last loaded byte within the limit: 7000H to 7003H meets the gap at
  // 7003H and gives 7002H.
  EXPECT_EQ(image.loadedThrough(0x7000, 0x7003), 0x7002u);
  EXPECT_EQ(image.loadedThrough(0x7001, 0x7001), 0x7001u);
  EXPECT_EQ(image.loadedThrough(0x7010, 0x7013), 0x7010u);
  EXPECT_TRUE(sameBlocks(image.blocks(), {{0x7000, 0x7002}, {0x7010, 0x7010}}));
}

TEST(MemoryImage, OneBlockWithoutMap) {
  MemoryImage image;
  image.start = 0x8000;
  image.end = 0x80FF;
  image.allocate(0x100);
  image.length = 0x100;
  // With no loaded flags set, every byte from start over length counts as loaded, so there are no
  // gaps.
  EXPECT_FALSE(image.hasGaps());
  EXPECT_TRUE(image.isLoaded(0x8000));
  EXPECT_TRUE(image.isLoaded(0x80FF));
  EXPECT_FALSE(image.isLoaded(0x8100));
  EXPECT_EQ(image.runEnd(0x8010), 0x80FFu);
  EXPECT_EQ(image.loadedThrough(0x80FE, 0x8101), 0x80FFu);
  EXPECT_TRUE(sameBlocks(image.blocks(), {{0x8000, 0x80FF}}));
  // A PBF header may put the end beyond the data: the writers' block is the
  // data that was read.
  image.end = 0x8104;
  image.length = 0x10;
  // Blocks follow length rather than end: 10H bytes from 8000H end at 800FH.
  EXPECT_TRUE(sameBlocks(image.blocks(), {{0x8000, 0x800F}}));
  image.release();
  EXPECT_FALSE(image.hasGaps());
}
}  // namespace
