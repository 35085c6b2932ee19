#include "image/intel_hex.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "front/output_check.h"
#include "front/run.h"
#include "common/text_format.h"
#include "image/data_line.h"
#include "image/hex_fields.h"

namespace {
constexpr std::uint32_t BYTES_PER_RECORD = 16;
constexpr std::uint32_t LAST_ADDRESS = 0xFFFF;
constexpr std::uint32_t TYPE_DATA = 0;
constexpr std::uint32_t TYPE_END_OF_FILE = 1;
constexpr std::uint32_t TYPE_LAST_KNOWN = 5;

// The records beside data and end of file that other tools write: an
// extended base (segment or upper linear address) that only zero keeps in
// the 64 KB space, or a start address.
enum class Meaning { BASE, START };
struct RecordShape {
  Meaning meaning;
  std::uint32_t count;          // value bytes the record holds
  std::uint32_t segmentFactor;  // weight of the first word (segment or high half)
};
// Indexed by record type; types 0 and 1 are read on their own.
constexpr RecordShape SHAPES[TYPE_LAST_KNOWN + 1] = {
    {Meaning::BASE, 0, 0},     {Meaning::BASE, 0, 0},
    {Meaning::BASE, 2, 16},    // extended segment address: base = segment * 16
    {Meaning::START, 4, 16},   // start segment address: CS * 16 + IP
    {Meaning::BASE, 2, 65536}, // extended linear address: base = upper half << 16
    {Meaning::START, 4, 65536} // start linear address: 32 bits
};

// Positions of the fields in a packed record line.
constexpr std::size_t COUNT_AT = 1;
constexpr std::size_t ADDRESS_AT = 3;
constexpr std::size_t TYPE_AT = 7;
constexpr std::size_t DATA_AT = 9;

enum class Pass { RANGE, STORE };

struct Range {
  std::uint32_t lowest = LAST_ADDRESS;
  std::uint32_t highest = 0;
  std::uint32_t stopType = TYPE_DATA;  // the type of the record that ended the pass
  std::string lastLine;                // the packed line read last
  bool hasStart = false;               // a start address record was read
  std::uint64_t start = 0;
};

std::uint32_t checksumOf(std::uint32_t sum) { return (0x100 - sum % 256) % 256; }

bool overflow(Run& run, const std::string& line) {
  say(run, "%s\n", line.c_str());
  say(run, "Buffer over flow.\n");
  return false;
}

// Reads the bytes and the checksum of a record and checks the sum; false
// after a reported failure.
bool readRecordBytes(Run& run, const std::string& line, std::uint32_t count, std::uint32_t address,
                     std::uint32_t type, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::uint32_t sum = count + (address >> 8) + address % 256 + type;
  for (std::uint32_t i = 0; i <= count; ++i) {
    std::uint32_t value = 0;
    if (!readHexField(line, DATA_AT + 2 * i, 2, value)) {
      say(run, "%s", line.c_str());
      say(run, "Illigal data\n");
      return false;
    }
    if (i == count) {
      std::uint32_t expected = checksumOf(sum);
      if (expected != value) {
        say(run, "%s\n", line.c_str());
        say(run, "Sum Error. %d %x %x\n", static_cast<int>(count), expected, value);
        return false;
      }
      break;
    }
    bytes.push_back(static_cast<std::uint8_t>(value));
    sum += value;
  }
  return true;
}

// Copies the data bytes of a record into the image; false after a reported
// failure.
bool storeRecord(Run& run, const std::string& line, std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
  MemoryImage& image = run.image;
  for (std::uint32_t i = 0; i < bytes.size(); ++i) {
    std::uint32_t index = address - image.start + i;
    // Only a file that changed between the two passes gets here.
    if (address < image.start || index >= image.length) return overflow(run, line);
    image.data[index] = bytes[i];
  }
  return true;
}

// The value of a base or start address record: the first word weighted by
// the shape, plus the second word; false (reported) when its fields are
// unreadable or it has the wrong size.
bool readRecordValue(Run& run, const std::string& line, std::uint32_t count, const RecordShape& shape,
                     std::uint64_t& value) {
  std::uint32_t first = 0, second = 0;
  const bool readable = count == shape.count && readHexField(line, DATA_AT, 4, first) &&
                        (count < 4 || readHexField(line, DATA_AT + 4, 4, second));
  if (!readable) {
    say(run, "%s\n", line.c_str());
    say(run, "Illigal data\n");
    return false;
  }
  value = count == 2 ? std::uint64_t{first} * shape.segmentFactor
                     : std::uint64_t{first} * shape.segmentFactor + second;
  return true;
}

// One reading of the file from its current position. The range pass finds the
// address range, the store pass fills the image; false after a failure
// (a line that is no record fails without a message).
bool readRecords(Run& run, Pass pass, Range& range) {
  std::string& line = range.lastLine;
  int result = DATA_LINE_READ;
  while (result == DATA_LINE_READ) {
    result = readDataLine(run, line);
    if (result == DATA_LINE_FAILED) return false;
    if (line.empty()) continue;
    if (line[0] != ':') return false;
    std::uint32_t count = 0, type = 0, address = 0;
    if (!readHexField(line, COUNT_AT, 2, count)) {
      say(run, "%s\n", line.c_str());
      say(run, "Illigal data\n");
      return false;
    }
    if (!readHexField(line, TYPE_AT, 2, type)) {
      say(run, "%s\n", line.c_str());
      say(run, "Illigal type\n");
      return false;
    }
    if (type == TYPE_END_OF_FILE || type > TYPE_LAST_KNOWN) {
      range.stopType = type;
      return true;
    }
    if (!readHexField(line, ADDRESS_AT, 4, address)) {
      say(run, "%s\n", line.c_str());
      say(run, "Illigal address\n");
      return false;
    }
    if (pass == Pass::STORE) {
      std::vector<std::uint8_t> bytes;
      if (!readRecordBytes(run, line, count, address, type, bytes)) return false;
      if (type == TYPE_DATA && !storeRecord(run, line, address, bytes)) return false;
      continue;
    }
    if (type == TYPE_DATA) {
      if (address < range.lowest) range.lowest = address;
      std::uint32_t last = address + count - 1;  // a count of 0 at 0 wraps: out of range
      if (last > range.highest) range.highest = last;
      continue;
    }
    const RecordShape& shape = SHAPES[type];
    std::uint64_t value = 0;
    if (!readRecordValue(run, line, count, shape, value)) return false;
    if (shape.meaning == Meaning::BASE && value != 0) return overflow(run, line);
    if (shape.meaning == Meaning::START) {
      range.hasStart = true;
      range.start = value;
    }
  }
  return true;
}

bool rewind(Run& run) {
  if (std::fseek(run.inputFile, 0, SEEK_SET) == 0) return true;
  say(run, "File seek error.\n");
  return false;
}
}  // namespace

