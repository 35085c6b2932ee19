#include "image/intel_hex.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/output_check.h"
#include "image/load_input.h"
#include "image/load_report.h"
#include "common/text_format.h"
#include "image/data_line.h"
#include "image/hex_fields.h"
#include "image/memory_image.h"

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

// What one reading of the records found: the address range, the bytes at
// their addresses, the start address, and the first record whose bytes or
// checksum are bad. That record is reported only after the whole range proved
// sound, so the messages come in the order of a range reading followed by a
// storing one.
struct Records {
  std::uint32_t lowest = LAST_ADDRESS;
  std::uint32_t highest = 0;
  std::uint32_t stopType = TYPE_DATA;  // the type of the record that ended the reading
  std::string lastLine;                // the packed line read last
  bool hasStart = false;               // a start address record was read
  std::uint64_t start = 0;
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(ADDRESS_SPACE, 0);
  std::vector<std::uint8_t> stored = std::vector<std::uint8_t>(ADDRESS_SPACE, 0);  // 1 where a record put a byte
  bool badRecord = false;
  std::string badRecordLine;     // the bad record and its message,
  std::string badRecordMessage;
  long badRecordEnd = 0;         // and where in the file it ended
};

std::uint32_t checksumOf(std::uint32_t sum) { return (0x100 - sum % 256) % 256; }

bool overflow(const LoadInput& input, const std::string& line) {
  sayLineFault(input, line, "Buffer over flow.\n");
  return false;
}

// Reads the bytes and the checksum of a record and checks the sum; false
// when the record is bad, with its report kept for later.
bool readRecordBytes(Records& records, const std::string& line, std::uint32_t count, std::uint32_t address,
                     std::uint32_t type, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::uint32_t sum = count + (address >> 8) + address % 256 + type;
  for (std::uint32_t i = 0; i <= count; ++i) {
    std::uint32_t value = 0;
    if (!readHexField(line, DATA_AT + 2 * i, 2, value)) {
      records.badRecordLine = line;
      records.badRecordMessage = "Illigal data\n";
      return false;
    }
    if (i == count) {
      std::uint32_t expected = checksumOf(sum);
      if (expected != value) {
        records.badRecordLine = line;
        records.badRecordMessage = format("Sum Error. %d %x %x\n", static_cast<int>(count), expected, value);
        return false;
      }
      break;
    }
    bytes.push_back(static_cast<std::uint8_t>(value));
    sum += value;
  }
  return true;
}

// Puts the data bytes of a record at their addresses; a later record wins
// where records overlap.
void storeRecord(Records& records, std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
  for (std::uint32_t i = 0; i < bytes.size(); ++i) {
    // A record that runs past the address space fails on its range.
    if (address + i < ADDRESS_SPACE) {
      records.bytes[address + i] = bytes[i];
      records.stored[address + i] = 1;
    }
  }
}

// The value of a base or start address record: the first word weighted by
// the shape, plus the second word; false (reported) when its fields are
// unreadable or it has the wrong size.
bool readRecordValue(const LoadInput& input, const std::string& line, std::uint32_t count, const RecordShape& shape,
                     std::uint64_t& value) {
  std::uint32_t first = 0, second = 0;
  const bool readable = count == shape.count && readHexField(line, DATA_AT, 4, first) &&
                        (count < 4 || readHexField(line, DATA_AT + 4, 4, second));
  if (!readable) {
    sayLineFault(input, line, "Illigal data\n");
    return false;
  }
  value = count == 2 ? std::uint64_t{first} * shape.segmentFactor
                     : std::uint64_t{first} * shape.segmentFactor + second;
  return true;
}

