#pragma once
// How the address operand of one instruction is to be written, whatever
// the label table holds for its value: as a number, or as a label or a sum
// of labels and numbers (MSG+1). The symbol file declares them; the trace
// adds a number for each constant the code never uses as an address.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "labels/label_table.h"

// One term of an operand text: a label (its index in the label table, so
// that a name respelt for source is still found) or a number, added or
// taken away.
struct OperandTerm {
  bool minus = false;
  long label = -1;  // index into LabelTable::entries, -1 for a number
  std::uint32_t number = 0;
};

struct OperandNote {
  std::uint32_t address = 0;   // the instruction's first byte
  std::uint32_t value = 0;     // what the operand holds; a note for another value does not apply
  std::vector<OperandTerm> terms;  // empty: the number itself
  bool declared = false;       // from the symbol file, not found by the trace
};

struct OperandNotes {
  std::map<std::uint32_t, OperandNote> byAddress;

  // The note for the instruction at the address when it fits the operand's value.
  const OperandNote* applying(std::uint32_t address, std::uint32_t value) const {
    const auto it = byAddress.find(address);
    return it != byAddress.end() && it->second.value == value ? &it->second : nullptr;
  }
};

// The text of the note's operand with the labels' current names: a number as
// the listing writes addresses (hexAddress), a small term in decimal (MSG+1).
std::string operandNoteText(const LabelTable& labels, const OperandNote& note);
