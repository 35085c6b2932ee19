// The Intel HEX reader and writer checked against peer tools: srec_cat
// (srecord) and z80-unknown-coff-objcopy (binutils-z80).
#include <algorithm>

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

// The execute address a run found, from the address summary of its listing.
std::string executeLine(const ScratchDir& dir, const std::string& listing) {
  const std::string text = dir.read(listing);
  const std::size_t at = text.find(" EXECUTE ADDRESS = ");
  return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

// Both tools with their default options: srec_cat begins with an extended
// linear address record of base 0, objcopy ends with a start address record.
TEST(IntelHexPeer, PeerOutputLoadsWithItsStartAddress) {
  struct Peer {
    const char* name;
    const char* command;
    const char* record;  // the record beside data and end that the tool writes
    const char* exec;
  };
  const Peer peers[] = {
      {"srec_cat", "srec_cat in.bin -binary -offset 0x8000 -o x.ihx -intel", ":020000040000FA", "0000h"},
      {"srec_cat with start", "srec_cat in.bin -binary -offset 0x8000 -o x.ihx -intel -execution-start-address=0x8010",
       ":040000050000801067", "8010h"},
      {"objcopy", "z80-unknown-coff-objcopy -I binary -O ihex --change-addresses 0x8000 in.bin x.ihx",
       ":040000030000800079", "8000h"},
  };
  const std::string image = pattern(300);
  const std::string expected = pjDumpOf(image, "8000H");
  for (const Peer& peer : peers) {
    SCOPED_TRACE(peer.name);
    ScratchDir dir;
    dir.write("in.bin", image);
    expectRun(runShell(dir.path(), peer.command), peer.name);
    ASSERT_NE(dir.read("x.ihx").find(peer.record), std::string::npos) << dir.read("x.ihx");
    expectRun(runTorvdis(dir.path(), {"x.ihx", "/pj"}), "torvdis /pj");
    EXPECT_EQ(dir.read("x.hex"), expected);
    expectRun(runTorvdis(dir.path(), {"x.ihx"}), "torvdis");
    EXPECT_EQ(executeLine(dir, "x.lst"), std::string(" EXECUTE ADDRESS = ") + peer.exec);
  }
}

TEST(IntelHexPeer, ObjcopyOutputLoads) {
  ScratchDir dir;
  const std::string image = pattern(300);
  dir.write("in.bin", image);
  expectRun(runShell(dir.path(), "z80-unknown-coff-objcopy -I binary -O ihex in.bin y.ihx"), "objcopy");
  expectRun(runTorvdis(dir.path(), {"y.ihx", "/pj"}), "torvdis /pj");
  EXPECT_EQ(dir.read("y.hex"), pjDumpOf(image, "0"));
}

// Past 64 KB objcopy writes an extended segment address record with a base
// beyond the 64 KB space, which fails the load.
TEST(IntelHexPeer, ObjcopyBaseBeyond64KFails) {
  ScratchDir dir;
  dir.write("big.raw", pattern(0x10000 + 16));
  expectRun(runShell(dir.path(), "z80-unknown-coff-objcopy -I binary -O ihex big.raw big.ihx"), "objcopy");
  const std::string record = ":020000021000EC";
  ASSERT_NE(dir.read("big.ihx").find(record + "\r\n"), std::string::npos) << "objcopy wrote no type 02 record";
  RunResult r = runTorvdis(dir.path(), {"big.ihx", "/b"});
  // The detail line names the line of the base record.
  const std::string records = dir.read("big.ihx");
  const auto at = records.begin() + static_cast<std::ptrdiff_t>(records.find(record));
  const std::size_t line = std::count(records.begin(), at, '\n') + 1;
  EXPECT_EQ(r.output, BANNER + "Input : big.ihx \n" + record + "\nBuffer over flow.\n  big.ihx line " +
                          std::to_string(line) + "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(dir.exists("big.bin"));
}
}  // namespace
