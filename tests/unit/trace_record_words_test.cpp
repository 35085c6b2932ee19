// Records longer than eight bytes with a routine address at one place in
// each (a task table: nine or ten bytes a task, the handler at +2), in a
// program that jumps through addresses it holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "trace/flow_trace.h"

namespace {
constexpr std::uint32_t ORIGIN = 0x8000;

// 8000 LD HL,(9000H) / JP (HL); 8004, 8007, 800A, 800D: LD A,n / RET each,
// reached from nowhere; 8010: `records` records of ten bytes, the handler
// word at +2.
std::vector<std::uint8_t> taskTable(int records) {
  std::string hex = "2A 00 90 E9 3E 01 C9 3E 02 C9 3E 03 C9 3E 04 C9 ";
  const char* handlers[] = {"04 80", "07 80", "0A 80", "0D 80"};
  for (int r = 0; r < records; ++r) hex += std::string("00 00 ") + handlers[r] + " 00 00 00 00 00 00 ";
  return bytesOf(hex);
}

TEST(TraceRecordWords, HandlersAtOnePlaceOfLongRecords) {
  const std::vector<std::uint8_t> bytes = taskTable(4);
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  std::vector<std::uint32_t> found;
  for (const FoundEntry& entry : trace.found) {
    ASSERT_EQ(entry.kind, ENTRY_RECORD_WORD) << entry.address;
    found.push_back(entry.address);
    EXPECT_EQ(entry.from, 0x8012 + 10 * (found.size() - 1)) << entry.address;
  }
  EXPECT_EQ(found, (std::vector<std::uint32_t>{0x8004, 0x8007, 0x800A, 0x800D}));
  for (std::uint32_t routine : found) EXPECT_EQ(trace.roles[routine - ORIGIN], ROLE_START);
  // The records stay data.
  for (std::size_t at = 0x10; at < bytes.size(); ++at) EXPECT_EQ(trace.roles[at], ROLE_DATA) << at;
}

TEST(TraceRecordWords, ThreeLongRecordsAreNoTable) {
  const std::vector<std::uint8_t> bytes = taskTable(3);
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  // No record table; what the code model may read in the unreached
  // handlers is its own finding.
  for (const FoundEntry& entry : trace.found) EXPECT_NE(entry.kind, ENTRY_RECORD_WORD) << entry.address;
}
}  // namespace
