#pragma once
// The statements that annotate the program rather than name it: how an
// instruction's operand is written (OPERAND), the data behind the calls
// of a routine (INLINE) and addresses never to be entered (NOENTRY). Each
// statement is one row of a table, with its reader; the writer puts them
// back into a symbol file in the same form.
#include <string>

#include "labels/flow_notes.h"
#include "labels/label_table.h"
#include "labels/operand_notes.h"
#include "symbols/symbol_file.h"

// What noteStatement answers for a line that is none of its statements.
constexpr int NOT_A_NOTE = -2;

// Reads the line at hand when its upper-case keyword is one of the
// statements: 0, or the status code that stops the reading; NOT_A_NOTE for
// any other keyword.
int noteStatement(SymbolReading& reader, const std::string& keyword);

// The statements of the notes, by address: OPERAND, then INLINE, then
// NOENTRY lines. Behind every label, so that an operand naming one reads back.
std::string noteStatementsText(const LabelTable& labels, const OperandNotes& operands, const FlowNotes& flow);
