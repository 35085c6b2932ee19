// Every text format that torvdis writes loads back through its own reader
// into the same image: the same bytes at the same addresses, and the execute
// address where the format carries one.
#include "e2e_support.h"

namespace {
std::string pattern(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>((i * 13 + 5) & 0xFF));
  return bytes;
}

struct RoundTrip {
  std::string writeOption;  // the format under test
  std::string written;      // the file it writes
  std::string showOption;   // a second format that shows start, end and exec
  std::string shown;
  bool carriesExec;
};
// The log names a case by its format, not by a dump of the record's bytes.
void PrintTo(const RoundTrip& t, std::ostream* os) { *os << t.written; }

class FormatRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(FormatRoundTrip, LoadsBackIntoTheSameImage) {
  const RoundTrip& t = GetParam();
  // 300 bytes fill several lines of every format and leave the last one short.
  const std::string image = pattern(300);

  ScratchDir dir;
  dir.write("p.dat", image);
  RunResult written = runTorvdis(dir.path(), {"p.dat", "/adr", "7000H", "7001H", t.writeOption});
  ASSERT_EQ(written.status, 0) << written.output;

  RunResult bytes = runTorvdis(dir.path(), {t.written, "/b"});
  ASSERT_EQ(bytes.status, 0) << bytes.output;
  EXPECT_EQ(dir.read("p.bin"), image);

  RunResult shown = runTorvdis(dir.path(), {t.written, t.showOption});
  ASSERT_EQ(shown.status, 0) << shown.output;

  ScratchDir reference;
  reference.write("p.dat", image);
  std::vector<std::string> args{"p.dat", "/adr", "7000H"};
  if (t.carriesExec) args.push_back("7001H");
  args.push_back(t.showOption);
  ASSERT_EQ(runTorvdis(reference.path(), args).status, 0);
  EXPECT_EQ(dir.read(t.shown), reference.read(t.shown));
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatRoundTrip,
                         testing::Values(RoundTrip{"/p", "p.pbf", "/bas", "p.bas", true},
                                         RoundTrip{"/bas", "p.bas", "/p", "p.pbf", true},
                                         RoundTrip{"/pj", "p.hex", "/p", "p.pbf", false},
                                         RoundTrip{"/hex", "p.ihx", "/p", "p.pbf", false}),
                         [](const testing::TestParamInfo<RoundTrip>& info) {
                           return info.param.written.substr(2);
                         });

// A "," in the output name would end the PBF header's name field early.
TEST(PbfRoundTrip, CommaInNameLoadsBack) {
  ScratchDir dir;
  const std::string image = pattern(5);
  dir.write("a,b.dat", image);
  ASSERT_EQ(runTorvdis(dir.path(), {"a,b.dat", "/adr", "7000H", "/p"}).status, 0);
  RunResult back = runTorvdis(dir.path(), {"a,b.pbf", "/b"});
  ASSERT_EQ(back.status, 0) << back.output;
  EXPECT_EQ(dir.read("a,b.bin"), image);
}
}  // namespace