// Reads the records from the file's current position up to the end of the
// file or the first record that ends the reading; false after a reported
// failure (a line that is no record fails without a message).
bool readRecords(const LoadInput& input, Records& records) {
  std::string& line = records.lastLine;
  std::vector<std::uint8_t> bytes;
  int result = DATA_LINE_READ;
  while (result == DATA_LINE_READ) {
    result = readDataLine(input, line);
    if (result == DATA_LINE_FAILED) return false;
    if (line.empty()) continue;
    if (line[0] != ':') {
      // Not a record: the file (or its rest) is no Intel HEX.
      sayLineFault(input, line, "Illigal data\n");
      sayDetail(input.console, input.name + " is not Intel HEX here: every record line begins with ':'");
      return false;
    }
    std::uint32_t count = 0, type = 0, address = 0;
    if (!readHexField(line, COUNT_AT, 2, count)) {
      sayLineFault(input, line, "Illigal data\n");
      return false;
    }
    if (!readHexField(line, TYPE_AT, 2, type)) {
      sayLineFault(input, line, "Illigal type\n");
      return false;
    }
    if (type == TYPE_END_OF_FILE || type > TYPE_LAST_KNOWN) {
      records.stopType = type;
      return true;
    }
    if (!readHexField(line, ADDRESS_AT, 4, address)) {
      sayLineFault(input, line, "Illigal address\n");
      return false;
    }
    // Records after a bad one still count for the range and its checks,
    // which come first.
    const bool sound = !records.badRecord && readRecordBytes(records, line, count, address, type, bytes);
    if (!records.badRecord && !sound) {
      records.badRecord = true;
      records.badRecordEnd = std::ftell(input.file);
    }
    if (type == TYPE_DATA) {
      if (address < records.lowest) records.lowest = address;
      std::uint32_t last = address + count - 1;  // a count of 0 at 0 wraps: out of range
      if (last > records.highest) records.highest = last;
      if (sound) storeRecord(records, address, bytes);
      continue;
    }
    const RecordShape& shape = SHAPES[type];
    std::uint64_t value = 0;
    if (!readRecordValue(input, line, count, shape, value)) return false;
    if (shape.meaning == Meaning::BASE && value != 0) return overflow(input, line);
    if (shape.meaning == Meaning::START) {
      records.hasStart = true;
      records.start = value;
    }
  }
  return true;
}

bool rewind(const LoadInput& input) {
  if (std::fseek(input.file, 0, SEEK_SET) == 0) return true;
  sayFileFault(input, "File seek error.\n", "the file cannot be positioned");
  return false;
}
}  // namespace

bool loadIntelHex(const LoadInput& input, MemoryImage& image) {
  if (!rewind(input)) return false;
  if (input.addresses.size() != 0) image.exec = input.address(0);
  image.length = 0;

  Records records;
  if (!readRecords(input, records)) return false;
  if (records.stopType > TYPE_END_OF_FILE) {
    sayLineFault(input, records.lastLine, format("Illigal Type = %02x\n", records.stopType));
    return false;
  }
  if (records.highest > LAST_ADDRESS) {
    sayLineFault(input, records.lastLine, "Illigal Address\n");
    return false;
  }
  if (records.highest + 1 < records.lowest) {
    sayFileFault(input, "Output Buffer Not Allocated.\n", "the records leave no address range");
    return false;
  }
  if (records.badRecord) {
    // Back where the record ended, so that the report names its line.
    std::fseek(input.file, records.badRecordEnd, SEEK_SET);
    sayLineFault(input, records.badRecordLine, records.badRecordMessage);
    return false;
  }
  image.start = records.lowest;
  image.end = records.highest;
  std::uint32_t length = image.end - image.start + 1;
  image.allocate(length + 1);
  image.length = length;
  std::copy(records.bytes.begin() + image.start, records.bytes.begin() + image.end + 1, image.data.begin());
  // Bytes between the records were never in the file: the image keeps
  // which ones came from it, so that nothing is made up for the others.
  const auto storedFirst = records.stored.begin() + image.start;
  const auto storedPast = records.stored.begin() + image.end + 1;
  if (std::find(storedFirst, storedPast, 0) != storedPast) image.loaded.assign(storedFirst, storedPast);
  // A start address beyond the 64 KB space is outside the image and, like
  // any execute address there, not kept.
  if (input.addresses.size() == 0 && records.hasStart) {
    image.exec = records.start <= LAST_ADDRESS ? static_cast<std::uint32_t>(records.start) : 0;
  }
  return true;
}

bool writeIntelHex(const MemoryImage& image, OutputFile& out, Console& console) {
  // Each loaded block starts its own records; the bytes between blocks were
  // never loaded and get none.
  for (const AddressRange& block : image.blocks()) {
    const std::uint32_t blockLength = block.last - block.first + 1;
    const std::uint32_t base = block.first - image.start;
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < blockLength; ++i) {
      if (i % BYTES_PER_RECORD == 0) {
        std::uint32_t count = blockLength - i < BYTES_PER_RECORD ? blockLength - i : BYTES_PER_RECORD;
        std::uint32_t address = block.first + i;
        out.write(format(":%02X%04X00", count, address));
        sum = count + (address >> 8) + address % 256;
      }
      const std::uint8_t byte = image.data[base + i];
      out.write(format("%02X", byte));
      sum += byte;
      if ((i + 1) % BYTES_PER_RECORD == 0) out.write(format("%02X\n", checksumOf(sum)));
    }
    if (blockLength % BYTES_PER_RECORD != 0) out.write(format("%02X\n", checksumOf(sum)));
  }
  out.write(format("%s", ":00000001FF\n"));
  if (!outputFinished(out, console)) return false;
  say(console, "INTEL HEX format File Created.\n");
  return true;
}
