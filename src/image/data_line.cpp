#include "image/data_line.h"

#include <cstdio>

#include "image/load_input.h"
#include "image/line_reader.h"

int readDataLine(const LoadInput& input, std::string& line) {
  line.clear();
  std::FILE* file = input.file;
  int ending = 0;
  int result = readPackedLine(file, line, ending);
  if (result == LINE_TOO_LONG) {
    say(input.console, "%s\n", line.c_str());
    say(input.console, "Line Length is Too Long\n");
    return DATA_LINE_FAILED;
  }
  if (result == LINE_READ_ERROR) {
    say(input.console, "File read error.\n");
    return DATA_LINE_FAILED;
  }
  if (result == LINE_END_OF_FILE) return DATA_LINE_LAST;
  if (ending == '\r') {
    int next = std::getc(file);
    if (next == EOF && std::ferror(file)) {
      say(input.console, "File read error.\n");
      return DATA_LINE_FAILED;
    }
    if (next != '\n' && next != EOF) std::ungetc(next, file);
  }
  return DATA_LINE_READ;
}
