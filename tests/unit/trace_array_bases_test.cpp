// A const array passed by pointer: where one piece of code pushes the
// array's address as an argument and another indexes or reads through the
// same address, the address is an array's base and never a routine, however
// plausibly its bytes decode and whichever of the two the trace meets first.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "trace/flow_trace.h"

namespace {
constexpr std::uint32_t ORIGIN = 0x8000;

// 8000 LD HL,8011 / PUSH HL / CALL 800B / LD HL,(9000H) / JP (HL)
// 800B LD HL,8011 / <use> / RET
// 8011 the array: LD A,5 / RET as code.
std::vector<std::uint8_t> program(const char* use) {
  return bytesOf(std::string("21 11 80 E5 CD 0B 80 2A 00 90 E9 21 11 80 ") + use + " C9 3E 05 C9");
}

TEST(TraceArrayBases, AnAddressSomeCodeIndexesIsNoRoutineWherePushed) {
  const struct {
    const char* name;
    const char* use;  // two bytes
    bool routine;
  } cases[] = {
      {"added to an index", "19 7E", false}, // ADD HL,DE / LD A,(HL)
      {"read through", "7E 23", false},               // LD A,(HL) / INC HL
      {"only passed on", "E5 E1", true},              // PUSH HL / POP HL
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = program(c.use);
    const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
    bool constant = false;
    for (const FoundEntry& entry : trace.found) constant = constant || entry.kind == ENTRY_ADDRESS_CONSTANT;
    EXPECT_EQ(constant, c.routine) << c.name;
    if (!c.routine) {
      for (std::size_t at = 0x11; at < bytes.size(); ++at) EXPECT_EQ(trace.roles[at], ROLE_DATA) << c.name << at;
    }
  }
}

// The same with the indexing met first: the routine that indexes is called
// before the argument is pushed.
//   8000 CALL 800B / LD HL,8011 / PUSH HL / LD HL,(9000H) / JP (HL)
TEST(TraceArrayBases, TheIndexingMayComeFirst) {
  const std::vector<std::uint8_t> bytes = bytesOf("CD 0B 80 21 11 80 E5 2A 00 90 E9 21 11 80 19 7E C9 3E 05 C9");
  const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
  for (const FoundEntry& entry : trace.found) EXPECT_NE(entry.kind, ENTRY_ADDRESS_CONSTANT) << entry.address;
  for (std::size_t at = 0x11; at < bytes.size(); ++at) EXPECT_EQ(trace.roles[at], ROLE_DATA) << at;
}
}  // namespace
