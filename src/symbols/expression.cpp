#include "symbols/expression.h"

#include <array>
#include <string>
#include <string_view>

#include "common/numbers.h"
#include "labels/label_table.h"
#include "symbols/status.h"

namespace {
// Room of the expression copy; also bounds the depth of nested parentheses.
constexpr std::size_t EXPRESSION_WIDTH = 257;
constexpr std::string_view OPERATOR_CHARACTERS = "+-*/|^%().<>=";

// A character that ends a number or name: a table, as every character of
// every value in a symbol file asks.
constexpr std::array<bool, 256> OPERATOR_TABLE = [] {
  std::array<bool, 256> table{};
  for (char c : OPERATOR_CHARACTERS) table[static_cast<unsigned char>(c)] = true;
  table[0] = true;  // a NUL byte in the line ends a token too
  return table;
}();
bool isOperatorCharacter(char c) { return OPERATOR_TABLE[static_cast<unsigned char>(c)]; }

// The largest value a symbol can hold: an address of the Z80.
constexpr std::uint64_t LARGEST_VALUE = 0xFFFF;

// A result of one step kept when it is a value a symbol can hold; code 13
// otherwise, for every step, so that no value out of range is carried on
// (into a symbol file that could not be read back) and none wraps round into
// range again.
int kept(std::uint64_t result, std::uint32_t& value) {
  if (result > LARGEST_VALUE) return STATUS_OPERAND_RANGE_OVER;
  value = static_cast<std::uint32_t>(result);
  return STATUS_OK;
}

// One evaluation: recursive descent over one copy of the text, every level
// reading and advancing the same position. Each level returns 0 or a code.
class Evaluator {
 public:
  Evaluator(const LabelTable& labels, std::string_view text) : labels_(labels), text_(text) {}

  int evaluate(std::uint32_t& value) { return comparison(value); }
  ValueType type() const { return type_; }

 private:
  char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }

  int comparison(std::uint32_t& value) {
    if (int r = bitwise(value)) return r;
    for (;;) {
      const char first = peek();
      if (first == '(') return STATUS_COULD_NOT_CALCULATE;
      if (first != '<' && first != '=' && first != '>') return STATUS_OK;
      const char second = peek(1);
      enum { EQ, NE, LT, GT, LE, GE } op;
      std::size_t width = 2;
      if (first == '=') {
        op = second == '<' ? LE : second == '>' ? GE : EQ;
        if (op == EQ) width = 1;
      } else if (first == '<') {
        op = second == '>' ? NE : second == '=' ? LE : LT;
        if (op == LT) width = 1;
      } else {
        op = second == '<' ? NE : second == '=' ? GE : GT;
        if (op == GT) width = 1;
      }
      pos_ += width;
      std::uint32_t right = 0;
      if (int r = bitwise(right)) return r;
      bool result = false;
      switch (op) {
        case EQ: result = value == right; break;
        case NE: result = value != right; break;
        case LT: result = value < right; break;
        case GT: result = value > right; break;
        case LE: result = value <= right; break;
        case GE: result = value >= right; break;
      }
      value = result ? 1 : 0;
    }
  }

  int bitwise(std::uint32_t& value) {
    if (int r = shift(value)) return r;
    for (;;) {
      const char op = peek();
      if (op == '(') return STATUS_COULD_NOT_CALCULATE;
      if (op != '&' && op != '^' && op != '|') return STATUS_OK;
      ++pos_;
      std::uint32_t right = 0;
      if (int r = shift(right)) return r;
      value = op == '&' ? (value & right) : op == '^' ? (value ^ right) : (value | right);
    }
  }

