#pragma once
// One line of the symbol file split into its parts: the label before ":",
// the first word and up to three values, and the comment after ";".
#include <string>

struct SymbolLine {
  std::string label;
  std::string operand1;
  std::string operand2;
  std::string operand3;
  std::string operand4;
  std::string comment;

  // Slot 0..3 is operand1..operand4.
  std::string& operand(int slot) {
    switch (slot) {
      case 0: return operand1;
      case 1: return operand2;
      case 2: return operand3;
      default: return operand4;
    }
  }

  void clear() { *this = SymbolLine{}; }
};
