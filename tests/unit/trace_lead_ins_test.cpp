// Second entries: a few unreached instructions that fall straight into a
// routine the program calls, as a compiler's library widens the operands of
// `__divschar` in front of `__divsint`.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "trace/flow_trace.h"

namespace {
constexpr std::uint32_t ORIGIN = 0x8000;

// 8000 CALL routine (or JP routine) / 8003 RET / 8004 the bytes in front /
// routine: LD A,E / OR D / RET.
std::vector<std::uint8_t> program(const std::string& front, bool called) {
  std::vector<std::uint8_t> bytes = bytesOf("CD 00 00 C9 " + front + " 7B B2 C9");
  const std::uint32_t routine = ORIGIN + static_cast<std::uint32_t>(bytes.size()) - 3;
  bytes[0] = called ? 0xCD : 0xC3;
  bytes[1] = static_cast<std::uint8_t>(routine & 0xFF);
  bytes[2] = static_cast<std::uint8_t>(routine >> 8);
  return bytes;
}

TEST(TraceLeadIns, ShortRunsFallingIntoACalledRoutine) {
  const struct {
    const char* name;
    const char* front;
    bool called;
    int leadIn;  // offset of the lead-in kept, or -1
  } cases[] = {
      {"widening entry", "5D 6F 26 00 54", true, 4},
      {"longer widening entry", "5D 6F 7D 07 9F 67 7B 07 9F 57", true, 4},
      {"behind a message", "48 49 21 00 5D 6F 26 00 54", true, 8},
      {"a routine only jumped to", "5D 6F 26 00 54", false, -1},
      {"text without its zero", "48 45 4C 4C 4F", true, -1},
      {"fill", "00 00 00", true, -1},
      {"a table of small values", "A1 09 0B 0B 0B 0B 07 07 07 07 07 07", true, -1},
      {"a return inside", "5D C9 54", true, -1},
      {"an undocumented form", "DD 44 5D 54", true, -1},
      {"decodes over the routine's start", "5D 6F 3E", true, -1},
      {"one instruction", "54", true, -1},
      {"longer than a lead-in", "5D 6F 5D 6F 5D 6F 5D 6F 5D 6F 5D 6F 5D 6F 5D 6F 54", true, -1},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = program(c.front, c.called);
    const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
    const std::size_t routine = bytes.size() - 3;
    std::vector<FoundEntry> leadIns;
    for (const FoundEntry& entry : trace.found) {
      if (entry.kind == ENTRY_LEAD_IN) leadIns.push_back(entry);
    }
    if (c.leadIn < 0) {
      EXPECT_TRUE(leadIns.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(leadIns.size(), 1u) << c.name;
    EXPECT_EQ(leadIns[0].address, ORIGIN + static_cast<std::uint32_t>(c.leadIn)) << c.name;
    EXPECT_EQ(leadIns[0].from, ORIGIN + routine) << c.name;
    for (std::size_t at = 4; at < static_cast<std::size_t>(c.leadIn); ++at) EXPECT_EQ(trace.roles[at], ROLE_DATA) << c.name;
    for (std::size_t at = static_cast<std::size_t>(c.leadIn); at < routine; ++at) {
      EXPECT_NE(trace.roles[at], ROLE_DATA) << c.name << " " << at;
    }
  }
}

// The lead-in is instructions in a row that end on the routine's first byte.
TEST(TraceLeadIns, TheInstructionsEndOnTheRoutine) {
  const std::vector<std::uint8_t> bytes = program("5D 6F 26 00 54", true);
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  const std::vector<ByteRole> expected = {ROLE_START, ROLE_START, ROLE_START, ROLE_INSIDE, ROLE_START, ROLE_START};
  EXPECT_EQ(std::vector<ByteRole>(trace.roles.begin() + 4, trace.roles.begin() + 10), expected);
}
}  // namespace
