#pragma once
#include <string>

struct Run;
// Reads "symbol.h" when it exists: 1 when there is none or it was read to its
// end, otherwise the code of the error that stopped it (already reported).
int readSymbolFile(Run& run);

// Splits one line of the symbol file into run.line: label, operand1..4 (the
// first word, then the values) and comment. 0 or the status code of the fault.
int tokenizeLine(Run& run, const std::string& text);

// 0 "#IF", 1 "#ELSE", 2 "#ENDIF" for the upper-case keyword; 12 otherwise.
int directiveCode(const std::string& keyword);
