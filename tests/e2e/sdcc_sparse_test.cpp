// Real compiler output with gaps: sdcc's start-up code at 0000H and the
// program at 8000H (tests/fixtures/sdcc). The listing holds no line for a
// byte that was not loaded, the source assembles (pasmo) into the loaded
// bytes at their addresses, and /hex gives back exactly the records' bytes
// (both compared by srec_cmp, which compares addresses as well as bytes).
#include <fstream>
#include <set>
#include <sstream>

#include "e2e_support.h"

namespace {
const char* const FIXTURES[] = {"checksum", "dispatch", "sort"};

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TORVDIS_SOURCE_DIR) + "/tests/fixtures/sdcc/" + name + ".ihx", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The addresses the data records of an Intel HEX text fill.
std::set<unsigned> loadedAddresses(const std::string& ihx) {
  std::set<unsigned> out;
  std::istringstream in(ihx);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 11 || line[0] != ':' || line.substr(7, 2) != "00") continue;
    const unsigned count = std::stoul(line.substr(1, 2), nullptr, 16);
    const unsigned address = std::stoul(line.substr(3, 4), nullptr, 16);
    for (unsigned i = 0; i < count; ++i) out.insert(address + i);
  }
  return out;
}

// How many runs of unloaded addresses lie between the lowest and the highest.
int gapsIn(const std::set<unsigned>& loaded) {
  int gaps = 0;
  for (auto it = loaded.begin(); std::next(it) != loaded.end(); ++it) gaps += *std::next(it) != *it + 1;
  return gaps;
}

void expectSuccess(const RunResult& r, const std::string& what) { EXPECT_EQ(r.status, 0) << what << ":\n" << r.output; }

class SdccProgram : public testing::TestWithParam<const char*> {};

TEST_P(SdccProgram, ListingHasNoLineInAGap) {
  const std::string ihx = fixture(GetParam());
  ASSERT_FALSE(ihx.empty());
  const std::set<unsigned> loaded = loadedAddresses(ihx);
  ASSERT_GT(gapsIn(loaded), 0);
  ScratchDir dir;
  dir.write("p.ihx", ihx);
  expectSuccess(runTorvdis(dir.path(), {"p.ihx", "/c"}), "torvdis");
  std::istringstream listing(dir.read("p.lst"));
  std::string line;
  std::set<unsigned> listed;
  int gapLines = 0;
  while (std::getline(listing, line)) {
    if (line.find(" not loaded (") != std::string::npos && line.rfind("; ", 0) == 0) ++gapLines;
    // "XXXX: " and, on a line with bytes, up to four byte pairs.
    if (line.size() < 6 || line[4] != ':' || line[5] != ' ' || line.find_first_not_of("0123456789ABCDEF") != 4) {
      continue;
    }
    const unsigned address = std::stoul(line.substr(0, 4), nullptr, 16);
    EXPECT_TRUE(loaded.count(address)) << line;
    const std::size_t pairsEnd = line.find('\t', 6);
    const std::size_t pairs = pairsEnd == std::string::npos ? 0 : (pairsEnd - 6) / 2;
    for (unsigned i = 0; i < pairs; ++i) {
      EXPECT_TRUE(loaded.count(address + i)) << line;
      listed.insert(address + i);
    }
  }
  EXPECT_EQ(gapLines, gapsIn(loaded));
  EXPECT_EQ(listed, loaded);
}

TEST_P(SdccProgram, SourceAssemblesIntoTheLoadedBytes) {
  ScratchDir dir;
  dir.write("p.ihx", fixture(GetParam()));
  for (const char* extra : {"/c", "/x"}) {
    SCOPED_TRACE(extra);
    expectSuccess(runTorvdis(dir.path(), {"p.ihx", "/nc", extra}), "torvdis");
    expectSuccess(runShell(dir.path(), "pasmo --hex p.s out.ihx"), "pasmo");
    // pasmo fills the space between ORG blocks; what stands at the loaded
    // addresses must be the input, and nothing may be missing.
    expectSuccess(runShell(dir.path(), "srec_cat -disable-sequence-warnings out.ihx -intel -crop -within p.ihx "
                                       "-intel -o crop.ihx -intel"),
                  "srec_cat");
    expectSuccess(runShell(dir.path(), "srec_cmp -disable-sequence-warnings p.ihx -intel crop.ihx -intel"),
                  "srec_cmp");
  }
}

TEST_P(SdccProgram, IntelHexKeepsExactlyTheLoadedBytes) {
  ScratchDir dir;
  // Named .hex so that the output, p.ihx, is another file.
  dir.write("p.hex", fixture(GetParam()));
  expectSuccess(runTorvdis(dir.path(), {"p.hex", "/hex"}), "torvdis");
  expectSuccess(runShell(dir.path(), "srec_cmp -disable-sequence-warnings p.hex -intel p.ihx -intel"), "srec_cmp");
}

INSTANTIATE_TEST_SUITE_P(Sdcc, SdccProgram, testing::ValuesIn(FIXTURES),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
}  // namespace
