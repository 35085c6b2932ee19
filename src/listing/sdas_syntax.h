#pragma once
// A source line in the syntax of sdcc's assembler sdasz80: directives with
// a dot (.db, .dw, .ascii, .incbin), '#' before immediate values, numbers
// as 0x... and 0b..., and indexed operands as d(IX).
#include <string>

#include "z80/line_record.h"

// The statement of the line (mnemonic and operands) rewritten; the label
// and the comment stay.
LineRecord sdasLine(const LineRecord& line);
// "0x%04X"-style number for header and gap lines: 0x8000.
std::string sdasNumber(std::uint32_t value);
