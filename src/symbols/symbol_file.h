#pragma once
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_identity.h"
#include "labels/data_areas.h"
#include "labels/flow_notes.h"
#include "labels/label_table.h"
#include "labels/operand_notes.h"
#include "labels/line_comments.h"
#include "symbols/symbol_line.h"
#include "symbols/symbol_reader_state.h"

// What reading the symbol file works on: the reader's own state, the labels
// and data areas it defines, the list of files read (the symbol file and
// every include are added), the console and the comments it puts on
// addresses; `line` is the line at hand.
struct SymbolReading {
  SymbolReaderState& state;
  LabelTable& labels;
  DataAreaList& areas;
  std::vector<FileRead>& filesRead;
  Console& console;
  LineComments& comments;
  SymbolLine line{};
  // The symbol file the user named (--symbols), which must then exist;
  // empty for "symbol.h", read only when it exists.
  std::string chosenFile{};
  // Where the OPERAND, INLINE and NOENTRY statements go; none are kept without.
  OperandNotes* operandNotes = nullptr;
  FlowNotes* flowNotes = nullptr;
};

// The symbol file or an include could not be read to its end: unlike an error
// in its text this ends the run, which would otherwise go on with half of it.
constexpr int SYMBOL_FILE_READ_ERROR = -1;

// Reads "symbol.h" when it exists (or the chosen file): 1 when there is none
// or it was read to its end, SYMBOL_FILE_READ_ERROR (also for a chosen file
// that cannot be opened), otherwise the code of the error that stopped it
// (already reported).
int readSymbolFile(SymbolReading& reading);

// Splits one line of the symbol file into `line` (which it adds to): label,
// operand1..4 (the first word, then the values) and comment. 0 or the status
// code of the fault.
int tokenizeLine(const std::string& text, SymbolLine& line);

// 0 "#IF", 1 "#ELSE", 2 "#ENDIF" for the upper-case keyword; 12 otherwise.
int directiveCode(const std::string& keyword);
