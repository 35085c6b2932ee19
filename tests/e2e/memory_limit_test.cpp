// A bit-pattern area whose element size asks for a picture larger than
// memory allows stays lines of binary digits; the run does not die.
#include "e2e_support.h"
#include "listing_frame.h"

namespace {
TEST(MemoryLimit, HugeBitmapExtractionFallsBackToBinaryLines) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under a virtual memory limit";
#else
  ScratchDir dir;
  dir.write("p.bin", std::string(8, '\xFF'));
  // Element size 7FFFFFFFH: one band 2^31 pixels wide, 2 GB of pixel rows.
  dir.write("symbol.h", "X SAB 0,7FFFH*1000H*10H+0FFFFH,7FFFH*1000H*10H+0FFFFH\n");
  RunResult result =
      runShell(dir.path(), std::string("ulimit -v 1000000 && '") + TORVDIS_BINARY + "' p.bin /adr 0 /img /nc");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output, passConsole("p.bin", 2, {.beforeInput = "Read Symbol file.\n"}));
  EXPECT_FALSE(dir.exists("X.bmp"));
  std::string source = dir.read("p.s");
  std::string lines;
  for (int i = 0; i < 8; ++i) lines += "\tDB\t11111111B\n";
  EXPECT_NE(source.find("X:\t\n" + lines), std::string::npos) << source;
#endif
}
}  // namespace
