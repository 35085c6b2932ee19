#include "symbols/note_statements.h"

#include <string_view>

#include "common/numbers.h"
#include "common/text_format.h"
#include "symbols/expression.h"
#include "symbols/status.h"

namespace {
// The value of a statement's operand: an error stops the reading with its
// code, and so does a label not defined (yet), as for every statement.
int noteValue(SymbolReading& reader, const std::string& text, std::uint32_t& value) {
  ValueType type = VALUE_DEFINED;
  if (int r = evaluateExpression(reader.labels, text, value, type)) return r;
  return type == VALUE_UNDEFINED ? STATUS_UNDEFINED_LABEL : STATUS_OK;
}

// The terms of an operand text: labels and numbers joined by + and -, the
// only sums every assembler reads alike. Anything else is code 6.
int operandTerms(const LabelTable& labels, const std::string& text, std::vector<OperandTerm>& terms) {
  std::size_t at = 0;
  bool minus = false;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find_first_of("+-", at), text.size());
    const std::string word = text.substr(at, end - at);
    if (word.empty()) return STATUS_ILLEGAL_OPERAND;
    OperandTerm term;
    term.minus = minus;
    if (parseNumber(word, term.number) != STATUS_OK) {
      term.label = labels.firstNamed(word);
      if (term.label < 0) return STATUS_ILLEGAL_OPERAND;
    }
    terms.push_back(term);
    if (end == text.size()) break;
    minus = text[end] == '-';
    at = end + 1;
  }
  // A lone number is the number itself.
  if (terms.size() == 1 && terms[0].label < 0 && !terms[0].minus) terms.clear();
  return STATUS_OK;
}

// OPERAND address,text: the operand of the instruction at the address is
// written as the text (a number, a label, or labels and numbers added).
int operandStatement(SymbolReading& reader) {
  SymbolLine& line = reader.line;
  if (line.operand2.empty() || line.operand3.empty() || !line.operand4.empty()) return STATUS_ILLEGAL_OPERAND;
  OperandNote note;
  note.declared = true;
  if (int r = noteValue(reader, line.operand2, note.address)) return r;
  if (int r = noteValue(reader, line.operand3, note.value)) return r;
  if (int r = operandTerms(reader.labels, line.operand3, note.terms)) return r;
  if (reader.operandNotes) reader.operandNotes->byAddress[note.address] = note;
  return STATUS_OK;
}

// INLINE routine,count or INLINE routine,TEXT (ZERO, BIT7): every CALL and
// RST of the routine is followed by data it reads.
int inlineStatement(SymbolReading& reader) {
  SymbolLine& line = reader.line;
  if (line.operand2.empty() || line.operand3.empty() || !line.operand4.empty()) return STATUS_ILLEGAL_OPERAND;
  std::uint32_t routine = 0;
  if (int r = noteValue(reader, line.operand2, routine)) return r;
  InlineNote note;
  note.declared = true;
  std::string word;
  copyUpper(word, line.operand3);
  bool named = false;
  for (const InlineKindRow& row : INLINE_KIND_WORDS) {
    if (word == row.word) {
      note.kind = row.kind;
      named = true;
    }
  }
  if (!named) {
    if (int r = noteValue(reader, line.operand3, note.count)) return r;
    if (note.count == 0 || note.count > INLINE_COUNT_LIMIT) return STATUS_ILLEGAL_OPERAND;
  }
  if (reader.flowNotes) reader.flowNotes->inlineData[routine] = note;
  return STATUS_OK;
}

// NOENTRY address: the trace never takes the address for the start of a routine.
int noEntryStatement(SymbolReading& reader) {
  SymbolLine& line = reader.line;
  if (line.operand2.empty() || !line.operand3.empty()) return STATUS_ILLEGAL_OPERAND;
  std::uint32_t address = 0;
  if (int r = noteValue(reader, line.operand2, address)) return r;
  if (reader.flowNotes) reader.flowNotes->neverEnter.insert(address);
  return STATUS_OK;
}

struct NoteStatementRow {
  const char* keyword;
  int (*read)(SymbolReading&);
};
constexpr NoteStatementRow NOTE_STATEMENTS[] = {
    {"OPERAND", operandStatement},
    {"INLINE", inlineStatement},
    {"NOENTRY", noEntryStatement},
};

std::string inlineText(const InlineNote& note) {
  for (const InlineKindRow& row : INLINE_KIND_WORDS) {
    if (row.kind == note.kind) return row.word;
  }
  return std::to_string(note.count);
}
}  // namespace

int noteStatement(SymbolReading& reader, const std::string& keyword) {
  for (const NoteStatementRow& row : NOTE_STATEMENTS) {
    if (keyword == row.keyword) return row.read(reader);
  }
  return NOT_A_NOTE;
}

std::string noteStatementsText(const LabelTable& labels, const OperandNotes& operands, const FlowNotes& flow) {
  std::string text;
  for (const auto& [address, note] : operands.byAddress) {
    text += format("\tOPERAND\t%s,%s\n", hexAddress(address).c_str(), operandNoteText(labels, note).c_str());
  }
  for (const auto& [routine, note] : flow.inlineData) {
    text += format("\tINLINE\t%s,%s\n", hexAddress(routine).c_str(), inlineText(note).c_str());
  }
  for (const std::uint32_t address : flow.neverEnter) text += format("\tNOENTRY\t%s\n", hexAddress(address).c_str());
  return text;
}
