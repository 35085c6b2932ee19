/*
 * Reads one line from a stream onto the end of the string, which is not cleared first; EOF or
 * END_OF_TEXT means end of file, and LINE_LIMIT counts every byte taken.
 */
#include "image/line_reader.h"

namespace {
constexpr int END_OF_TEXT = 0x1A;
}

int readLine(std::FILE* file, std::string& line) {
  for (int taken = 0; taken < LINE_LIMIT; ++taken) {
    int c = std::getc(file);
    if (c == EOF || c == END_OF_TEXT) return LINE_END_OF_FILE;
    if (c == '\n') return LINE_READ;
    if (c == '\r') continue;
    line.push_back(static_cast<char>(c));
  }
  return LINE_TOO_LONG;
}

int readPackedLine(std::FILE* file, std::string& line) {
  for (int taken = 0; taken < LINE_LIMIT; ++taken) {
    int c = std::getc(file);
    if (c == EOF || c == END_OF_TEXT) return LINE_END_OF_FILE;
    // After a quote or ';' the rest of the text is read by the next call as a line of its own.
    if (c == '\n' || c == '\r' || c == '\'' || c == ';') return LINE_READ;
    if (c == ' ' || c == '\t') continue;
    line.push_back(static_cast<char>(c));
  }
  return LINE_TOO_LONG;
}
