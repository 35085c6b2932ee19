#pragma once
// The working record of one output line, shared by every producer of lines.
#include <array>
#include <cstdint>
#include <string>

struct LineRecord {
  std::uint32_t address = 0;
  std::uint32_t length = 0;
  std::array<std::uint8_t, 4> code{};
  std::uint8_t kindMark = 0;
  std::string label;
  std::string mnemonic;
  std::string operand1;
  std::string operand2;
  std::string operand3;
  std::string operand4;
  std::string comment;
  // The line stands for bytes that were never loaded (start at `address`,
  // `length` of them): it is written as one comment line.
  bool gap = false;
  // The label the line's address operand names (a data-area base for a
  // relative text) and how the instruction uses it: 'C' call, 'J' jump,
  // 'R' relative jump, 'D' load or store, 'W' word operand; 0 for none.
  std::string referenceLabel;
  char referenceHow = 0;

  // Slot 0..3 is operand1..operand4.
  std::string& operand(int slot) {
    switch (slot) {
      case 0: return operand1;
      case 1: return operand2;
      case 2: return operand3;
      default: return operand4;
    }
  }

  void clear() {
    address = 0;
    length = 0;
    code = {};
    kindMark = 0;
    label.clear();
    mnemonic.clear();
    operand1.clear();
    operand2.clear();
    operand3.clear();
    operand4.clear();
    comment.clear();
    gap = false;
    referenceLabel.clear();
    referenceHow = 0;
  }
};
