#pragma once
// The opcodes and limits that more than one part of the tracer knows.
#include <cstddef>
#include <cstdint>

namespace tracer {
// How many instructions after a load the tracer looks for the instruction
// that uses it (an indirect jump, a store, LD I,A).
constexpr int DISPATCH_WINDOW = 12;
// Entries of one table of routine addresses at most.
constexpr std::uint32_t TABLE_LIMIT = 256;
// JP nn, JR e and their lengths: the rows of jump tables and vectors.
constexpr std::uint8_t JP_OPCODE = 0xC3;
constexpr std::size_t JP_LENGTH = 3;
constexpr std::uint8_t JR_OPCODE = 0x18;
constexpr std::size_t JR_LENGTH = 2;
constexpr std::uint8_t RET_OPCODE = 0xC9;
// Bytes that fill unused memory and that compiled or hand-written routines
// hardly ever execute: NOP and RST 38H.
constexpr std::uint8_t NOP_OPCODE = 0x00;
constexpr std::uint8_t RST38_OPCODE = 0xFF;
constexpr std::uint8_t INDEX_PREFIXES[] = {0xDD, 0xFD};
constexpr std::uint8_t ED_PREFIX = 0xED;
constexpr std::uint8_t CB_PREFIX = 0xCB;
// A zero-ended string of at least this many printable characters is text,
// not a routine; the scan for its end stops after TEXT_SCAN characters.
constexpr std::size_t TEXT_MINIMUM = 3;
constexpr std::size_t TEXT_SCAN = 256;
// Words in unreached bytes count as a table of routine addresses when at
// least TABLE_ROW of them stand in a row.
constexpr int TABLE_ROW = 3;
constexpr std::size_t NO_PAIR = SIZE_MAX;

}  // namespace tracer
