#include "common/line_reader.h"

namespace {
constexpr int END_OF_TEXT = 0x1A;

// The result for a character that ends the text: a read error is no end.
int endOfText(std::FILE* file) { return std::ferror(file) ? LINE_READ_ERROR : LINE_END_OF_FILE; }
}  // namespace

// Characters one by one, without taking the stream's lock each time: nothing
// else reads these streams, and a symbol file may hold many thousand lines.
int readLine(std::FILE* file, std::string& line) {
  // Gathered here and appended once: symbol files run to many thousand lines.
  char text[LINE_LIMIT];
  std::size_t kept = 0;
  int result = LINE_TOO_LONG;
  for (int taken = 0; taken < LINE_LIMIT; ++taken) {
    int c = getc_unlocked(file);
    // Everything that ends a line or is left out lies at or below 1AH.
    if (c > END_OF_TEXT) {
      text[kept++] = static_cast<char>(c);
      continue;
    }
    if (c == EOF) {
      result = endOfText(file);
      break;
    }
    if (c == END_OF_TEXT) {
      result = LINE_END_OF_FILE;
      break;
    }
    if (c == '\n') {
      result = LINE_READ;
      break;
    }
    if (c == '\r') continue;
    text[kept++] = static_cast<char>(c);
  }
  line.append(text, kept);
  return result;
}

int readPackedLine(std::FILE* file, std::string& line, int& ending) {
  for (int taken = 0; taken < LINE_LIMIT; ++taken) {
    int c = getc_unlocked(file);
    if (c == EOF) return endOfText(file);
    if (c == END_OF_TEXT) return LINE_END_OF_FILE;
    if (c == '\n' || c == '\r' || c == '\'' || c == ';') {
      ending = c;
      return LINE_READ;
    }
    if (c == ' ' || c == '\t') continue;
    line.push_back(static_cast<char>(c));
  }
  return LINE_TOO_LONG;
}

int readPackedLine(std::FILE* file, std::string& line) {
  int ending = 0;
  return readPackedLine(file, line, ending);
}
