#pragma once
// The statements that comment any address:
//   COMMENT addr ;text   the text at the end of the line that holds addr
//   BLOCK addr ;text     one line of a block of comment lines above addr
// Each is one row of the table in comment_statements.cpp.
#include <string>

#include "symbols/symbol_file.h"

// The reader of the statement whose upper-case keyword this is; nullptr
// for any other keyword.
using StatementReader = int (*)(SymbolReading& reader);
StatementReader commentStatementReader(const std::string& keyword);

// The comments as these statements, by address (each address's block lines
// in their order, then its end-of-line comment), for /sym: read back, they
// give the same comments.
std::string commentStatementsText(const LineComments& comments);
