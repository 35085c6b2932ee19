// The source and the destination of a block move are data: an address
// loaded for LDIR is never taken for a routine, even where the bytes there
// decode into a plausible one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "trace/flow_trace.h"

namespace {
constexpr std::uint32_t ORIGIN = 0x8000;

// 8000 LD HL,8010 / LD DE,9000 / LD BC,3 / <two bytes> / LD HL,(9100) /
// JP (HL) / 800F NOP / 8010 LD A,1 / RET (three bytes to copy).
std::vector<std::uint8_t> program(const char* between) {
  return bytesOf(std::string("21 10 80 11 00 90 01 03 00 ") + between + " 2A 00 91 E9 00 3E 01 C9");
}

TEST(TraceBlockMoves, AnAddressLoadedForABlockMoveIsNoRoutine) {
  const struct {
    const char* name;
    const char* between;
    bool routine;
  } cases[] = {
      {"LDIR", "ED B0", false},
      {"LDDR", "ED B8", false},
      {"OTIR reads through HL", "ED B3", false},
      {"no block instruction", "00 00", true},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = program(c.between);
    const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
    EXPECT_EQ(trace.roles[0x10] == ROLE_START, c.routine) << c.name;
    EXPECT_EQ(trace.found.size(), c.routine ? 1u : 0u) << c.name;
    if (c.routine && !trace.found.empty()) EXPECT_EQ(trace.found[0].kind, ENTRY_ADDRESS_CONSTANT) << c.name;
  }
}

// LD DE,nn as the destination of LDIR is data as well.
//   8000 LD DE,8010 / LD HL,9000 / LD BC,3 / LDIR / LD HL,(9100) / JP (HL)
TEST(TraceBlockMoves, TheDestinationIsDataToo) {
  const std::vector<std::uint8_t> bytes = bytesOf("11 10 80 21 00 90 01 03 00 ED B0 2A 00 91 E9 00 3E 01 C9");
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  EXPECT_EQ(trace.roles[0x10], ROLE_DATA);
  EXPECT_TRUE(trace.found.empty());
}
}  // namespace
