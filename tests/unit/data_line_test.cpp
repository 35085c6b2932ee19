/*
 * Tests reading a hex data file line by line, and the hex field parsers. readDataLine returns one
 * line per call, treating CR, LF and CR LF as line ends and a semicolon as a break; on an
 * over-long line or a read error it fails with a console message, and it reads without seeking.
 * readHexField and readHexNumber parse hex digits from a given position in a string.
 */
#include "image/data_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "image/hex_fields.h"
#include "file_faults.h"
#include "line_reads.h"
#include "load_fixture.h"

namespace {
// Calls readDataLine until it returns anything but DATA_LINE_READ, recording each result with its
// line. The line starts as "left over", so the empty line of the last call shows it was cleared.
// The guard of 100 stops a reader that never ends.
std::vector<Read> readAll(const std::string& content, std::string* console = nullptr) {
  LoadFixture load(fileWith(content));
  std::vector<Read> reads;
  std::string line = "left over";
  for (int guard = 0; guard < 100; ++guard) {
    int result = readDataLine(load.input(), line);
    reads.push_back({result, line});
    if (result != DATA_LINE_READ) break;
  }
  if (console) *console = load.consoleText();
  return reads;
}

TEST(ReadDataLine, PassesOverTheLineFeedOfCrLf) {
  // The LF after each CR is consumed, so two lines come back, then result 1 with an empty line at
  // the end.
  expectReads(readAll("12 34\r\n56\r\n"), {{0, "1234"}, {0, "56"}, {1, ""}});
}

TEST(ReadDataLine, KeepsEmptyLinesThatAreThere) {
  // A lone line feed, a CR LF pair of its own and a lone CR each give a line.
  expectReads(readAll("a\n\nb\r\n\r\nc\r\rd\r"), {{0, "a"}, {0, ""}, {0, "b"}, {0, ""}, {0, "c"}, {0, ""}, {0, "d"}, {1, ""}});
}

TEST(ReadDataLine, CommentEndsLineButKeepsFollowingLineFeed) {
  // The semicolon ends "12", the text behind it comes back as a line of its own, and the CR LF
  // after it gives no further empty line.
  expectReads(readAll("12;x\r\n"), {{0, "12"}, {0, "x"}, {1, ""}});
}

TEST(ReadDataLine, LineAtTheLimitFailsWithMessage) {
  std::string console;
  std::string line(255, '1');
  expectReads(readAll(line + "\n"), {{0, line}, {1, ""}});
  // 255 digits fit; one more character, a space, makes the line too long, and the first 255
  // characters stay in the line.
  auto reads = readAll(line + " \n", &console);
  expectReads(reads, {{DATA_LINE_FAILED, line}});
  EXPECT_EQ(console, line + "\nLine Length is Too Long\n  input line 1\n");
}

TEST(ReadDataLine, ReadsWithoutSettingThePosition) {
  FaultyText text{"12\r\n34\r\n\r\n56\r"};
  LoadFixture load(openFaulty(text));
  std::vector<Read> reads;
  std::string line;
  int result = DATA_LINE_READ;
  while (result == DATA_LINE_READ) {
    result = readDataLine(load.input(), line);
    reads.push_back({result, line});
  }
  expectReads(reads, {{0, "12"}, {0, "34"}, {0, ""}, {0, "56"}, {1, ""}});
  // FaultyText counts seek calls, and none of the reads made one.
  EXPECT_EQ(text.seeks, 0);
}

TEST(ReadDataLine, ReadErrorFailsWithMessage) {
  // Also when the error comes right after a carriage return.
  for (std::size_t failAt : {4u, 3u}) {
    // The read fails at byte 4, just after the first CR LF, or at byte 3, the LF behind the CR. In
    // the second case the first call already fails, since reading past the CR hits the error.
    FaultyText text{"12\r\n34\n", 0, failAt};
    LoadFixture load(openFaulty(text));
    std::string line;
    if (failAt == 4) {
      EXPECT_EQ(readDataLine(load.input(), line), DATA_LINE_READ);
    }
    EXPECT_EQ(readDataLine(load.input(), line), DATA_LINE_FAILED) << failAt;
    EXPECT_EQ(load.consoleText(), "File read error.\n  input: the file could not be read to its end\n") << failAt;
  }
}

TEST(HexFields, LeadingDigitsWithinTheWidth) {
  struct Case {
    std::string text;
    std::size_t position;
    std::size_t width;
    bool read;
    std::uint32_t value;
  };
  // Reading stops at the first non-hex character or after width digits, and fails when no digit
  // stands at the position, including a position at the end of the text: ":0370" from position 3
  // has only "70" left, giving 70H.
  const Case cases[] = {
      {"3E", 0, 2, true, 0x3E},   {"3g", 0, 2, true, 0x3},      {"g3", 0, 2, false, 0},
      {"ab12", 0, 4, true, 0xAB12}, {":0370", 3, 4, true, 0x70}, {"12", 2, 2, false, 0},
      {"7", 0, 2, true, 7},       {"+3", 0, 2, false, 0},
  };
  for (const Case& c : cases) {
    std::uint32_t value = 0;
    EXPECT_EQ(readHexField(c.text, c.position, c.width, value), c.read) << c.text;
    if (c.read) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(HexFields, WholeNumberSaturates) {
  std::uint32_t value = 0;
  ASSERT_TRUE(readHexNumber("08,", 0, value));
  EXPECT_EQ(value, 8u);
  // Eleven digits overflow 32 bits, so the value stops at FFFFFFFFH.
  ASSERT_TRUE(readHexNumber("123456789AB", 0, value));
  EXPECT_EQ(value, 0xFFFFFFFFu);
  // A "&H" prefix is not read as hex.
  EXPECT_FALSE(readHexNumber("&H08", 0, value));
}
}  // namespace
