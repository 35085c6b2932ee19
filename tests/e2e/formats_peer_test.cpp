// The Intel HEX reader and writer checked against peer tools: srec_cat
// (srecord) and z80-unknown-coff-objcopy (binutils-z80).
#include "e2e_support.h"

namespace {
// Every byte value, more than once, so that records and lines are full and
// partly filled.
std::string pattern(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>((i * 7 + 3) & 0xFF));
  return bytes;
}

void expectRun(const RunResult& result, const std::string& what) {
  ASSERT_EQ(result.status, 0) << what << ":\n" << result.output;
}

// What torvdis writes as PJ HEX for the image at the address: a listing of
// addresses and bytes to compare loaded images by.
std::string pjDumpOf(const std::string& image, const std::string& address) {
  ScratchDir dir;
  dir.write("ref.dat", image);
  RunResult r = runTorvdis(dir.path(), {"ref.dat", "/adr", address, "/pj"});
  EXPECT_EQ(r.status, 0) << r.output;
  return dir.read("ref.hex");
}

TEST(IntelHexPeer, SrecCatReadsWhatWeWrite) {
  ScratchDir dir;
  const std::string image = pattern(300);
  dir.write("p.dat", image);
  expectRun(runTorvdis(dir.path(), {"p.dat", "/adr", "7000H", "/hex"}), "torvdis /hex");
  expectRun(runShell(dir.path(), "srec_cat p.ihx -Intel -o out.bin -Binary"), "srec_cat");
  // srec_cat's binary output starts at address 0, so the bytes must stand at 7000H.
  std::string out = dir.read("out.bin");
  ASSERT_EQ(out.size(), 0x7000u + image.size());
  EXPECT_EQ(out.substr(0, 0x7000), std::string(0x7000, '\0'));
  EXPECT_EQ(out.substr(0x7000), image);
}

TEST(IntelHexPeer, SrecCatOutputLoads) {
  ScratchDir dir;
  const std::string image = pattern(300);
  dir.write("in.bin", image);
  expectRun(runShell(dir.path(), "srec_cat in.bin -Binary -offset 0x8000 -o x.ihx -Intel -address-length=2"),
            "srec_cat");
  expectRun(runTorvdis(dir.path(), {"x.ihx", "/pj"}), "torvdis /pj");
  EXPECT_EQ(dir.read("x.hex"), pjDumpOf(image, "8000H"));
}

TEST(IntelHexPeer, ObjcopyOutputLoads) {
  ScratchDir dir;
  const std::string image = pattern(300);
  dir.write("in.bin", image);
  expectRun(runShell(dir.path(), "z80-unknown-coff-objcopy -I binary -O ihex in.bin y.ihx"), "objcopy");
  expectRun(runTorvdis(dir.path(), {"y.ihx", "/pj"}), "torvdis /pj");
  EXPECT_EQ(dir.read("y.hex"), pjDumpOf(image, "0"));
}

// Past 64 KB objcopy writes an extended segment address record, which the
// 16-bit reader refuses.
TEST(IntelHexPeer, ObjcopyExtendedAddressRecordFails) {
  ScratchDir dir;
  dir.write("big.raw", pattern(0x10000 + 16));
  expectRun(runShell(dir.path(), "z80-unknown-coff-objcopy -I binary -O ihex big.raw big.ihx"), "objcopy");
  const std::string record = ":020000021000EC";
  ASSERT_NE(dir.read("big.ihx").find(record + "\r\n"), std::string::npos) << "objcopy wrote no type 02 record";
  RunResult r = runTorvdis(dir.path(), {"big.ihx", "/b"});
  EXPECT_EQ(r.output, BANNER + "Input : big.ihx \n" + record + "\nIlligal Type = 02\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(dir.exists("big.bin"));
}
}  // namespace
