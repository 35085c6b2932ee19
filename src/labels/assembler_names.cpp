#include "labels/assembler_names.h"
#include "common/comment_width.h"

#include <algorithm>
#include <iterator>

#include "common/numbers.h"
#include "common/text_format.h"

namespace {
// Upper case, in ascending order. pasmo refuses every one of these as a
// label, sdasz80 the mnemonics, registers (the undocumented halves HX, LX,
// XH, ... and F too) and conditions; z80asm silently reads a label named
// after a register as the register.
constexpr std::string_view RESERVED[] = {
    "A",      "ADC",     "ADD",  "AF",   "AND",   "B",     "BC",    "BIT",   "C",     "CALL",  "CCF",
    "CP",     "CPD",     "CPDR", "CPI",  "CPIR",  "CPL",   "D",     "DAA",   "DB",    "DE",    "DEC",
    "DEFB",   "DEFINED", "DEFL", "DEFM", "DEFS",  "DEFW",  "DI",    "DJNZ",  "DM",    "DS",    "DW",
    "E",      "EI",      "ELSE", "END",  "ENDIF", "ENDM",  "ENDP",  "EQ",    "EQU",   "EX",    "EXITM",
    "EXX",    "F",       "GE",   "GT",   "H",     "HALT",  "HIGH",  "HL",    "HX",    "HY",    "I",
    "IF",     "IFDEF",   "IM",   "IN",   "INC",   "INCBIN", "INCLUDE", "IND", "INDR", "INI",   "INIR",
    "IRP",    "IX",      "IXH",  "IXL",  "IY",    "IYH",   "IYL",   "JP",    "JR",    "L",     "LD",
    "LDD",    "LDDR",    "LDI",  "LDIR", "LE",    "LOCAL", "LOW",   "LT",    "LX",    "LY",    "M",
    "MACRO",  "MOD",     "NC",   "NE",   "NEG",   "NOP",   "NOT",   "NUL",   "NZ",    "OR",    "ORG",
    "OTDR",   "OTIR",    "OUT",  "OUTD", "OUTI",  "P",     "PE",    "PO",    "POP",   "PROC",  "PUBLIC",
    "PUSH",   "R",       "REPT", "RES",  "RET",   "RETI",  "RETN",  "RL",    "RLA",   "RLC",   "RLCA",
    "RLD",    "RR",      "RRA",  "RRC",  "RRCA",  "RRD",   "RST",   "SBC",   "SCF",   "SET",   "SHL",
    "SHR",    "SLA",     "SLI",  "SLL",  "SP",    "SRA",   "SRL",   "SUB",   "XH",    "XL",    "XOR",
    "YH",     "YL",      "Z",
};
static_assert(std::is_sorted(std::begin(RESERVED), std::end(RESERVED)));
}  // namespace

namespace {
// z80asm reads a condition followed by '_' as the condition: JP C_LOOP is
// JP C,_LOOP to it, and NZ_ after JP is an error.
bool beginsWithConditionAndUnderscore(const std::string& upper) {
  for (std::string_view condition : {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"}) {
    if (upper.size() > condition.size() && upper.compare(0, condition.size(), condition) == 0 &&
        upper[condition.size()] == '_') {
      return true;
    }
  }
  return false;
}

bool misreadWithoutAt(std::string_view name) {
  std::string upper;
  copyUpper(upper, std::string(name));
  return std::binary_search(std::begin(RESERVED), std::end(RESERVED), std::string_view(upper)) ||
         beginsWithConditionAndUnderscore(upper);
}
}  // namespace

bool misreadByAssemblers(std::string_view name) {
  return name.find('@') != std::string_view::npos || misreadWithoutAt(name);
}

std::string safeSpelling(std::string_view name) {
  std::string safe(name);
  std::replace(safe.begin(), safe.end(), '@', '_');
  // A leading '_' makes any word a plain name for every assembler.
  if (misreadWithoutAt(safe)) safe.insert(safe.begin(), '_');
  return safe;
}

std::size_t respellForSource(LabelTable& labels) {
  std::size_t renamed = 0;
  for (std::size_t i = 0; i < labels.entries.size(); ++i) {
    const std::string name = labels.entries[i].name;
    if (!misreadByAssemblers(name)) continue;
    labels.rename(i, labels.freeName(safeSpelling(name)));
    std::string& comment = labels.entries[i].comment;
    // The symbol file's comment keeps the blank that followed its ';'.
    const char* joint = comment.empty() ? "" : comment[0] == ' ' ? ":" : ": ";
    comment = cutText(name + joint + comment, COMMENT_WIDTH);
    ++renamed;
  }
  return renamed;
}
