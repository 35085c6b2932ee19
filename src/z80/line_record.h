#pragma once
// The working record of one output line, shared by every producer of lines:
// the decoder fills it for an instruction, the data output for a data
// statement, and the outputs of the final pass read it (listing/line_sink.h).
#include <array>
#include <cstdint>
#include <string>

struct LineRecord {
  std::uint32_t address = 0;         // the address of the line's first byte
  std::uint32_t length = 0;          // bytes the line stands for (0 for INCBIN)
  std::array<std::uint8_t, 4> code{};  // the first (up to four) of those bytes
  std::uint8_t kindMark = 0;         // /d: the opcode row's kind, for the overlap rule
  std::string label;                 // the label defined at `address`; empty for none
  std::string mnemonic;              // "LD\tA,": may hold a tab and the operands before the address
  // The operand texts in order: an instruction keeps what follows its
  // mnemonic in operand1; a DB line of bytes has "001H", ",002H", ...
  std::string operand1;
  std::string operand2;
  std::string operand3;
  std::string operand4;
  std::string comment;               // without the "; "
  // The line stands for bytes that were never loaded (start at `address`,
  // `length` of them): it is written as one comment line.
  bool gap = false;
  // The label the line's address operand names (a data-area base for a
  // relative text such as TABLE+2) and how the line uses it: 'C' call, 'J'
  // jump, 'R' relative jump, 'D' load or store, 'W' word operand or DW
  // word; 0 for none. referenceAddress is the address the operand stands
  // for (TABLE+2's, not TABLE's), set together with referenceHow.
  std::string referenceLabel;
  char referenceHow = 0;
  std::uint32_t referenceAddress = 0;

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
    referenceAddress = 0;
  }
};
