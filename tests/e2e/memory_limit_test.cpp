// A bit-pattern area as wide as a picture can be (1536 bytes in one band:
// no symbol value leaves 0-FFFFH, and larger areas stay lines of binary
// digits) is drawn within a modest memory limit.
#include "e2e_support.h"
#include "listing_frame.h"

namespace {
TEST(MemoryLimit, WidestBitmapExtractionFitsInModestMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under a virtual memory limit";
#else
  ScratchDir dir;
  dir.write("p.bin", std::string(1536, '\xFF'));
  dir.write("symbol.h", "X SAB 0,5FFH,600H\n");
  RunResult result =
      runShell(dir.path(), std::string("ulimit -v 1000000 && '") + TORVDIS_BINARY + "' p.bin /adr 0 /img /nc");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output, passConsole("p.bin", 2, {.beforeInput = "Read Symbol file.\n"}));
  // 8 rows of 1536 pixels at 1 bit each: 192 bytes a row.
  EXPECT_EQ(dir.read("X.bmp").size(), 62u + 8 * 192);
  EXPECT_NE(dir.read("p.s").find("X:\t\n\tINCBIN\t\"X.bin\"\n"), std::string::npos) << dir.read("p.s");
#endif
}
}  // namespace