int loadIntelHex(Run& run) {
  if (!rewind(run)) return 1;
  MemoryImage& image = run.image;
  if (run.options.addressCount != 0) image.exec = run.options.address(0);
  image.length = 0;

  Range range;
  if (!readRecords(run, Pass::RANGE, range)) return 1;
  if (range.stopType > TYPE_END_OF_FILE) {
    say(run, "%s\n", range.lastLine.c_str());
    say(run, "Illigal Type = %02x\n", range.stopType);
    return 1;
  }
  if (range.highest > LAST_ADDRESS) {
    say(run, "%s\n", range.lastLine.c_str());
    say(run, "Illigal Address\n");
    return 1;
  }
  if (range.highest + 1 < range.lowest) {
    say(run, "Output Buffer Not Allocated.\n");
    return 1;
  }
  image.start = range.lowest;
  image.end = range.highest;
  std::uint32_t length = image.end - image.start + 1;
  image.allocate(length + 1);
  image.length = length;

  if (!rewind(run)) return 1;
  if (!readRecords(run, Pass::STORE, range)) return 1;
  // A start address beyond the 64 KB space is outside the image and, like
  // any execute address there, not kept.
  if (run.options.addressCount == 0 && range.hasStart) {
    image.exec = range.start <= LAST_ADDRESS ? static_cast<std::uint32_t>(range.start) : 0;
  }
  return 0;
}

int writeIntelHex(Run& run) {
  const MemoryImage& image = run.image;
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; i < image.length; ++i) {
    if (i % BYTES_PER_RECORD == 0) {
      std::uint32_t count = image.length - i < BYTES_PER_RECORD ? image.length - i : BYTES_PER_RECORD;
      std::uint32_t address = image.start + i;
      run.outputFile.write(format(":%02X%04X00", count, address));
      sum = count + (address >> 8) + address % 256;
    }
    run.outputFile.write(format("%02X", image.data[i]));
    sum += image.data[i];
    if ((i + 1) % BYTES_PER_RECORD == 0) run.outputFile.write(format("%02X\n", checksumOf(sum)));
  }
  if (image.length % BYTES_PER_RECORD != 0) run.outputFile.write(format("%02X\n", checksumOf(sum)));
  run.outputFile.write(format("%s", ":00000001FF\n"));
  if (!outputWritten(run)) return 1;
  say(run, "INTEL HEX format File Created.\n");
  return 0;
}