  int shift(std::uint32_t& value) {
    if (int r = sum(value)) return r;
    for (;;) {
      const char op = peek();
      if ((op != '<' && op != '>') || peek(1) != op) return STATUS_OK;
      pos_ += 2;
      std::uint32_t right = 0;
      if (int r = sum(right)) return r;
      // Any bit moved 16 places or more is out of the value either way.
      const std::uint64_t moved = right >= 16 ? (op == '<' && value != 0 ? LARGEST_VALUE + 1 : 0)
                                  : op == '<' ? std::uint64_t{value} << right
                                              : std::uint64_t{value} >> right;
      if (int r = kept(moved, value)) return r;
    }
  }

  int sum(std::uint32_t& value) {
    if (int r = product(value)) return r;
    for (;;) {
      const char op = peek();
      if (op != '+' && op != '-') return STATUS_OK;
      ++pos_;
      std::uint32_t right = 0;
      if (int r = product(right)) return r;
      if (op == '-' && right > value) return STATUS_OPERAND_RANGE_OVER;
      if (int r = kept(op == '+' ? std::uint64_t{value} + right : std::uint64_t{value} - right, value)) return r;
    }
  }

  int product(std::uint32_t& value) {
    if (int r = unary(value)) return r;
    for (;;) {
      const char op = peek();
      if (op != '*' && op != '/' && op != '%') return STATUS_OK;
      ++pos_;
      std::uint32_t right = 0;
      if (int r = unary(right)) return r;
      if (op == '*') {
        if (int r = kept(std::uint64_t{value} * right, value)) return r;
      } else if (right == 0) {
        return STATUS_COULD_NOT_CALCULATE;
      } else {
        value = op == '/' ? value / right : value % right;
      }
    }
  }

  int unary(std::uint32_t& value) {
    const bool negate = peek() == '!';
    if (negate) ++pos_;
    if (peek() == '(') {
      ++pos_;
      if (int r = comparison(value)) return r;
      if (peek() != ')') return STATUS_ILLEGAL_BRACKET;
      ++pos_;
    } else if (int r = primary(value)) {
      return r;
    }
    if (int r = kept(value, value)) return r;
    if (peek() == '.') {
      const char suffix = peek(1);
      pos_ += suffix == '\0' ? 1 : 2;
      switch (suffix) {
        case 'H': case 'h': value >>= 8; break;
        case 'L': case 'l': value &= 0xFF; break;
        case 'N': case 'n': value = ~value; break;
        default: return STATUS_ILLEGAL_OPERAND;
      }
      if (int r = kept(value, value)) return r;
    }
    if (negate) value = value == 0 ? 1 : 0;
    return STATUS_OK;
  }

  int primary(std::uint32_t& value) {
    const std::size_t begin = pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (isOperatorCharacter(c)) break;
      if (c == '&' && pos_ != begin) break;
      ++pos_;
    }
    const std::string_view number = text_.substr(begin, pos_ - begin);
    if (parseNumber(number, value) == 0) return STATUS_OK;
    const std::string token(number);
    if (validateLabelName(token) != 0) return STATUS_LABEL_TYPE_MISMATCH;
    if (const Label* label = labelNamed(labels_, token)) {
      value = label->address;
    } else {
      type_ = VALUE_UNDEFINED;
      value = 0;
    }
    return STATUS_OK;
  }

  const LabelTable& labels_;
  std::string_view text_;
  std::size_t pos_ = 0;
  ValueType type_ = VALUE_DEFINED;
};
}  // namespace

int evaluateExpression(const LabelTable& labels, const std::string& text, std::uint32_t& value, ValueType& type,
                       bool undefinedFails) {
  if (text.empty()) return STATUS_ILLEGAL_OPERAND;
  Evaluator evaluator(labels, std::string_view(text).substr(0, EXPRESSION_WIDTH));
  std::uint32_t result = 0;
  if (int r = evaluator.evaluate(result)) return r;
  if (undefinedFails && evaluator.type() == VALUE_UNDEFINED) {
    return STATUS_UNDEFINED_LABEL;
  }
  value = result;
  type = evaluator.type();
  return STATUS_OK;
}
