/*
 * Wraps readPackedLine for the format loaders, turning its result into a DataLineResult and
 * reporting each failure before returning DATA_LINE_FAILED.
 */
#include "image/data_line.h"

#include <cstdio>

#include "common/line_reader.h"
#include "image/load_input.h"
#include "image/load_report.h"

int readDataLine(const LoadInput& input, std::string& line) {
  line.clear();
  std::FILE* file = input.file;
  int ending = 0;
  int result = readPackedLine(file, line, ending);
  if (result == LINE_TOO_LONG) {
    sayLineFault(input, line, "Line Length is Too Long\n");
    return DATA_LINE_FAILED;
  }
  if (result == LINE_READ_ERROR) {
    sayFileFault(input, "File read error.\n", "the file could not be read to its end");
    return DATA_LINE_FAILED;
  }
  if (result == LINE_END_OF_FILE) return DATA_LINE_LAST;
  // After a carriage return one more character is read: a line feed is dropped so CR LF ends a
  // single line, anything else is pushed back, and a read error fails.
  if (ending == '\r') {
    int next = std::getc(file);
    if (next == EOF && std::ferror(file)) {
      sayFileFault(input, "File read error.\n", "the file could not be read to its end");
      return DATA_LINE_FAILED;
    }
    if (next != '\n' && next != EOF) std::ungetc(next, file);
  }
  return DATA_LINE_READ;
}
