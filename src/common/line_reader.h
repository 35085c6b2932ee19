#pragma once
// The two readers of one text line of at most LINE_LIMIT characters.
#include <cstdio>
#include <string>

constexpr int LINE_LIMIT = 256;

enum LineResult : int {
  LINE_READ = 0,      // a line end ended the line
  LINE_END_OF_FILE = 1,  // end of file or 1AH; characters read before it stay in the buffer
  LINE_TOO_LONG = 2,  // LINE_LIMIT characters without an end
  LINE_READ_ERROR = 3,  // the file could not be read on; what was read stays in the buffer
};

// Appends the characters of one line to `line` (which the caller clears);
// carriage returns are dropped but count toward the limit.
int readLine(std::FILE* file, std::string& line);

// As readLine, without blanks and tabs, and ended also by a carriage return,
// an apostrophe or a semicolon (the rest of the physical line comes next).
int readPackedLine(std::FILE* file, std::string& line);
// As above; `ending` receives the character that ended a LINE_READ line, so
// that a caller can look at it without stepping back in the file.
int readPackedLine(std::FILE* file, std::string& line, int& ending);
