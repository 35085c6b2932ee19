/*
 * messageText maps status codes to their message text: 11 and 15 share one text, and codes without
 * a message of their own, here 0, 1, 21 and -1, give "Normal".
 */
#include <gtest/gtest.h>

#include <string>

#include "symbols/status.h"

namespace {
TEST(MessageText, Table) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {2, "Line Length is Too Long"},   {3, "Oprand Length is Too Long"},
      {7, "Illegal ['']or[(]or[)]"},    {12, "Operation Type Mismatch"},
      {13, "Operand Range Over"},       {15, "Could Not Defined LABEL"},
      {11, "Could Not Defined LABEL"},  {16, "SA Address Already Defined"},
      {19, "Illegal [#if] - [#endif]"}, {20, "Labels of the same value exist"},
      {0, "Normal"},                    {1, "Normal"},
      {21, "Normal"},                   {-1, "Normal"},
  };
  // messageText's result is wrapped in std::string so EXPECT_EQ compares text, not pointers.
  for (const auto& c : cases) EXPECT_EQ(std::string(messageText(c.code)), c.text) << c.code;
}
}  // namespace
