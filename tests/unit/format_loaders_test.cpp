// The image fields each text-format loader sets, which the output files of a
// conversion do not show (capacity, end beyond the data, execute address).
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "image/basic_data.h"
#include "image/intel_hex.h"
#include "image/pbf.h"
#include "image/pj_hex.h"
#include "load_fixture.h"

namespace {
// One loader run: the text fed to the loader, the addresses handed to the fixture, and the image
// fields expected afterwards.
struct LoadCase {
  const char* name;
  // Returns false when loading fails; the test then stops and shows the console text.
  bool (*load)(const LoadInput&, MemoryImage&);
  std::string content;
  std::vector<std::uint32_t> addresses;
  std::uint32_t start, end, exec, capacity, length;
};
// Lets gtest print only the case name in failure messages instead of dumping the whole struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Worked example, PbfEndFromHeader: the header 28672,28676,28673 is 0x7000,0x7004,0x7001, so end
// comes from the header while the data holds 3 bytes, and capacity is 0x7004-0x7000+1 = 5.
const LoadCase cases[] = {
    {"PbfEndFromHeader", loadPbf, "P,28672,28676,28673\n3E01C9,264\n", {}, 0x7000, 0x7004, 0x7001, 5, 3},
    {"BasicAddressLine", loadBasicData, "999 DATA &H7000,&H7002,&H7001\n1000 DATA 3E01C9,08\n", {},
     0x7000, 0x7002, 0x7001, 0x9000, 3},
    {"BasicAdrWins", loadBasicData, "999 DATA &H7000,&H7002,&H7001\n1000 DATA 3E01C9,08\n", {0x8000},
     0x8000, 0x8002, 0, 0x8000, 3},
    {"BasicAdrExecute", loadBasicData, "1000 DATA 3E01C9,08\n", {0x8000, 0x8002}, 0x8000, 0x8002, 0x8002,
     0x8000, 3},
    {"PjHex", loadPjHex, "7000 3E01C9:08\n", {0x7002}, 0x7000, 0x7002, 0x7002, 0x9000, 3},
    {"IntelHexGap", loadIntelHex, ":01701000AAD5\n:037000003E01C985\n:00000001FF\n", {0x7001, 0x9999},
     0x7000, 0x7010, 0x7001, 0x12, 0x11},
    {"IntelHexEmptyRecordWidensRange", loadIntelHex, ":037000003E01C985\n:00800000" "80\n", {},
     0x7000, 0x7FFF, 0, 0x1001, 0x1000},
};

class FormatLoader : public testing::TestWithParam<LoadCase> {};

TEST_P(FormatLoader, SetsTheImage) {
  const LoadCase& c = GetParam();
  LoadFixture load(c.content, c.addresses);
  // ASSERT, not EXPECT: the field checks below mean nothing for an image that failed to load.
  ASSERT_TRUE(c.load(load.input(), load.image)) << load.consoleText();
  // A successful load must also write nothing to the console.
  EXPECT_EQ(load.consoleText(), "");
  const MemoryImage& image = load.image;
  EXPECT_EQ(image.start, c.start);
  EXPECT_EQ(image.end, c.end);
  EXPECT_EQ(image.exec, c.exec);
  EXPECT_EQ(image.capacity, c.capacity);
  // The buffer is sized to the capacity, not to the loaded length: 5 bytes against 3 in the PBF
  // case.
  EXPECT_EQ(image.data.size(), c.capacity);
  EXPECT_EQ(image.length, c.length);
  // Guards the indexing below; every case loads 3E 01 C9 at the start.
  ASSERT_GE(image.data.size(), 3u);
  EXPECT_EQ(image.data[0], 0x3E);
  EXPECT_EQ(image.data[2], 0xC9);
}

// Names each test after its case, so every name must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, FormatLoader, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });
}  // namespace
