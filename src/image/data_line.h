#pragma once
// One line of a text transfer format, as the format loaders read it.
#include <string>

#include "image/load_input.h"

enum DataLineResult : int {
  DATA_LINE_READ = 0,     // a line end ended the line; more may follow
  DATA_LINE_LAST = 1,     // end of file (or 1AH): the line is the last one
  DATA_LINE_FAILED = -1,  // the failure has been reported
};

// Reads one packed line (blanks dropped, ended also at "'" and ";") from the
// input file into `line`, which it clears first.
// - The line feed of a carriage return + line feed pair is passed over, so a
//   CR LF file gives no empty line after each of its lines.
// - A line that reaches the reader's limit is printed with
//   "Line Length is Too Long" and fails: cutting it would drop the rest of
//   the file unnoticed.
int readDataLine(const LoadInput& input, std::string& line);
