#include "trace/text_facts.h"

#include <array>
#include <bit>
#include <cctype>
#include <string_view>

#include "trace/opcodes.h"

namespace tracer {
namespace {
// The loads whose constant may be a routine address.
constexpr const char* CONSTANT_LOADS[] = {"LD\tBC,", "LD\tDE,", "LD\tHL,"};
// The instructions that change A without naming it.
constexpr const char* ACCUMULATOR_NAMES[] = {"A", "AF"};
constexpr const char* ACCUMULATOR_MNEMONICS[] = {"SUB", "AND", "OR",  "XOR", "RLCA", "RRCA", "RLA",
                                                 "RRA", "CPL", "NEG", "DAA", "RLD",  "RRD"};
// The block moves: a source in HL, a destination in DE.
constexpr const char* BLOCK_MOVES[] = {"LDI", "LDIR", "LDD", "LDDR"};
// Block instructions that move HL without naming it.
constexpr const char* HL_BLOCK_MNEMONICS[] = {"LDI",  "LDIR", "LDD",  "LDDR", "CPI",  "CPIR", "CPD",  "CPDR", "INI",
                                              "INIR", "IND",  "INDR", "OUTI", "OTIR", "OUTD", "OTDR", "RLD",  "RRD"};

// Whether a block instruction moves HL without naming it.
bool movesHl(const std::string& text) {
  const std::string mnemonic = text.substr(0, text.find('\t'));
  for (const char* block : HL_BLOCK_MNEMONICS) {
    if (mnemonic == block) return true;
  }
  return false;
}

// The register words an instruction's text can name, a bit each: the text
// is cut into words once, and each question about a pair or A is a mask.
constexpr std::string_view REGISTER_WORDS[] = {"A",  "AF", "B",  "C",   "D",   "E",  "H",   "L",  "BC",
                                               "DE", "HL", "IX", "IXH", "IXL", "IY", "IYH", "IYL"};

template <std::size_t N>
constexpr std::uint32_t registerMask(const char* const (&names)[N]) {
  std::uint32_t mask = 0;
  for (const char* name : names) {
    for (std::size_t i = 0; i < std::size(REGISTER_WORDS); ++i) {
      if (REGISTER_WORDS[i] == name) mask |= 1u << i;
    }
  }
  return mask;
}

constexpr auto PAIR_REGISTERS = [] {
  std::array<std::uint32_t, std::size(PAIRS)> masks{};
  for (std::size_t i = 0; i < masks.size(); ++i) masks[i] = registerMask(PAIRS[i].names);
  return masks;
}();
constexpr auto STORED_REGISTERS = [] {
  std::array<std::uint32_t, std::size(STORED_PAIRS)> masks{};
  for (std::size_t i = 0; i < masks.size(); ++i) masks[i] = registerMask(STORED_PAIRS[i].names);
  return masks;
}();
constexpr std::uint32_t ACCUMULATOR_REGISTERS = registerMask(ACCUMULATOR_NAMES);
static_assert(static_cast<std::size_t>(std::popcount(ACCUMULATOR_REGISTERS)) == std::size(ACCUMULATOR_NAMES));
static_assert([] {
  for (std::uint32_t mask : PAIR_REGISTERS) {
    if (std::popcount(mask) != 3) return false;
  }
  for (std::uint32_t mask : STORED_REGISTERS) {
    if (std::popcount(mask) != 3) return false;
  }
  return true;
}());

// The register words that the text names as operands (case apart): its
// words of letters and digits.
std::uint32_t namedRegisters(std::string_view text) {
  auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  std::uint32_t mask = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (!letter(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    std::string word;
    while (end < text.size() && letter(text[end])) {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[end])));
      ++end;
    }
    for (std::size_t i = 0; i < std::size(REGISTER_WORDS); ++i) {
      if (REGISTER_WORDS[i] == word) mask |= 1u << i;
    }
    at = end;
  }
  return mask;
}

// Whether the text holds "(name)": a read or write through the pair.
bool readsThrough(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find('('); at != std::string_view::npos; at = text.find('(', at + 1)) {
    if (text.substr(at + 1).starts_with(name) && text.substr(at + 1 + name.size()).starts_with(')')) return true;
  }
  return false;
}

