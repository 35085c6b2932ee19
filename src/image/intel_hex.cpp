#include "image/intel_hex.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include <algorithm>

#include "common/output_check.h"
#include "common/run_context.h"
#include "common/text_format.h"
#include "image/data_line.h"
#include "image/hex_fields.h"

namespace {
constexpr std::uint32_t BYTES_PER_RECORD = 16;
constexpr std::uint32_t LAST_ADDRESS = 0xFFFF;
constexpr std::uint32_t TYPE_DATA = 0;
constexpr std::uint32_t TYPE_END_OF_FILE = 1;

// Positions of the fields in a packed record line.
constexpr std::size_t COUNT_AT = 1;
constexpr std::size_t ADDRESS_AT = 3;
constexpr std::size_t TYPE_AT = 7;
constexpr std::size_t DATA_AT = 9;

// What one reading of the records found: the address range, the bytes at
// their addresses and the first record whose bytes or checksum are bad. That
// record is reported only when the range is sound, as a second reading would.
struct Records {
  std::uint32_t lowest = LAST_ADDRESS;
  std::uint32_t highest = 0;
  std::uint32_t stopType = TYPE_DATA;  // the type of the record that ended the reading
  std::string lastLine;                // the packed line read last
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(ADDRESS_SPACE, 0);
  bool badRecord = false;
  std::string badRecordReport;  // the console text of the bad record
};

std::uint32_t checksumOf(std::uint32_t sum) { return (0x100 - sum % 256) % 256; }

// Puts the data bytes of a record at their addresses and checks its checksum;
// false when the record is bad, with its report kept.
bool storeRecord(Records& records, const std::string& line, std::uint32_t count, std::uint32_t address) {
  std::uint32_t sum = count + (address >> 8) + address % 256;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t value = 0;
    if (!readHexField(line, DATA_AT + 2 * i, 2, value)) {
      records.badRecordReport = line + "Illigal data\n";
      return false;
    }
    // A record that runs past the address space fails on its range.
    if (address + i < ADDRESS_SPACE) records.bytes[address + i] = static_cast<std::uint8_t>(value);
    sum += value;
  }
  std::uint32_t found = 0;
  if (!readHexField(line, DATA_AT + 2 * count, 2, found)) {
    records.badRecordReport = line + "Illigal data\n";
    return false;
  }
  std::uint32_t expected = checksumOf(sum);
  if (expected != found) {
    records.badRecordReport =
        line + "\n" + format("Sum Error. %d %x %x\n", static_cast<int>(count), expected, found);
    return false;
  }
  return true;
}

// Reads the records from the file's current position up to the first record
// that is not data; false after a failure (a line that is no record fails
// without a message).
bool readRecords(Run& run, Records& records) {
  std::string& line = records.lastLine;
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
    if (type != TYPE_DATA) {
      records.stopType = type;
      return true;
    }
    if (!readHexField(line, ADDRESS_AT, 4, address)) {
      say(run, "%s\n", line.c_str());
      say(run, "Illigal address\n");
      return false;
    }
    if (address < records.lowest) records.lowest = address;
    std::uint32_t last = address + count - 1;  // a count of 0 at 0 wraps: out of range
    if (last > records.highest) records.highest = last;
    // Records after a bad one still count for the range, which is checked first.
    if (!records.badRecord && !storeRecord(records, line, count, address)) records.badRecord = true;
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

  Records records;
  if (!readRecords(run, records)) return 1;
  if (records.stopType > TYPE_END_OF_FILE) {
    say(run, "%s\n", records.lastLine.c_str());
    say(run, "Illigal Type = %02x\n", records.stopType);
    return 1;
  }
  if (records.highest > LAST_ADDRESS) {
    say(run, "%s\n", records.lastLine.c_str());
    say(run, "Illigal Address\n");
    return 1;
  }
  if (records.highest + 1 < records.lowest) {
    say(run, "Output Buffer Not Allocated.\n");
    return 1;
  }
  if (records.badRecord) {
    sayText(run, records.badRecordReport);
    return 1;
  }
  image.start = records.lowest;
  image.end = records.highest;
  std::uint32_t length = image.end - image.start + 1;
  image.allocate(length + 1);
  image.length = length;
  std::copy(records.bytes.begin() + image.start, records.bytes.begin() + image.end + 1, image.data.begin());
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
