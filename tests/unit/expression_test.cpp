/*
 * Tests evaluateExpression against a LabelTable, each case giving an expression text, the status
 * it must return, the value it must store and the value type it must report. The helper check runs
 * one case on fresh outputs and also proves that a failed call leaves both outputs as they were
 * passed in. The groups cover precedence, the sixteen-bit range of each step, comparisons,
 * suffixes and NOT, number forms, errors, NUL bytes, named labels and deep nesting.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "labels/label_table.h"
#include "symbols/expression.h"
#include "symbols/status.h"

namespace {
// Preset into the value before each call; every accepted result in these cases lies in 0-FFFFH, so
// finding it afterwards shows the call did not write the value.
constexpr std::uint32_t UNCHANGED = 0xDEADBEEF;

struct Case {
  const char* text;
  int result;
  std::uint32_t value;  // UNCHANGED when the result is an error
  ValueType type;
};

void check(const LabelTable& labels, const Case& c, bool undefinedFails = false) {
  std::uint32_t value = UNCHANGED;
  ValueType type = VALUE_DEFINED;
  // On an expected failure the type starts at 0, so reading 0 afterwards proves the type was not
  // written; on success it starts at VALUE_DEFINED, so an expected VALUE_UNDEFINED proves the call
  // set it.
  if (c.result != 0) type = static_cast<ValueType>(0);
  EXPECT_EQ(evaluateExpression(labels, c.text, value, type, undefinedFails), c.result) << c.text;
  EXPECT_EQ(value, c.value) << c.text;
  if (c.result == 0) {
    EXPECT_EQ(type, c.type) << c.text;
  } else {
    EXPECT_EQ(static_cast<int>(type), 0) << c.text;
  }
}

TEST(Expression, PrecedenceAndAssociativity) {
  LabelTable labels;
  // "1<<4+1" is 32 only as 1<<5, so + binds tighter than <<; "5&3|8" is 9 as 1|8, so & binds
  // tighter than |; "1|2^3" is 0 only as 3^3; "3>2>1" is 0 as (3>2)>1, so comparisons chain left
  // to right.
  const Case cases[] = {
      {"2+3*4", 0, 14, VALUE_DEFINED},      {"(2+3)*4", 0, 20, VALUE_DEFINED},
      {"10-2-3", 0, 5, VALUE_DEFINED},      {"8/2/2", 0, 2, VALUE_DEFINED},
      {"1<<4+1", 0, 32, VALUE_DEFINED},     {"5&3|8", 0, 9, VALUE_DEFINED},
      {"1|2^3", 0, 0, VALUE_DEFINED},       {"17%5*2", 0, 4, VALUE_DEFINED},
      {"100H>>4", 0, 0x10, VALUE_DEFINED},  {"1<<15", 0, 0x8000, VALUE_DEFINED},
      {"((7))", 0, 7, VALUE_DEFINED},       {"1<2<3", 0, 1, VALUE_DEFINED},
      {"3>2>1", 0, 0, VALUE_DEFINED},       {"2*3=6", 0, 1, VALUE_DEFINED},
  };
  for (const Case& c : cases) check(labels, c);
}

// Every step stays in 0-FFFFH, the values a symbol can hold: a step that
// leaves it is refused (13), also where later steps would bring the value
// back, so nothing wraps round into range.
TEST(Expression, EveryStepStaysInSixteenBits) {
  LabelTable labels;
  // "(0FFFFH+1)-1" and "0-1>1" fail at their first step even though the finished value would fit,
  // while "0<<40" passes because the shifted value stays 0.
  const Case cases[] = {
      {"0FFFFH", 0, 0xFFFF, VALUE_DEFINED},
      {"0FFFFH-0FFFFH+0FFFFH", 0, 0xFFFF, VALUE_DEFINED},
      {"0-1", STATUS_OPERAND_RANGE_OVER, UNCHANGED, VALUE_DEFINED},
      {"0FFFFH+1", STATUS_OPERAND_RANGE_OVER, UNCHANGED, VALUE_DEFINED},
      {"0-1>1", STATUS_OPERAND_RANGE_OVER, UNCHANGED, VALUE_DEFINED},
      {"65535*65535", STATUS_OPERAND_RANGE_OVER, UNCHANGED, VALUE_DEFINED},
      {"8000H*8000H*8000H", STATUS_OPERAND_RANGE_OVER, UNCHANGED, VALUE_DEFINED},
      {"100H*100H", STATUS_OPERAND_RANGE_OVER, UNCHANGED, VALUE_DEFINED},
      {"(0FFFFH+1)-1", STATUS_OPERAND_RANGE_OVER, UNCHANGED, VALUE_DEFINED},
      {"1<<16", STATUS_OPERAND_RANGE_OVER, UNCHANGED, VALUE_DEFINED},
      {"8000H<<17", STATUS_OPERAND_RANGE_OVER, UNCHANGED, VALUE_DEFINED},
      {"0<<40", 0, 0, VALUE_DEFINED},
      {"0FFFFH>>16", 0, 0, VALUE_DEFINED},
      {"0FFFFH>>15", 0, 1, VALUE_DEFINED},
      {"0.N", STATUS_OPERAND_RANGE_OVER, UNCHANGED, VALUE_DEFINED},
      {"\"\x80\"", STATUS_OPERAND_RANGE_OVER, UNCHANGED, VALUE_DEFINED},
  };
  for (const Case& c : cases) check(labels, c);
}

TEST(Expression, Comparisons) {
  LabelTable labels;
  // Each two-character operator is accepted in both orders, and a comparison gives 1 when true, 0
  // when false.
  const Case cases[] = {
      {"3=3", 0, 1, VALUE_DEFINED},  {"3<>3", 0, 0, VALUE_DEFINED}, {"3><3", 0, 0, VALUE_DEFINED},
      {"2<>3", 0, 1, VALUE_DEFINED}, {"2=<3", 0, 1, VALUE_DEFINED}, {"2<=3", 0, 1, VALUE_DEFINED},
      {"3=>2", 0, 1, VALUE_DEFINED}, {"3>=2", 0, 1, VALUE_DEFINED}, {"3<3", 0, 0, VALUE_DEFINED},
      {"4>3", 0, 1, VALUE_DEFINED},  {"3>=4", 0, 0, VALUE_DEFINED}, {"3=4", 0, 0, VALUE_DEFINED},
  };
  for (const Case& c : cases) check(labels, c);
}

TEST(Expression, SuffixesAndNot) {
  LabelTable labels;
  // The suffix binds before !, so "!1200H.L" is !0, giving 1; "(1234H*2).H" is the high byte of
  // 2468H, 24H; the letter may be lower case.
  const Case cases[] = {
      {"1234H.H", 0, 0x12, VALUE_DEFINED},
      {"1234H.l", 0, 0x34, VALUE_DEFINED},
      {"(1234H*2).H", 0, 0x24, VALUE_DEFINED},
      {"(1234H*100H).H", STATUS_OPERAND_RANGE_OVER, UNCHANGED, VALUE_DEFINED},
      {"!0", 0, 1, VALUE_DEFINED},
      {"!5", 0, 0, VALUE_DEFINED},
      {"!1200H.L", 0, 1, VALUE_DEFINED},
      {"!(2-2)", 0, 1, VALUE_DEFINED},
      {"1234H.X", STATUS_ILLEGAL_OPERAND, UNCHANGED, VALUE_DEFINED},
      {"12.", STATUS_ILLEGAL_OPERAND, UNCHANGED, VALUE_DEFINED},
      {"!!1", STATUS_LABEL_TYPE_MISMATCH, UNCHANGED, VALUE_DEFINED},
  };
  for (const Case& c : cases) check(labels, c);
}

TEST(Expression, NumberForms) {
  LabelTable labels;
  // Each of the five prefixed forms is 10H, so the sum is 50H; "FFFFFH" starts with a letter and
  // is read as an unknown name, giving 0 and VALUE_UNDEFINED rather than an error.
  const Case cases[] = {
      {"$10+&H10+&10+0x10+10H", 0, 0x50, VALUE_DEFINED},
      {"&B101&3", 0, 1, VALUE_DEFINED},
      {"\"A\"+1", 0, 0x42, VALUE_DEFINED},
      {"65535", 0, 65535, VALUE_DEFINED},
      {"70000", STATUS_LABEL_TYPE_MISMATCH, UNCHANGED, VALUE_DEFINED},
      {"$10000", STATUS_LABEL_TYPE_MISMATCH, UNCHANGED, VALUE_DEFINED},
      {"FFFFFH", 0, 0, VALUE_UNDEFINED},
      {"-5", STATUS_LABEL_TYPE_MISMATCH, UNCHANGED, VALUE_DEFINED},
      {"1 +2", STATUS_LABEL_TYPE_MISMATCH, UNCHANGED, VALUE_DEFINED},
  };
  for (const Case& c : cases) check(labels, c);
}

TEST(Expression, Errors) {
  LabelTable labels;
  // An unmatched closing parenthesis ends the expression, so "1)" and "1)2" both give 1.
  const Case cases[] = {
      {"", STATUS_ILLEGAL_OPERAND, UNCHANGED, VALUE_DEFINED},
      {"7/0", STATUS_COULD_NOT_CALCULATE, UNCHANGED, VALUE_DEFINED},
      {"7%0", STATUS_COULD_NOT_CALCULATE, UNCHANGED, VALUE_DEFINED},
      {"2(3)", STATUS_COULD_NOT_CALCULATE, UNCHANGED, VALUE_DEFINED},
      {"1=2(3)", STATUS_COULD_NOT_CALCULATE, UNCHANGED, VALUE_DEFINED},
      {"(1+2", STATUS_ILLEGAL_BRACKET, UNCHANGED, VALUE_DEFINED},
      {"1)", 0, 1, VALUE_DEFINED},
      {"1)2", 0, 1, VALUE_DEFINED},
      {"1+", STATUS_LABEL_TYPE_MISMATCH, UNCHANGED, VALUE_DEFINED},
      {"A-B!", STATUS_LABEL_TYPE_MISMATCH, UNCHANGED, VALUE_DEFINED},
      {"ABCDEFGHIJKLMNOPQ", STATUS_LABEL_TYPE_MISMATCH, UNCHANGED, VALUE_DEFINED},
  };
  for (const Case& c : cases) check(labels, c);
}

// A NUL byte read from a symbol file ends a number or name the way an
// operator does; what follows it is not read.
TEST(Expression, NulByteEndsAToken) {
  LabelTable labels;
  std::uint32_t value = UNCHANGED;
  ValueType type = VALUE_DEFINED;
  // The literal is split so that \0 does not take the following digits into an octal escape; the
  // explicit length of 5 keeps the NUL and "34" in the string.
  EXPECT_EQ(evaluateExpression(labels, std::string("12\0" "34", 5), value, type), 0);
  EXPECT_EQ(value, 12u);
  // The NUL after + leaves the second operand empty, so this fails as "1+" does.
  EXPECT_EQ(evaluateExpression(labels, std::string("8000H+\0" "1", 8), value, type), STATUS_LABEL_TYPE_MISMATCH);
}

TEST(Expression, LabelsByName) {
  LabelTable labels;
  ASSERT_TRUE(addNamedLabel(labels, "TBL", 0x8000));
  ASSERT_TRUE(addNamedLabel(labels, "Size", 0x20));
  const Case cases[] = {
      {"TBL", 0, 0x8000, VALUE_DEFINED},
      {"TBL+Size*2", 0, 0x8040, VALUE_DEFINED},
      {"tbl", 0, 0, VALUE_UNDEFINED},  // names are case-sensitive
      {"UNDEF", 0, 0, VALUE_UNDEFINED},
      {"UNDEF+5", 0, 5, VALUE_UNDEFINED},
      {"TBL.H", 0, 0x80, VALUE_DEFINED},
  };
  // Without the flag an unknown name counts as 0, so "UNDEF+5" gives 5 and the whole result is
  // VALUE_UNDEFINED.
  for (const Case& c : cases) check(labels, c);

  // Where an undefined label fails, a defined one still gives its value.
  check(labels, {"UNDEF+5", STATUS_UNDEFINED_LABEL, UNCHANGED, VALUE_DEFINED}, true);
  check(labels, {"TBL+1", 0, 0x8001, VALUE_DEFINED}, true);
}

TEST(Expression, DeepParenthesesAreBounded) {
  LabelTable labels;
  std::uint32_t value = UNCHANGED;
  ValueType type = VALUE_DEFINED;
  // Only the first 257 characters are read: all of them open a parenthesis,
  // so the innermost operand is an empty token.
  const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  // The input is 200001 characters long, yet the call returns an error and leaves the value
  // untouched.
  EXPECT_EQ(evaluateExpression(labels, deep, value, type), STATUS_LABEL_TYPE_MISMATCH);
  EXPECT_EQ(value, UNCHANGED);
}
}  // namespace
