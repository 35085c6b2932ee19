#include "image/raw.h"

#include <string>

#include "common/output_check.h"
#include "front/run.h"
#include "image/hex_fields.h"
#include "image/intel_hex.h"
#include "image/line_reader.h"

namespace {

void takeAddresses(Run& run) {
  run.image.start = run.options.address(0);
  if (run.options.addressCount >= 2) run.image.exec = run.options.address(1);
}

// Stores the pairs of one line; false after a reported failure.
bool storePairs(Run& run, const std::string& line) {
  MemoryImage& image = run.image;
  for (std::size_t i = 0; i < line.size(); i += 2) {
    std::uint32_t value = 0;
    if (!readHexField(line, i, 2, value)) {
      say(run, "%s", line.c_str());
      say(run, "Illigal data\n");
      return false;
    }
    if (image.length == image.capacity) {
      say(run, "%s\n", line.c_str());
      say(run, "Buffer over flow.\n");
      return false;
    }
    image.data[image.length++] = static_cast<std::uint8_t>(value);
  }
  return true;
}
}  // namespace

int loadBinary(Run& run) {
  if (run.options.addressCount == 0) {
    say(run, "Address not defined.\n");
    return 1;
  }
  takeAddresses(run);
  std::FILE* in = run.inputFile;
  if (std::fseek(in, 0, SEEK_END) != 0) {
    say(run, "File seek error.\n");
    return 1;
  }
  long size = std::ftell(in);
  if (size < 0 || std::fseek(in, 0, SEEK_SET) != 0) {
    say(run, "File seek error.\n");
    return 1;
  }
  std::uint32_t room = ADDRESS_SPACE - run.image.start;
  std::uint32_t capacity =
      static_cast<unsigned long>(size) < room ? static_cast<std::uint32_t>(size) : room;
  if (capacity == 0) {
    // An empty file gives nothing to read: the run fails here.
    say(run, "File read error.\n");
    return 1;
  }
  run.image.allocate(capacity);
  if (std::fread(run.image.data.data(), 1, capacity, in) != capacity) {
    say(run, "File read error.\n");
    return 1;
  }
  run.image.length = capacity;
  run.image.end = run.image.start + run.image.length - 1;
  return 0;
}

int loadHexText(Run& run) {
  std::FILE* in = run.inputFile;
  std::string first;
  if (readPackedLine(in, first) == LINE_READ_ERROR) {
    say(run, "File read error.\n");
    return 1;
  }
  if (!first.empty() && first[0] == ':') return loadIntelHex(run);
  if (std::fseek(in, 0, SEEK_SET) != 0) {
    say(run, "File seek error.\n");
    return 1;
  }
  if (run.options.addressCount == 0) {
    say(run, "Address not defined.\n");
    return 1;
  }
  takeAddresses(run);
  run.image.allocate(ADDRESS_SPACE - run.image.start);
  int result = LINE_READ;
  std::string line;
  while (result == LINE_READ) {
    line.clear();
    result = readPackedLine(in, line);
    if (result == LINE_TOO_LONG) {
      // Cutting the line here would drop the rest of the file unnoticed.
      say(run, "%s\n", line.c_str());
      say(run, "Line Length is Too Long\n");
      return 1;
    }
    if (result == LINE_READ_ERROR) {
      say(run, "File read error.\n");
      return 1;
    }
    if (line.empty()) continue;
    if (!storePairs(run, line)) return 1;
  }
  run.image.end = run.image.start + run.image.length - 1;
  return 0;
}

int writeBinary(Run& run) {
  run.outputFile.write(run.image.data.data(), run.image.length);
  if (!outputWritten(run.outputFile, run.console)) return 1;
  say(run, "Bin File Created.\n");
  return 0;
}
