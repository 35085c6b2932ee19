#pragma once
// What an address operand points at; it decides the automatic label's prefix.
#include <cstdint>

enum ReferenceKind : std::uint8_t {
  JUMP_TARGET = 0,
  CALL_TARGET = 1,
  DATA_REFERENCE = 2,
};
