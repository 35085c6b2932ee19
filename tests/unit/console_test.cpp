/*
 * Checks the text each Console helper writes to a string stream: printf-style formatting, literal
 * text, two-space indented details, and file details with or without an errno.
 */
#include "common/console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

namespace {
TEST(Console, EachHelperPrintsItsForm) {
  std::ostringstream out;
  Console console(out);
  say(console, "Input : %s \n", "a.bin");
  say(console, "%s", "");  // nothing to print
  sayText(console, "100% as it stands\n");
  sayDetail(console, "a.bin: the input file");
  sayFileDetail(console, "out.lst", ENOSPC);
  // An errno of zero gives the fixed words "write failed" instead of a system message.
  sayFileDetail(console, "out.lst", 0);
  EXPECT_EQ(out.str(),
            "Input : a.bin \n"
            "100% as it stands\n"
            "  a.bin: the input file\n"
            "  out.lst: No space left on device\n"
            "  out.lst: write failed\n");
}
}  // namespace
