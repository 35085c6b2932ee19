/*
 * Tests dataRunAreas, which turns the image bytes no instruction holds into data areas in address
 * order. In the cases shown, sixteen or more equal bytes become a fill area. Four or more plain
 * text characters without a quote or backslash become a string area. Code bytes split runs, bytes
 * inside declared areas are left to those areas, and what remains becomes byte areas.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "labels/data_areas.h"
#include "labels/data_runs.h"

namespace {
// One character per byte: 'c' code, anything else data with that value
// ('.' stands for 00H).
struct Case {
  const char* name;
  std::string bytes;  // the image's bytes, '.' is 00H
  std::string code;   // 'c' where an instruction holds the byte
  // Only kind, start and length are compared; elementSize is not checked.
  std::vector<DataArea> expected;
};

TEST(DataRuns, UnreachedRunsBecomeFillTextAndByteAreas) {
  // In "three text bytes stay bytes", ABC is too short for text and joins the 00H behind it in one
  // byte area of four; "AB" before sixteen zeros likewise stays bytes, and in "code splits a fill"
  // neither half reaches sixteen.
  const Case cases[] = {
      {"all code", "ABCDEF", "cccccc", {}},
      {"a text run between code", "xHELLO.y", "c      c",
       {{AREA_STRING, 0x8001, 5, 0}, {AREA_BYTES, 0x8006, 1, 0}}},
      {"three text bytes stay bytes", "xABC.", "c    ", {{AREA_BYTES, 0x8001, 4, 0}}},
      {"four text bytes are text", "ABCD", "    ", {{AREA_STRING, 0x8000, 4, 0}}},
      {"text after bytes", "..WORD", "      ", {{AREA_BYTES, 0x8000, 2, 0}, {AREA_STRING, 0x8002, 4, 0}}},
      {"a quote ends a text run", "AB\"CD", "     ", {{AREA_BYTES, 0x8000, 5, 0}}},
      {"a backslash ends a text run", "AB\\CD", "     ", {{AREA_BYTES, 0x8000, 5, 0}}},
      {"graphic bytes are no plain text", "AB\xC1\xC2", "    ", {{AREA_BYTES, 0x8000, 4, 0}}},
      {"code splits runs", "TEXTxTEXT", "    c    ",
       {{AREA_STRING, 0x8000, 4, 0}, {AREA_STRING, 0x8005, 4, 0}}},
      {"sixteen equal bytes are fill", "x................y", "c                c", {{AREA_FILL, 0x8001, 16, 0}}},
      {"fifteen are not", "x...............y", "c               c", {{AREA_BYTES, 0x8001, 15, 0}}},
      {"fill between bytes and text", "AB................HELLO", "                       ",
       {{AREA_BYTES, 0x8000, 2, 0}, {AREA_FILL, 0x8002, 16, 0}, {AREA_STRING, 0x8012, 5, 0}}},
      {"printable fill is fill, not text", "X================", "                 ",
       {{AREA_BYTES, 0x8000, 1, 0}, {AREA_FILL, 0x8001, 16, 0}}},
      {"two fills of different values", "................AAAAAAAAAAAAAAAA", std::string(32, ' '),
       {{AREA_FILL, 0x8000, 16, 0}, {AREA_FILL, 0x8010, 16, 0}}},
      {"code splits a fill", "........c........", "        c        ",
       {{AREA_BYTES, 0x8000, 8, 0}, {AREA_BYTES, 0x8009, 8, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes;
    std::vector<bool> isCode;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      // '.' becomes 00H and every other character its own code; the code string is indexed at the
      // same positions, so it must be at least as long as bytes.
      bytes.push_back(c.bytes[i] == '.' ? 0 : static_cast<std::uint8_t>(c.bytes[i]));
      isCode.push_back(c.code[i] == 'c');
    }
    // The image is based at 8000H, with no declared areas.
    const std::vector<DataArea> got = dataRunAreas(bytes, 0x8000, isCode, DataAreaList{});
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].kind, c.expected[k].kind) << c.name << " " << k;
      EXPECT_EQ(got[k].start, c.expected[k].start) << c.name << " " << k;
      EXPECT_EQ(got[k].length, c.expected[k].length) << c.name << " " << k;
    }
  }
}

TEST(DataRuns, BytesOfADeclaredAreaKeepIt) {
  DataAreaList areas;
  // The declared word area holds 8002H..8005H, so CDEF is left to it; AB before it is two bytes,
  // too few for text, and GHIJ behind it makes a four-character string.
  ASSERT_EQ(addDataArea(areas, AREA_WORDS, 0x8002, 4, 0), 0);
  const std::vector<std::uint8_t> bytes = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'};
  const std::vector<bool> isCode(bytes.size(), false);
  const std::vector<DataArea> got = dataRunAreas(bytes, 0x8000, isCode, areas);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, AREA_BYTES);
  EXPECT_EQ(got[0].start, 0x8000u);
  EXPECT_EQ(got[0].length, 2u);
  EXPECT_EQ(got[1].kind, AREA_STRING);
  EXPECT_EQ(got[1].start, 0x8006u);
  EXPECT_EQ(got[1].length, 4u);
}
}  // namespace
