#include "trace/overlap_skips.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tracer {
namespace {
// LD BC,nn, LD DE,nn and LD HL,nn: three bytes, two of them a skipped
// instruction.
constexpr std::uint8_t SKIP_OPCODES[] = {0x01, 0x11, 0x21};
constexpr std::size_t SKIP_LENGTH = 3;
}  // namespace

bool landsInSkip(const Evidence& evidence, std::size_t at) {
  if (at == 0 || at + SKIP_LENGTH - 1 > evidence.size()) return false;
  const std::size_t skip = at - 1;
  const std::uint8_t op = evidence.bytes()[skip];
  if (evidence.role(skip) != ROLE_START ||
      std::find(std::begin(SKIP_OPCODES), std::end(SKIP_OPCODES), op) == std::end(SKIP_OPCODES)) {
    return false;
  }
  const std::size_t behind = skip + SKIP_LENGTH;
  if (behind >= evidence.size() || evidence.role(behind) != ROLE_START) return false;
  // The skipped instruction runs on into the code behind the skip.
  const Step& inner = evidence.decodeAt(at);
  return inner.placeable() && inner.length == SKIP_LENGTH - 1 && inner.fallsThrough() && !inner.hasTarget() &&
         inner.kind == FLOW_PLAIN;
}
}  // namespace tracer
