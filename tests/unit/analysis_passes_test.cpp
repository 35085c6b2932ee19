// What the analysis passes decide before the final pass: how many passes
// run, where the final pass starts (behind a leading data block with /s)
// and which automatic labels they make.
#include "front/analysis_passes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "front/run.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "hex_bytes.h"

namespace {

// 8001: JP 8030H; 802F: JP 1800H (over the one-byte area at 8030H);
// 8031: JR 8001H. Seeking the start from 8031H, the jump into the area
// raises it to 8030H and the JR lowers it to 8001H, pass after pass.
std::string cycleImage() {
  std::vector<std::string> bytes(0x36, "00");
  bytes[0x01] = "C3";
  bytes[0x02] = "30";
  bytes[0x03] = "80";
  bytes[0x2F] = "C3";
  bytes[0x31] = "18";
  bytes[0x32] = "CE";
  std::string text;
  for (const std::string& b : bytes) text += b + " ";
  return text;
}

struct PassCase {
  const char* what;
  std::string bytes;  // loaded at 8000H
  std::uint32_t exec;
  bool leadingData;  // /s
  bool traceFlow;    // /t
  std::vector<std::uint32_t> oneByteAreas;
  int passes;
  std::uint32_t finalStart;
  std::vector<std::string> labels;  // the automatic labels, in the order made
};

const std::vector<PassCase> PASS_CASES = {
    {"without /s one pass from the load address", "3E 41 00 C3 00 80", 0x8000, false, false, {}, 1, 0x8000,
     {"LBL8000"}},
    {"without /s the execute address changes nothing", "3E 41 00 C3 00 80", 0x8003, false, false, {}, 1, 0x8000,
     {"LBL8000"}},
    {"/s: the block before the execute address is data", "01 02 03 3E 01 C9", 0x8003, true, false, {}, 2, 0x8003,
     {}},
    {"/s: a jump below the execute address starts the code there", "FF AF C9 18 FC", 0x8003, true, false, {}, 3,
     0x8001, {"LBL8001"}},
    {"/s with the execute address at the load address: no block", "01 02 03 3E 01 C9", 0x8000, true, false, {}, 1,
     0x8000, {}},
    {"/s without an execute address: no block", "01 02 03 3E 01 C9", 0, true, false, {}, 1, 0x8000, {}},
    {"/s with /t: the trace told code from data already", "01 02 03 3E 01 C9", 0x8003, true, true, {}, 1, 0x8000,
     {}},
    {"/s: starts that take turns end each phase", cycleImage(), 0x8031, true, false, {0x8030}, 5, 0x8001,
     {"LBL8030", "LBL8001"}},
};

TEST(AnalysisPasses, DecideThePassesTheStartAndTheLabels) {
  for (const PassCase& c : PASS_CASES) {
    SCOPED_TRACE(c.what);
    std::ostringstream console;
    ::Run run;
    run.console = Console(console);
    const std::vector<std::uint8_t> bytes = bytesOf(c.bytes);
    run.image.allocate(static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), run.image.data.begin());
    run.image.start = 0x8000;
    run.image.length = static_cast<std::uint32_t>(bytes.size());
    run.image.end = run.image.start + run.image.length - 1;
    run.image.exec = c.exec;
    run.options.leadingData = c.leadingData;
    run.options.traceFlow = c.traceFlow;
    for (std::uint32_t start : c.oneByteAreas) ASSERT_EQ(addDataArea(run.dataAreas, AREA_BYTES, start, 1, 0), 0);

    EXPECT_EQ(runAnalysisPasses(run), c.passes);
    EXPECT_EQ(run.pass.currentAddress, c.finalStart);
    std::string said;
    for (int n = 1; n <= c.passes; ++n) said += " PASS " + std::to_string(n) + " END \n";
    EXPECT_EQ(console.str(), said);
    std::vector<std::string> names;
    for (const Label& label : run.labels.entries) names.push_back(label.name);
    EXPECT_EQ(names, c.labels);
    EXPECT_EQ(run.labels.labelCount, c.labels.size());
  }
}

}  // namespace
