/*
 * Tests loadCmt and writeCmt: loading cassette bytes into a MemoryImage, taking the execute
 * address from the fixture's /adr numbers, refusing a tape whose data would run past FFFFH, and
 * loading back a file that writeCmt produced.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "common/output_file.h"
#include "image/cassette.h"
#include "load_fixture.h"

namespace {
// The explicit length keeps the embedded zero bytes, which a plain C string would cut off.
const std::string PROG_CMT("\x3A\x70\x00\x90\x3A\x03\x3E\x01\xC9\xF5\x3A\x00\x00", 13);

TEST(LoadCmt, FillsImageFromHeaderAndBlocks) {
  LoadFixture t(PROG_CMT, {0x7002, 0x7000});
  ASSERT_TRUE(loadCmt(t.input(), t.image));
  const MemoryImage& image = t.image;
  EXPECT_EQ(image.start, 0x7000u);
  EXPECT_EQ(image.end, 0x7002u);
  EXPECT_EQ(image.length, 3u);
  // Capacity spans from the start to the top of memory: 10000H - 7000H = 9000H.
  EXPECT_EQ(image.capacity, 0x9000u);
  EXPECT_EQ(image.exec, 0x7002u);  // the first /adr number, not the second
  EXPECT_EQ(image.data.size(), 0x9000u);
  EXPECT_EQ(image.data[0], 0x3E);
  EXPECT_EQ(image.data[2], 0xC9);
  // The byte right after the three loaded ones is expected to be zero.
  EXPECT_EQ(image.data[3], 0x00);
  EXPECT_EQ(t.consoleText(), "");
}

TEST(LoadCmt, WithoutAdrHasNoExecuteAddress) {
  LoadFixture t(PROG_CMT);
  ASSERT_TRUE(loadCmt(t.input(), t.image));
  EXPECT_EQ(t.image.exec, 0u);
}

TEST(LoadCmt, StoresNothingBeyondTopOfMemory) {
  // 255 + 2 bytes at FF00H: the second block would run past FFFFH.
  std::string tape("\x3A\xFF\x00\x01\x3A\xFF", 6);
  tape += std::string(255, '\x22') + "\x01";
  tape += std::string("\x3A\x02\x33\x44\x00\x3A\x00\x00", 8);
  LoadFixture t(tape);
  EXPECT_FALSE(loadCmt(t.input(), t.image));
  EXPECT_EQ(t.consoleText(), "Buffer over flow.\n  input at byte 267\n");
  // 100H is exactly FF00H..FFFFH, the room left below 10000H.
  EXPECT_EQ(t.image.data.size(), 0x100u);
}

TEST(WriteCmt, WrittenImageLoadsBack) {
  std::string name = ::testing::TempDir() + "cassette_round_trip.cmt";
  MemoryImage written;
  written.start = 0xC123;
  written.allocate(600);
  written.length = 600;
  // Multiplying i by 7 and truncating to a byte gives a varied pattern, so a dropped or shifted
  // byte fails the comparison.
  for (std::uint32_t i = 0; i < 600; ++i) written.data[i] = static_cast<std::uint8_t>(i * 7 + 1);
  std::ostringstream console;
  Console writerConsole(console);
  OutputFile out;
  ASSERT_TRUE(out.open(name));
  ASSERT_TRUE(writeCmt(written, out, writerConsole));
  ASSERT_TRUE(out.close());
  EXPECT_EQ(console.str(), "CMT format File Created.\n");

  std::FILE* file = std::fopen(name.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  LoadFixture reader(file);
  ASSERT_TRUE(loadCmt(reader.input(), reader.image));
  EXPECT_EQ(reader.image.start, 0xC123u);
  EXPECT_EQ(reader.image.length, 600u);
  // Only the 600 written bytes are compared, against the start of the reader's data.
  EXPECT_TRUE(std::equal(written.data.begin(), written.data.end(), reader.image.data.begin()));
  std::remove(name.c_str());
}
}  // namespace
