#pragma once
// The Z80 instruction set as constant data: one row per opcode with its
// length, the kind of operand bytes behind it and the mnemonic and comment
// templates. The CB group has no rows; its text comes from two name tables.
#include <array>
#include <cstdint>
#include <span>
#include <string>

enum OperandKind : std::uint8_t {
  KIND_NO_ROW = 0,       // the lookup found no row
  KIND_IMPLIED = 1,      // no operand bytes
  KIND_BYTE = 2,         // n, printed in the operand slot
  KIND_INLINE_BYTE = 3,  // n, printed into the mnemonic's "%d"
  KIND_INDEXED_BYTE = 4, // displacement d into the mnemonic, then n in the slot
  KIND_WORD = 5,         // 16-bit value in the operand slot
  KIND_ADDRESS = 6,      // 16-bit address into the mnemonic's "%s"
  KIND_RELATIVE = 7,     // signed displacement of a relative jump
};

// The /d mark of CB, DD CB and FD CB lines. They have no row, but their
// second byte can be a jump target like any operand byte, so the mark must
// differ from KIND_IMPLIED for the overlap check to look at them.
inline constexpr std::uint8_t CB_GROUP_MARK = 8;

struct OpcodeEntry {
  std::uint8_t opcode;
  std::uint8_t length;  // prefix bytes included
  OperandKind kind;
  const char* mnemonic;
  const char* comment;
};

// Rows in ascending opcode order plus a by-byte index into them, so that a
// lookup answers the same as a search from the first row but in one step.
struct OpcodeTable {
  std::span<const OpcodeEntry> rows;
  std::array<std::int16_t, 256> index;  // row number, -1 for no row
};

extern const OpcodeTable MAIN_OPCODES;
extern const OpcodeTable DD_OPCODES;
extern const OpcodeTable FD_OPCODES;
extern const OpcodeTable ED_OPCODES;

// Indexed by bits 0 to 2 of the CB operation byte.
extern const std::array<const char*, 8> CB_REGISTERS;
// Indexed by bits 3 to 7 of the CB operation byte.
extern const std::array<const char*, 32> CB_OPERATIONS;

// The row of the table for the byte, or nullptr when the table has none.
inline const OpcodeEntry* findOpcode(const OpcodeTable& table, std::uint8_t byte) {
  std::int16_t row = table.index[byte];
  return row < 0 ? nullptr : &table.rows[static_cast<std::size_t>(row)];
}

// What the processor does with an ED pair that has no row: most are a
// two-byte no-operation, the repeated codes of NEG, RETN and IM act as the
// instruction they repeat. "ED 4C: same as NEG", "ED 77: no operation".
std::string unlistedEdText(std::uint8_t second);
