// When the first bytes of an image are a cartridge header, and which of its
// words the machine enters.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/cartridge_header.h"

namespace {
constexpr std::uint32_t ORIGIN = 0x4000;

// 32 bytes at 4000H: the given header bytes, then RETs.
MemoryImage imageOf(const std::vector<std::uint8_t>& header, std::uint32_t size = 0x20) {
  MemoryImage image;
  image.start = ORIGIN;
  image.end = ORIGIN + size - 1;
  image.allocate(size);
  image.length = size;
  for (std::uint32_t i = 0; i < size; ++i) image.data[i] = i < header.size() ? header[i] : 0xC9;
  return image;
}

TEST(CartridgeHeader, TellsAHeaderFromBytesThatOnlyLookLikeOne) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t size;
    bool found;
    std::vector<std::uint32_t> handlers;
  } cases[] = {
      {"INIT only", {'A', 'B', 0x10, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x20, true, {0x4010}},
      // STATEMENT and DEVICE as well; the same handler twice is one entry;
      // reserved bytes may hold anything.
      {"three handlers",
       {'A', 'B', 0x10, 0x40, 0x14, 0x40, 0x14, 0x40, 0, 0, 1, 2, 3, 4, 5, 6},
       0x20,
       true,
       {0x4010, 0x4014}},
      // TEXT points at a BASIC program: a header, but nothing to enter.
      {"TEXT only", {'A', 'B', 0, 0, 0, 0, 0, 0, 0x18, 0x40, 0, 0, 0, 0, 0, 0}, 0x20, true, {}},
      {"INIT outside the image", {'A', 'B', 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x20, false, {}},
      {"TEXT outside the image", {'A', 'B', 0x10, 0x40, 0, 0, 0, 0, 0x00, 0x90, 0, 0, 0, 0, 0, 0}, 0x20, false, {}},
      {"INIT into the header", {'A', 'B', 0x02, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x20, false, {}},
      // Words of 0000H name no handler: a header with nothing to enter, never
      // a reason to enter at its first byte.
      {"no word set", {'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x20, true, {}},
      {"no word set, reserved bytes used", {'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9}, 0x20, true, {}},
      {"no AB", {'A', 'C', 0x10, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x20, false, {}},
      {"code at the start", {0xC3, 0x10, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x20, false, {}},
      {"shorter than a header", {'A', 'B', 0x0E, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x0F, false, {}},
  };
  for (const auto& c : cases) {
    const CartridgeHeader header = findCartridgeHeader(imageOf(c.bytes, c.size));
    EXPECT_EQ(header.found, c.found) << c.name;
    EXPECT_EQ(header.handlers, c.handlers) << c.name;
    if (c.found) {
      EXPECT_EQ(header.address, ORIGIN) << c.name;
    }
  }
}

// Records that leave a gap in front: the header stands at the first loaded
// byte, and a handler must point at loaded bytes.
TEST(CartridgeHeader, StandsAtTheFirstLoadedByte) {
  MemoryImage image = imageOf({0, 0, 'A', 'B', 0x14, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x30);
  image.loaded.assign(0x30, 1);
  image.loaded[0] = image.loaded[1] = 0;
  CartridgeHeader header = findCartridgeHeader(image);
  EXPECT_TRUE(header.found);
  EXPECT_EQ(header.address, 0x4002u);
  EXPECT_EQ(header.handlers, std::vector<std::uint32_t>{0x4014});
  image.loaded[0x14] = 0;
  header = findCartridgeHeader(image);
  EXPECT_FALSE(header.found);
}
}  // namespace
