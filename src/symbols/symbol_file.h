#pragma once
#include <string>

struct Run;

// The symbol file or an include could not be read to its end: unlike an error
// in its text this ends the run, which would otherwise go on with half of it.
constexpr int SYMBOL_FILE_READ_ERROR = -1;

// Reads "symbol.h" when it exists: 1 when there is none or it was read to its
// end, SYMBOL_FILE_READ_ERROR, otherwise the code of the error that stopped it
// (already reported).
int readSymbolFile(Run& run);

// Splits one line of the symbol file into run.line: label, operand1..4 (the
// first word, then the values) and comment. 0 or the status code of the fault.
int tokenizeLine(Run& run, const std::string& text);

// 0 "#IF", 1 "#ELSE", 2 "#ENDIF" for the upper-case keyword; 12 otherwise.
int directiveCode(const std::string& keyword);
