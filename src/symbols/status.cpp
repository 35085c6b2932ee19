#include "symbols/status.h"

#include <cstdint>

namespace {
struct MessageRecord {
  std::uint16_t code;
  const char* text;
};

// Stored order matters: the first record with a code is the one found, and
// the last record is the answer for every code without one.
constexpr MessageRecord MessageTable[] = {
    {2, "Line Length is Too Long"},
    {3, "Oprand Length is Too Long"},
    {4, "LABEL Length is Too Long"},
    {5, "ORG Not Entry"},
    {6, "Illegal Operand"},
    {7, "Illegal ['']or[(]or[)]"},
    {8, "LABEL Already Defined"},
    {9, "LABEL Type Mismatch"},
    {10, "Undefined LABEL"},
    {11, "Could Not Defined LABEL"},
    {13, "Operand Range Over"},
    {12, "Operation Type Mismatch"},
    {13, "Operand Range Over"},
    {14, "Could Not Calculate"},
    {17, "Invalid Include File Name"},
    {18, "Could Not Nest Include"},
    {19, "Illegal [#if] - [#endif]"},
    {20, "Labels of the same value exist"},
    {15, "Could Not Defined LABEL"},
    {16, "SA Address Already Defined"},
    {0, "Normal"},
};
constexpr int SEARCHED_RECORDS = 20;
}  // namespace

const char* messageText(int code) {
  for (int i = 0; i < SEARCHED_RECORDS; ++i) {
    if (MessageTable[i].code == code) return MessageTable[i].text;
  }
  return MessageTable[SEARCHED_RECORDS].text;
}
