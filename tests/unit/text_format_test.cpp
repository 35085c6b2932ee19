/*
 * Checks that format gives exactly what the C library's snprintf gives for the same format and
 * arguments, over the widths, flags, signs and conversions the disassembler's output uses, plus
 * conversions outside that set. It also checks that cutText shortens only texts longer than its
 * limit.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "common/text_format.h"

namespace {
// format must give exactly what the C library's printf gives.
template <typename... Args>
void expectLikePrintf(const char* fmt, Args... args) {
  char expected[512];
  std::snprintf(expected, sizeof expected, fmt, args...);
  EXPECT_EQ(format(fmt, args...), std::string(expected)) << fmt;
}

TEST(Format, MatchesPrintf) {
  expectLikePrintf("%02X", 0x0A);
  expectLikePrintf("%02X", 0x1FF);
  expectLikePrintf("%04X: ", 0x8000u);
  expectLikePrintf("%03XH", 0xFFu);
  expectLikePrintf("%05XH", 0xA000u);
  expectLikePrintf("%04Xh", 0x4A10u);
  expectLikePrintf("%02x%02x", 0xAB, 3);
  expectLikePrintf("LD\t(IX+%d),", 255);
  expectLikePrintf("%s+%d*%d+%d", "TBL", 8, 2, 3);
  expectLikePrintf("%s-%d", "MID", -16);
  expectLikePrintf("%d %d %d", 0, INT_MIN, INT_MAX);
  expectLikePrintf("%u %u", 0u, UINT_MAX);
  expectLikePrintf("%-10s|", "START:");
  expectLikePrintf("%-10s|", "VERYLONGLABEL:");
  expectLikePrintf("%-8s|", "LD\tA,");
  expectLikePrintf(" %-16s:   %05Xh       ", "LBL0000", 0u);
  expectLikePrintf("%5d|%-5d|%05d", -42, -42, -42);
  expectLikePrintf("%llu %lu %ld", 123456789012ULL, 42UL, -7L);
  expectLikePrintf("%c%c%%", 'A', 'b');
  expectLikePrintf("no conversion at all");
  expectLikePrintf("%s", "");
  expectLikePrintf("Pixel Size = 192 x %s\nBmp%sFile Created.\n", "32", "(mono) ");
}

TEST(Format, FallsBackForOtherConversions) {
  // Precision, a float conversion and the + flag must still come out as printf writes them.
  expectLikePrintf("%.3s|%5.2f|%+d", "abcdef", 3.14159, 5);
  std::string longText(1000, 'x');
  // A 1000-character result would not fit the 512-byte reference buffer, so the expected text is
  // the input itself.
  EXPECT_EQ(format("%.1000s", longText.c_str()), longText);
}

// cutText keeps the first n characters: "abcdef" cut to 4 gives "abcd", while "ab" stays whole.
TEST(CutText, CutsOnlyLongerTexts) {
  EXPECT_EQ(cutText("abcdef", 4), "abcd");
  EXPECT_EQ(cutText("ab", 4), "ab");
}
}  // namespace
