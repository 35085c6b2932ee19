// A candidate that jumps into the operand of LD BC,nn (or DE, HL) used as a
// skip over a two-byte instruction: a chain of error entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "trace_roles.h"
#include "trace/flow_trace.h"

namespace {
constexpr std::uint32_t ORIGIN = 0x8000;

struct SkipCase {
  const char* name;
  const char* bytes;
  std::size_t vectors;  // jump vectors found
  const char* roles;
};

// 8000 RET / 8001 JP 800A / 8004 JP 800D / 8007 JP 8010, then the chain
// 800A LD E,1 / 800C LD BC,021EH (800D: LD E,2) / 800F LD BC,031EH
// (8010: LD E,3) / 8012 RET. Before, the row stopped at the jump into
// 800D, the middle of LD BC,nn.
const SkipCase SKIP_CASES[] = {
    {"error entries behind 01H", "C9 C3 0A 80 C3 0D 80 C3 10 80 1E 01 01 1E 02 01 1E 03 C9", 3,
     "ssiisiisiisisiisiis"},
    // The same with LD HL,nn and LD DE,nn as the skips.
    {"LD HL and LD DE as skips", "C9 C3 0A 80 C3 0D 80 C3 10 80 1E 01 21 1E 02 11 1E 03 C9", 3,
     "ssiisiisiisisiisiis"},
    // 800F LD BC,nn whose operand bytes 8010 CD 34 are no two-byte
    // instruction (CALL wants three): a jump to 8010 lands in the middle of
    // an instruction, and the row stops there.
    {"operand that is no instruction", "C9 C3 0A 80 C3 0D 80 C3 10 80 1E 01 01 1E 02 01 CD 34 C9", 2,
     "ssiisii...sisiisiis"},
    // 800C LD (nn),HL is no skip: the jump to 800D stays refused.
    {"no skip opcode", "C9 C3 0A 80 C3 0D 80 C3 10 80 1E 01 22 1E 02 01 1E 03 C9", 1,
     "ssii......sisiisiis"},
};

TEST(TraceOverlapSkips, JumpsIntoASkipJoinKnownCode) {
  for (const SkipCase& c : SKIP_CASES) {
    const std::vector<std::uint8_t> bytes = bytesOf(c.bytes);
    const FlowTrace trace = traceFlow(bytes, ORIGIN, {ORIGIN}, std::vector<bool>(bytes.size()));
    std::size_t vectors = 0;
    for (const FoundEntry& entry : trace.found) vectors += entry.kind == ENTRY_JUMP_VECTOR ? 1 : 0;
    EXPECT_EQ(vectors, c.vectors) << c.name;
    EXPECT_EQ(roleText(trace), c.roles) << c.name;
  }
}
}  // namespace
