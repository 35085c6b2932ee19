// What one reference does to the start of the code, which the analysis
// passes fold line by line.
#include "z80/code_start.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "labels/data_areas.h"

namespace {

TEST(CodeStart, EachReferenceMovesTheStartByItsKindAndTarget) {
  // 4000H..BFFFH, with 5000H..5FFFH never loaded, an area inside the image
  // and one that runs past its end.
  MemoryImage image;
  image.start = 0x4000;
  image.end = 0xBFFF;
  image.loaded.assign(image.end - image.start + 1, 1);
  std::fill(image.loaded.begin() + 0x1000, image.loaded.begin() + 0x2000, 0);
  DataAreaList areas;
  ASSERT_EQ(addDataArea(areas, AREA_BYTES, 0x4400, 0x20, 0), 0);
  ASSERT_EQ(addDataArea(areas, AREA_BYTES, 0xBFF0, 0x20, 0), 0);

  const struct {
    const char* what;
    ReferenceKind kind;
    std::uint32_t target;
    CodeStartEffect effect;
  } cases[] = {
      {"a jump lowers it to its target", JUMP_TARGET, 0x6000, {false, 0x6000}},
      {"so does a call", CALL_TARGET, 0x4001, {false, 0x4001}},
      {"data says nothing of code", DATA_REFERENCE, 0x6000, {}},
      {"nor does data in an area", DATA_REFERENCE, 0x4405, {}},
      {"a target below the image", JUMP_TARGET, 0x3FFF, {}},
      {"a target above it", CALL_TARGET, 0xC000, {}},
      {"a target in bytes never loaded", JUMP_TARGET, 0x5000, {}},
      {"into an area: the code goes on behind it", JUMP_TARGET, 0x4405, {true, 0x441F}},
      {"the area's last byte itself", CALL_TARGET, 0x441F, {true, 0x441F}},
      {"an area past the image end holds no start", JUMP_TARGET, 0xBFF5, {}},
  };
  for (const auto& c : cases) {
    const CodeStartEffect effect = codeStartEffectOf(image, areas, c.kind, c.target);
    EXPECT_EQ(effect.assigns, c.effect.assigns) << c.what;
    EXPECT_EQ(effect.value, c.effect.value) << c.what;
  }
}

// Folded in the order of the lines: an area's end is taken even above the
// start found so far, and a lower target after it lowers it again.
TEST(CodeStart, StepsFoldInLineOrder) {
  MemoryImage image;
  image.start = 0x4000;
  image.end = 0xBFFF;
  DataAreaList areas;
  ASSERT_EQ(addDataArea(areas, AREA_BYTES, 0x4400, 0x20, 0), 0);
  std::uint32_t start = 0x5000;
  start = codeStartEffectOf(image, areas, JUMP_TARGET, 0x4405).applyTo(start);
  EXPECT_EQ(start, 0x441Fu);
  start = codeStartEffectOf(image, areas, JUMP_TARGET, 0x8000).applyTo(start);
  EXPECT_EQ(start, 0x441Fu);
  start = codeStartEffectOf(image, areas, JUMP_TARGET, 0x4100).applyTo(start);
  EXPECT_EQ(start, 0x4100u);
}

}  // namespace
