#include "listing/sdas_syntax.h"

#include <cctype>
#include <string_view>

#include "common/text_format.h"

namespace {
bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// A number as this program writes it, in sdasz80's form: 0FFH as 0x0FF,
// 01000001B as 0b01000001; any other word (a name, a decimal) as it is.
std::string convertedWord(const std::string& word) {
  const std::size_t last = word.size() - 1;
  if (word.size() < 2 || !std::isdigit(static_cast<unsigned char>(word[0]))) return word;
  const std::string_view digits(word.data(), last);
  if (word[last] == 'H' && digits.find_first_not_of("0123456789ABCDEF") == std::string_view::npos) {
    return "0x" + std::string(digits);
  }
  if (word[last] == 'B' && digits.size() == 8 && digits.find_first_not_of("01") == std::string_view::npos) {
    return "0b" + std::string(digits);
  }
  return word;
}

// Every number in the text converted; quoted text stays.
std::string convertNumbers(const std::string& text) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted || !isWordCharacter(c) || c == '\'') {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && isWordCharacter(text[end])) ++end;
    out += convertedWord(text.substr(i, end - i));
    i = end;
  }
  return out;
}

// (IX+5) as 5(IX), (IY-1) as -1(IY).
std::string convertIndexed(std::string text) {
  for (const char* reg : {"(IX", "(IY"}) {
    std::size_t at = 0;
    while ((at = text.find(reg, at)) != std::string::npos) {
      const char sign = at + 3 < text.size() ? text[at + 3] : '\0';
      const std::size_t close = text.find(')', at);
      if ((sign != '+' && sign != '-') || close == std::string::npos) {
        at += 3;
        continue;
      }
      std::string offset = text.substr(at + 4, close - at - 4);
      if (sign == '-') offset = "-" + offset;
      const std::string replacement = offset + "(" + std::string(reg + 1) + ")";
      text.replace(at, close - at + 1, replacement);
      at += replacement.size();
    }
  }
  return text;
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The operand is an immediate value: instructions other than jumps and
// calls whose separate operand is neither a register (the bit group's) nor
// a memory operand.
bool isImmediate(const std::string& mnemonic, const std::string& operand) {
  if (operand.empty() || operand[0] == '(') return false;
  for (std::string_view flow : {"JP", "JR", "CALL", "DJNZ"}) {
    if (startsWith(mnemonic, flow)) return false;
  }
  for (std::string_view reg : {"A", "B", "C", "D", "E", "H", "L"}) {
    if (operand == reg) return false;
  }
  return operand.find("(IX") == std::string::npos && operand.find("(IY") == std::string::npos;
}
}  // namespace

std::string sdasNumber(std::uint32_t value) { return format("0x%04X", value); }

LineRecord sdasLine(const LineRecord& line) {
  LineRecord out = line;
  const std::string& m = line.mnemonic;
  if (m == "DB") {
    out.mnemonic = !line.operand1.empty() && line.operand1[0] == '"' ? ".ascii" : ".db";
  } else if (m == "DW") {
    out.mnemonic = ".dw";
  } else if (m == "INCBIN") {
    out.mnemonic = ".incbin";
  } else {
    out.mnemonic = convertNumbers(convertIndexed(m));
    if (isImmediate(m, line.operand1)) out.operand1 = "#" + line.operand1;
  }
  for (std::string* operand : {&out.operand1, &out.operand2, &out.operand3, &out.operand4}) {
    *operand = convertNumbers(convertIndexed(*operand));
  }
  return out;
}