// Whether the text reads or writes through the pair, with an offset or not:
// (HL), (IX), (IX+5), (IY-2).
bool readsThroughIndexed(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find('('); at != std::string_view::npos; at = text.find('(', at + 1)) {
    const std::string_view rest = text.substr(at + 1);
    if (!rest.starts_with(name) || rest.size() == name.size()) continue;
    const char next = rest[name.size()];
    if (next == ')' || next == '+' || next == '-') return true;
  }
  return false;
}

// Whether the text is ADD HL,name (any ADD HL, when the pair is HL).
bool addsToHl(std::string_view text, std::string_view name) {
  constexpr std::string_view ADD_HL = "ADD\tHL,";
  return text.starts_with(ADD_HL) && (name == "HL" || text.substr(ADD_HL.size()).starts_with(name));
}

// Whether the text names SP as a word of its own (not as part of a name).
bool namesStackPointer(std::string_view text) {
  auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t at = text.find("SP"); at != std::string_view::npos; at = text.find("SP", at + 1)) {
    const bool before = at > 0 && letter(text[at - 1]);
    const bool after = at + 2 < text.size() && letter(text[at + 2]);
    if (!before && !after) return true;
  }
  return false;
}
}  // namespace

std::string fullText(const Instruction& in) {
  const InstructionText text = renderInstruction(in);
  return text.mnemonic + text.operand1 + text.operand2;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::size_t storedPairOf(const TextFacts& loadFacts) {
  std::size_t pair = NO_PAIR;
  for (std::size_t i = 0; i < std::size(STORED_PAIRS); ++i) {
    if (loadFacts.storedLoad & (1u << i)) pair = i;
  }
  return pair;
}

TextFacts factsOfText(const std::string& text) {
  TextFacts facts;
  const std::uint32_t named = namedRegisters(text);
  const bool blockMovesHl = movesHl(text);
  for (std::size_t i = 0; i < std::size(PAIRS); ++i) {
    const PairRow& pair = PAIRS[i];
    const auto bit = static_cast<std::uint8_t>(1u << i);
    if (startsWith(text, pair.jump)) facts.pairJump |= bit;
    if (startsWith(text, pair.push)) facts.pairPush |= bit;
    if (text == pair.exchange) facts.pairExchange |= bit;
    // A block instruction moves HL without naming it.
    if ((named & PAIR_REGISTERS[i]) != 0 || (i == 0 && blockMovesHl)) facts.pairTouch |= bit;
    if (startsWith(text, pair.load)) facts.pairLoad |= bit;
    if (readsThroughIndexed(text, pair.names[0])) facts.pairRead |= bit;
  }
  for (std::size_t i = 0; i < std::size(STORED_PAIRS); ++i) {
    const StoredPair& pair = STORED_PAIRS[i];
    const auto bit = static_cast<std::uint8_t>(1u << i);
    if (startsWith(text, pair.load)) facts.storedLoad |= bit;
    const std::string_view store = pair.store;
    if (startsWith(text, "LD\t(") && text.size() > store.size() && std::string_view(text).ends_with(store)) {
      facts.storedStore |= bit;
    }
    if ((named & STORED_REGISTERS[i]) != 0) facts.storedNamed |= bit;
    if (readsThrough(text, pair.names[0]) || addsToHl(text, pair.names[0])) facts.storedIndexes |= bit;
  }
  facts.pushNotAf = startsWith(text, "PUSH\t") && !startsWith(text, "PUSH\tAF");
  for (const char* prefix : CONSTANT_LOADS) facts.constantLoad = facts.constantLoad || startsWith(text, prefix);
  facts.movesHl = blockMovesHl;
  const std::string mnemonicOnly = text.substr(0, text.find('\t'));
  for (const char* move : BLOCK_MOVES) facts.blockMove = facts.blockMove || mnemonicOnly == move;
  const std::string mnemonic = text.substr(0, text.find('\t'));
  facts.changesA = (named & ACCUMULATOR_REGISTERS) != 0;
  facts.touchesStack = mnemonic == "PUSH" || mnemonic == "POP" || namesStackPointer(text);
  for (const char* changes : ACCUMULATOR_MNEMONICS) facts.changesA = facts.changesA || mnemonic == changes;
  return facts;
}
}  // namespace tracer
