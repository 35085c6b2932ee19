#include "image/pj_hex.h"

#include <cstdint>
#include <string>
#include <vector>

#include "common/output_check.h"
#include "image/load_input.h"
#include "image/load_report.h"
#include "common/text_format.h"
#include "image/data_line.h"
#include "image/hex_fields.h"
#include "image/intel_hex.h"

namespace {
constexpr std::uint32_t LAST_ADDRESS = 0xFFFF;
constexpr std::uint32_t BYTES_PER_LINE = 8;
constexpr std::size_t ADDRESS_DIGITS = 4;
constexpr std::size_t CHECKSUM_DIGITS = 2;
// The shortest line: a four-digit address and a two-digit checksum, no data.
constexpr std::size_t SHORTEST_LINE = ADDRESS_DIGITS + CHECKSUM_DIGITS;

bool isSeparator(char c) { return c == ':' || c == ','; }

struct Reader {
  bool started = false;
  std::uint32_t expected = 0;  // the address of the next byte
  bool skipped = false;        // a line started beyond the expected address
  std::vector<std::uint8_t> stored;  // 1 for each image offset a line filled
};

void illegal(const LoadInput& input, const std::string& line, const char* message) {
  sayLineFault(input, line, message);
}

// Checks and stores one dump line; false after a reported failure.
bool loadDumpLine(const LoadInput& input, MemoryImage& image, Reader& reader, const std::string& line) {
  std::uint32_t address = 0;
  if (!readHexField(line, 0, ADDRESS_DIGITS, address)) {
    illegal(input, line, "Illigal Address\n");
    return false;
  }
  if (!reader.started) {
    reader.started = true;
    reader.expected = address;
    image.start = address;
    image.allocate(ADDRESS_SPACE - address);
    reader.stored.assign(image.capacity, 0);
  }
  // A line further on leaves a gap (what /pj writes for an image with
  // gaps) once it stores a byte; one that goes back would overwrite what
  // was read.
  if (address < reader.expected) {
    sayLineFault(input, line, format("Illigal Address %x %x\n", reader.expected, address));
    return false;
  }
  // A line too short for its address and checksum has no checksum field.
  std::uint32_t checksum = 0;
  std::size_t n = line.size();
  if (n < SHORTEST_LINE || !readHexField(line, n - CHECKSUM_DIGITS, CHECKSUM_DIGITS, checksum)) {
    illegal(input, line, "Illigal data\n");
    return false;
  }
  std::size_t first = isSeparator(line[ADDRESS_DIGITS]) ? ADDRESS_DIGITS + 1 : ADDRESS_DIGITS;
  std::size_t past = isSeparator(line[n - 3]) ? n - 3 : n - 2;
  std::string digits = past > first ? line.substr(first, past - first) : std::string();

  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    std::uint32_t value = 0;
    if (!readHexField(digits, i, 2, value)) {
      illegal(input, line, "Illigal data\n");
      return false;
    }
    if (reader.expected < address) {
      reader.skipped = true;
      image.length = address - image.start;
      reader.expected = address;
    }
    if (reader.expected > LAST_ADDRESS || image.length >= image.capacity) {
      illegal(input, line, "Buffer over flow.\n");
      return false;
    }
    reader.stored[image.length] = 1;
    image.data[image.length++] = static_cast<std::uint8_t>(value);
    ++reader.expected;
    sum += value;
  }
  if (sum % 256 != checksum) {
    sayLineFault(input, line, format("Sum Error. %d %x %x\n", static_cast<int>(digits.size()), sum, checksum));
    return false;
  }
  return true;
}
}  // namespace

bool loadPjHex(const LoadInput& input, MemoryImage& image) {
  if (input.addresses.size() != 0) image.exec = input.address(0);
  image.length = 0;

  Reader reader;
  std::string line;
  int result = DATA_LINE_READ;
  while (result == DATA_LINE_READ) {
    result = readDataLine(input, line);
    if (result == DATA_LINE_FAILED) return false;
    if (line.empty()) continue;
    if (line[0] == ':') return loadIntelHex(input, image);
    if (!loadDumpLine(input, image, reader, line)) return false;
  }
  image.end = image.start + image.length - 1;
  if (reader.skipped) image.loaded.assign(reader.stored.begin(), reader.stored.begin() + image.length);
  return true;
}

bool writePjHex(const MemoryImage& image, OutputFile& out, Console& console) {
  // Each loaded block starts its own lines; the bytes between blocks were
  // never loaded and get none.
  for (const AddressRange& block : image.blocks()) {
    const std::uint32_t blockLength = block.last - block.first + 1;
    const std::uint32_t base = block.first - image.start;
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < blockLength; ++i) {
      if (i % BYTES_PER_LINE == 0) out.write(format("%04X ", block.first + i));
      const std::uint8_t byte = image.data[base + i];
      out.write(format("%02X", byte));
      sum += byte;
      if ((i + 1) % BYTES_PER_LINE == 0) {
        out.write(format(":%02X\n", sum % 256));
        sum = 0;
      }
    }
    if (blockLength % BYTES_PER_LINE != 0) out.write(format(":%02X\n", sum % 256));
  }
  if (!outputFinished(out, console)) return false;
  say(console, "PJ HEX format File Created.\n");
  return true;
}
