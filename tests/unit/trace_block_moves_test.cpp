// An address loaded for a block move is never taken for a routine, even
// where the bytes there decode into a plausible one: the destination is
// data, the source may be a routine that runs only where it is copied to.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "trace/flow_trace.h"
#include "trace_roles.h"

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
    if (c.routine && !trace.found.empty()) {
      EXPECT_EQ(trace.found[0].kind, ENTRY_ADDRESS_CONSTANT) << c.name;
    }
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

// A routine copied to RAM before it runs may still be reached where it
// stands, or be named by a table of routines: the copy only keeps its
// address from counting as a routine address, it shows nothing of its bytes.
//   8000 LD HL,8018 / LD DE,9000 / LD BC,5 / LDIR / LD HL,(9100) / JP (HL)
//   800F NOP / 8010 DW 8018, 801D, 8022 (a table of three routines) / 8016 DW 0
//   8018, 801D, 8022: LD A,n / OUT (1),A / RET each
TEST(TraceBlockMoves, TheSourceStaysCodeWhereATableNamesIt) {
  const std::vector<std::uint8_t> bytes = bytesOf(
      "21 18 80 11 00 90 01 05 00 ED B0 2A 00 91 E9 00 18 80 1D 80 22 80 00 00 "
      "3E 01 D3 01 C9 3E 02 D3 01 C9 3E 03 D3 01 C9");
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  std::vector<std::uint32_t> found;
  for (const FoundEntry& entry : trace.found) {
    EXPECT_EQ(entry.kind, ENTRY_DATA_WORD) << entry.address;
    found.push_back(entry.address);
  }
  EXPECT_EQ(found, (std::vector<std::uint32_t>{0x8018, 0x801D, 0x8022}));
  EXPECT_EQ(roleText(trace).substr(0x10), "........sisissisissisis");
}
