/*
 * Drives readLine and readPackedLine over temporary files and compares each call's result and
 * text. readAll keeps calling until the reader reports LINE_END_OF_FILE, and the expectations
 * write results as numbers, 0 for a line read and 1 for that end. The tests cover carriage
 * returns, the 1AH end mark, the 256-character limit, the packed reader's splits at semicolon,
 * apostrophe and carriage return, and a read error partway through a line.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/line_reader.h"
#include "file_faults.h"
#include "line_reads.h"

namespace {
std::vector<Read> readAll(const std::string& content, int (*reader)(std::FILE*, std::string&)) {
  std::FILE* f = fileWith(content);
  std::vector<Read> reads;
  // The guard ends the loop after 100 calls should a reader never report the end.
  for (int guard = 0; guard < 100; ++guard) {
    std::string line;
    int result = reader(f, line);
    reads.push_back({result, line});
    if (result == LINE_END_OF_FILE) break;
  }
  std::fclose(f);
  return reads;
}

TEST(ReadLine, KeepsBlanksAndSemicolons) {
  expectReads(readAll("12 34;cmt\nnext", readLine), {{0, "12 34;cmt"}, {1, "next"}});
}

TEST(ReadLine, DropsCarriageReturnAndStopsAt1A) {
  // The literal is split so \x1A is not read together with ef as one longer hex escape; the text
  // after 1AH is never read.
  expectReads(readAll("ab\r\ncd\x1A" "ef\n", readLine), {{0, "ab"}, {1, "cd"}});
}

TEST(ReadLine, LineLimit) {
  // 255 characters fit, and the end of file comes as a separate call with empty text.
  expectReads(readAll(std::string(255, 'x') + "\n", readLine), {{0, std::string(255, 'x')}, {1, ""}});
  // The carriage return counts toward the limit.
  auto reads = readAll(std::string(255, 'x') + "\r\n", readLine);
  EXPECT_EQ(reads[0].result, LINE_TOO_LONG);
  EXPECT_EQ(reads[0].text, std::string(255, 'x'));
  // Without any newline, 300 characters still stop at 256.
  reads = readAll(std::string(300, 'y'), readLine);
  EXPECT_EQ(reads[0].result, LINE_TOO_LONG);
  EXPECT_EQ(reads[0].text.size(), 256u);
}

TEST(ReadPackedLine, SplitsAtCommentsAndCarriageReturn) {
  expectReads(readAll("12 34;cmt\nnext\n", readPackedLine), {{0, "1234"}, {0, "cmt"}, {0, "next"}, {1, ""}});
  // The tab is dropped, the carriage return ends ab so the newline then ends an empty line, and
  // the apostrophe ends c.
  expectReads(readAll("a\tb\r\nc'd", readPackedLine), {{0, "ab"}, {0, ""}, {0, "c"}, {1, "d"}});
}

TEST(ReadPackedLine, BlanksCountTowardLimit) {
  auto reads = readAll(std::string(256, ' ') + "x\n", readPackedLine);
  EXPECT_EQ(reads[0].result, LINE_TOO_LONG);
  EXPECT_EQ(reads[0].text, "");
}
TEST(LineReaders, ReadErrorIsNoEndOfFile) {
  // The error comes in the middle of the second line; what was read stays.
  for (auto reader : {readLine, static_cast<int (*)(std::FILE*, std::string&)>(readPackedLine)}) {
    FaultyText text{"12\n34\n56\n", 0, 4};
    std::FILE* f = openFaulty(text);
    ASSERT_NE(f, nullptr);
    std::string line;
    EXPECT_EQ(reader(f, line), LINE_READ);
    EXPECT_EQ(line, "12");
    line.clear();
    EXPECT_EQ(reader(f, line), LINE_READ_ERROR);
    EXPECT_EQ(line, "3");
    std::fclose(f);
  }
}

TEST(ReadPackedLine, TellsTheCharacterThatEndedTheLine) {
  std::FILE* f = fileWith("a\rb;c'd\n");
  const int expected[] = {'\r', ';', '\'', '\n'};
  for (int e : expected) {
    std::string line;
    int ending = 0;
    EXPECT_EQ(readPackedLine(f, line, ending), LINE_READ);
    EXPECT_EQ(ending, e);
  }
  std::fclose(f);
}
}  // namespace
