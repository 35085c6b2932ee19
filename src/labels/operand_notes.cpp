#include "labels/operand_notes.h"

#include "common/text_format.h"

namespace {
// Terms below ten read the same in every base; larger ones as addresses are written.
std::string termNumber(std::uint32_t number) { return number < 10 ? std::to_string(number) : hexAddress(number); }
}  // namespace

std::string operandNoteText(const LabelTable& labels, const OperandNote& note) {
  if (note.terms.empty()) return hexAddress(note.value);
  std::string text;
  for (std::size_t i = 0; i < note.terms.size(); ++i) {
    const OperandTerm& term = note.terms[i];
    if (term.minus) {
      text += '-';
    } else if (i != 0) {
      text += '+';
    }
    const bool named = term.label >= 0 && static_cast<std::size_t>(term.label) < labels.entries.size();
    text += named ? labels.entries[static_cast<std::size_t>(term.label)].name : termNumber(term.number);
  }
  return text;
}
