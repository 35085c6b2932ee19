#pragma once
// What the tracer asks of an instruction's text: which register pairs it
// jumps through, pushes, loads, stores or reads through.
#include <cstdint>
#include <string>

#include "z80/instruction.h"

namespace tracer {
// The register pairs whose loaded value an indirect jump can use, with the
// names by which an instruction touches them.
struct PairRow {
  const char* load;      // mnemonic of LD pair,nn
  const char* jump;      // mnemonic of JP (pair)
  const char* push;      // mnemonic of PUSH pair
  const char* exchange;  // EX (SP),pair, which with a RET behind it jumps to the pair
  const char* names[3];  // operand words that read or change the pair
};
inline constexpr PairRow PAIRS[] = {
    {"LD\tHL,", "JP\t(HL)", "PUSH\tHL", "EX\t(SP),HL", {"HL", "H", "L"}},
    {"LD\tIX,", "JP\t(IX)", "PUSH\tIX", "EX\t(SP),IX", {"IX", "IXH", "IXL"}},
    {"LD\tIY,", "JP\t(IY)", "PUSH\tIY", "EX\t(SP),IY", {"IY", "IYH", "IYL"}},
};
// The pairs a routine address can be stored from into a variable, with the
// words that change them.
struct StoredPair {
  const char* load;   // LD pair,nn
  const char* store;  // the end of LD (nn),pair
  const char* names[3];
};
inline constexpr StoredPair STORED_PAIRS[] = {
    {"LD\tBC,", ",BC", {"BC", "B", "C"}},     {"LD\tDE,", ",DE", {"DE", "D", "E"}},
    {"LD\tHL,", ",HL", {"HL", "H", "L"}},     {"LD\tIX,", ",IX", {"IX", "IXH", "IXL"}},
    {"LD\tIY,", ",IY", {"IY", "IYH", "IYL"}},
};

// What the tracer asks of an instruction's text, one bit for each row of
// PAIRS or STORED_PAIRS where the question is about a pair. Only the words
// of the text matter, and they come from the opcode row (or the CB byte):
// operand numbers always start with a digit, so they never read as a
// register or a mnemonic. The facts are therefore worked out once for each
// row, from the text of the first instruction seen with it.
struct TextFacts {
  std::uint8_t pairJump = 0;       // starts with JP (pair)
  std::uint8_t pairPush = 0;       // starts with PUSH pair
  std::uint8_t pairExchange = 0;   // is EX (SP),pair
  std::uint8_t pairTouch = 0;      // reads or changes the pair (touches)
  std::uint8_t pairLoad = 0;       // starts with LD pair,
  std::uint8_t pairRead = 0;       // reads or writes through the pair: (HL), (IX+d), (IY+d)
  std::uint8_t storedLoad = 0;     // starts with LD pair, (STORED_PAIRS)
  std::uint8_t storedStore = 0;    // LD (...),pair
  std::uint8_t storedNamed = 0;    // names the pair or one of its halves
  std::uint8_t storedIndexes = 0;  // reads through the pair or adds it to HL
  bool pushNotAf = false;          // PUSH of another pair than AF
  bool movesHl = false;            // a block instruction that moves HL
  bool blockMove = false;          // LDI, LDIR, LDD or LDDR: copies from (HL) to (DE)
  bool constantLoad = false;       // a load of a pair whose constant may be a routine (BC, DE, HL)
  bool changesA = false;           // names A or AF, or changes A without naming it
  bool touchesStack = false;       // PUSH, POP or a word naming SP (EX (SP),HL, LD SP,HL, INC SP)
};

TextFacts factsOfText(const std::string& text);
std::string fullText(const Instruction& in);
bool startsWith(const std::string& text, const char* prefix);
// The row of STORED_PAIRS that the load's facts load, or NO_PAIR.
std::size_t storedPairOf(const TextFacts& loadFacts);
}  // namespace tracer
