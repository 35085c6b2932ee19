#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "front/run.h"
#include "image/cassette.h"

namespace {
// A run whose input is the given bytes and whose console is captured.
struct TapeRun {
  Run run;
  std::ostringstream console;
  explicit TapeRun(const std::string& bytes) {
    run.console = Console(console);
    run.inputFile = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), run.inputFile);
    std::rewind(run.inputFile);
  }
};

const std::string PROG_CMT("\x3A\x70\x00\x90\x3A\x03\x3E\x01\xC9\xF5\x3A\x00\x00", 13);

TEST(LoadCmt, FillsImageFromHeaderAndBlocks) {
  TapeRun t(PROG_CMT);
  t.run.options.addresses = {0x7002, 0x7000};
  t.run.options.addressCount = 2;
  ASSERT_EQ(loadCmt(t.run), 0);
  const MemoryImage& image = t.run.image;
  EXPECT_EQ(image.start, 0x7000u);
  EXPECT_EQ(image.end, 0x7002u);
  EXPECT_EQ(image.length, 3u);
  EXPECT_EQ(image.capacity, 0x9000u);
  EXPECT_EQ(image.exec, 0x7002u);  // the first /adr number, not the second
  EXPECT_EQ(image.data.size(), 0x9000u);
  EXPECT_EQ(image.data[0], 0x3E);
  EXPECT_EQ(image.data[2], 0xC9);
  EXPECT_EQ(image.data[3], 0x00);
  EXPECT_EQ(t.console.str(), "");
}

TEST(LoadCmt, WithoutAdrHasNoExecuteAddress) {
  TapeRun t(PROG_CMT);
  ASSERT_EQ(loadCmt(t.run), 0);
  EXPECT_EQ(t.run.image.exec, 0u);
}

TEST(LoadCmt, StoresNothingBeyondTopOfMemory) {
  // 255 + 2 bytes at FF00H: the second block would run past FFFFH.
  std::string tape("\x3A\xFF\x00\x01\x3A\xFF", 6);
  tape += std::string(255, '\x22') + "\x01";
  tape += std::string("\x3A\x02\x33\x44\x00\x3A\x00\x00", 8);
  TapeRun t(tape);
  EXPECT_EQ(loadCmt(t.run), 1);
  EXPECT_EQ(t.console.str(), "Buffer over flow.\n");
  EXPECT_EQ(t.run.image.data.size(), 0x100u);
}

TEST(WriteCmt, WrittenImageLoadsBack) {
  std::string name = ::testing::TempDir() + "cassette_round_trip.cmt";
  ::Run writer;
  std::ostringstream console;
  writer.console = Console(console);
  writer.image.start = 0xC123;
  writer.image.allocate(600);
  writer.image.length = 600;
  for (std::uint32_t i = 0; i < 600; ++i) writer.image.data[i] = static_cast<std::uint8_t>(i * 7 + 1);
  ASSERT_TRUE(writer.outputFile.open(name));
  ASSERT_EQ(writeCmt(writer), 0);
  ASSERT_TRUE(writer.outputFile.close());
  EXPECT_EQ(console.str(), "CMT format File Created.\n");

  ::Run reader;
  reader.console = Console(console);
  reader.inputFile = std::fopen(name.c_str(), "rb");
  ASSERT_NE(reader.inputFile, nullptr);
  ASSERT_EQ(loadCmt(reader), 0);
  EXPECT_EQ(reader.image.start, 0xC123u);
  EXPECT_EQ(reader.image.length, 600u);
  EXPECT_TRUE(std::equal(writer.image.data.begin(), writer.image.data.end(), reader.image.data.begin()));
  std::remove(name.c_str());
}
}  // namespace
