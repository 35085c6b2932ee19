#include "image/data_line.h"

#include <cstdio>

#include "front/run.h"
#include "image/line_reader.h"

namespace {
// True when the character that ended the line just read was a carriage return.
bool endedAtCarriageReturn(std::FILE* file) {
  if (std::fseek(file, -1, SEEK_CUR) != 0) return false;
  return std::getc(file) == '\r';
}
}  // namespace

int readDataLine(Run& run, std::string& line) {
  line.clear();
  std::FILE* file = run.inputFile;
  int result = readPackedLine(file, line);
  if (result == LINE_TOO_LONG) {
    say(run, "%s\n", line.c_str());
    say(run, "Line Length is Too Long\n");
    return DATA_LINE_FAILED;
  }
  if (result == LINE_END_OF_FILE) return DATA_LINE_LAST;
  if (endedAtCarriageReturn(file)) {
    int next = std::getc(file);
    if (next != '\n' && next != EOF) std::ungetc(next, file);
  }
  return DATA_LINE_READ;
}
