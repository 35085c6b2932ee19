#pragma once
// The assembler the source is written for: pasmo's syntax (the default),
// Debian's z80asm or sdcc's sdasz80.
#include <cstdint>

enum SourceSyntax : std::uint32_t {
  SYNTAX_PASMO = 0,
  SYNTAX_Z80ASM = 1,
  SYNTAX_SDAS = 2,
};
