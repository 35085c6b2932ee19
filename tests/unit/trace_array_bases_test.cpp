// A const array passed by pointer: where one piece of code indexes or reads
// through an address and another only pushes the same address as an
// argument, the address is an array's base and never a routine, however
// plausibly its bytes decode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "trace/flow_trace.h"

namespace {
constexpr std::uint32_t ORIGIN = 0x8000;

// 8000 LD HL,800D / <use> / LD HL,800D / PUSH HL / LD HL,(9000H) / JP (HL)
// 800D the array: LD A,5 / RET as code.
std::vector<std::uint8_t> program(const char* use) {
  return bytesOf(std::string("21 0D 80 ") + use + " 21 0D 80 E5 2A 00 90 E9 3E 05 C9");
}
constexpr std::size_t ARRAY = 0x0D;

TEST(TraceArrayBases, AnAddressCodeIndexesIsNoRoutineWherePushed) {
  const struct {
    const char* name;
    const char* use;  // two bytes
    bool routine;
  } cases[] = {
      {"added to an index", "19 7E", false},  // ADD HL,DE / LD A,(HL)
      {"read through", "7E 23", false},       // LD A,(HL) / INC HL
      {"only passed on", "E5 E1", true},      // PUSH HL / POP HL
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = program(c.use);
    const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
    bool constant = false;
    for (const FoundEntry& entry : trace.found) constant = constant || entry.kind == ENTRY_ADDRESS_CONSTANT;
    EXPECT_EQ(constant, c.routine) << c.name;
    // Nor does the code model read the array as code.
    for (std::size_t at = ARRAY; at < bytes.size(); ++at) {
      EXPECT_EQ(trace.roles[at] != ROLE_DATA, c.routine) << c.name << " " << at;
    }
  }
}
}  // namespace
