#include "image/raw.h"

#include <string>

#include "common/output_check.h"
#include "image/load_input.h"
#include "image/hex_fields.h"
#include "image/intel_hex.h"
#include "image/line_reader.h"

namespace {

void takeAddresses(const LoadInput& input, MemoryImage& image) {
  image.start = input.address(0);
  if (input.addresses.size() >= 2) image.exec = input.address(1);
}

// Stores the pairs of one line; false after a reported failure.
bool storePairs(const LoadInput& input, MemoryImage& image, const std::string& line) {
  for (std::size_t i = 0; i < line.size(); i += 2) {
    std::uint32_t value = 0;
    if (!readHexField(line, i, 2, value)) {
      say(input.console, "%s", line.c_str());
      say(input.console, "Illigal data\n");
      return false;
    }
    if (image.length == image.capacity) {
      say(input.console, "%s\n", line.c_str());
      say(input.console, "Buffer over flow.\n");
      return false;
    }
    image.data[image.length++] = static_cast<std::uint8_t>(value);
  }
  return true;
}
}  // namespace

bool loadBinary(const LoadInput& input, MemoryImage& image) {
  if (input.addresses.size() == 0) {
    say(input.console, "Address not defined.\n");
    return false;
  }
  takeAddresses(input, image);
  std::FILE* in = input.file;
  if (std::fseek(in, 0, SEEK_END) != 0) {
    say(input.console, "File seek error.\n");
    return false;
  }
  long size = std::ftell(in);
  if (size < 0 || std::fseek(in, 0, SEEK_SET) != 0) {
    say(input.console, "File seek error.\n");
    return false;
  }
  std::uint32_t room = ADDRESS_SPACE - image.start;
  std::uint32_t capacity =
      static_cast<unsigned long>(size) < room ? static_cast<std::uint32_t>(size) : room;
  if (capacity == 0) {
    // An empty file gives nothing to read: the run fails here.
    say(input.console, "File read error.\n");
    return false;
  }
  image.allocate(capacity);
  if (std::fread(image.data.data(), 1, capacity, in) != capacity) {
    say(input.console, "File read error.\n");
    return false;
  }
  image.length = capacity;
  image.end = image.start + image.length - 1;
  return true;
}

bool loadHexText(const LoadInput& input, MemoryImage& image) {
  std::FILE* in = input.file;
  std::string first;
  if (readPackedLine(in, first) == LINE_READ_ERROR) {
    say(input.console, "File read error.\n");
    return false;
  }
  if (!first.empty() && first[0] == ':') return loadIntelHex(input, image);
  if (std::fseek(in, 0, SEEK_SET) != 0) {
    say(input.console, "File seek error.\n");
    return false;
  }
  if (input.addresses.size() == 0) {
    say(input.console, "Address not defined.\n");
    return false;
  }
  takeAddresses(input, image);
  image.allocate(ADDRESS_SPACE - image.start);
  int result = LINE_READ;
  std::string line;
  while (result == LINE_READ) {
    line.clear();
    result = readPackedLine(in, line);
    if (result == LINE_TOO_LONG) {
      // Cutting the line here would drop the rest of the file unnoticed.
      say(input.console, "%s\n", line.c_str());
      say(input.console, "Line Length is Too Long\n");
      return false;
    }
    if (result == LINE_READ_ERROR) {
      say(input.console, "File read error.\n");
      return false;
    }
    if (line.empty()) continue;
    if (!storePairs(input, image, line)) return false;
  }
  image.end = image.start + image.length - 1;
  return true;
}

bool writeBinary(const MemoryImage& image, OutputFile& out, Console& console) {
  out.write(image.data.data(), image.length);
  if (!outputFinished(out, console)) return false;
  say(console, "Bin File Created.\n");
  return true;
}
