#pragma once
// Instructions that overlap on purpose: hand-written code skips a short
// instruction by putting the first byte of LD BC,nn (or DE, HL) in front of
// it, so that falling into it loads a pair and jumping to it runs the
// short instruction (a chain of error entries, each LD E,code, each behind
// a 01H byte). A path that jumps into such a skip joins known code.
#include <cstddef>

#include "trace/evidence.h"

namespace tracer {
// Whether `at`, inside a traced instruction, is the first operand byte of
// LD BC,nn, LD DE,nn or LD HL,nn whose two operand bytes decode into one
// instruction that goes on to the traced instruction behind it.
bool landsInSkip(const Evidence& evidence, std::size_t at);
}  // namespace tracer
