/*
 * Loads two formats that carry no address into a MemoryImage placed by the /adr numbers: raw
 * binary, read whole, and text of hexadecimal byte pairs, which is handed to the Intel HEX loader
 * when its first line starts with ':'. Both fill data from offset 0, and capacity never exceeds
 * the room from start up to ADDRESS_SPACE. writeBinary writes back only the bytes, without
 * addresses.
 */
#include "image/raw.h"

#include <string>

#include "common/line_reader.h"
#include "common/output_check.h"
#include "image/hex_fields.h"
#include "image/intel_hex.h"
#include "image/load_input.h"
#include "image/load_report.h"

namespace {

void takeAddresses(const LoadInput& input, MemoryImage& image) {
  image.start = input.address(0);
  // The execute address needs a second /adr number; with only one, exec keeps the value the image
  // already held.
  if (input.addresses.size() >= 2) image.exec = input.address(1);
}

// Stores the pairs of one line; false after a reported failure.
bool storePairs(const LoadInput& input, MemoryImage& image, const std::string& line) {
  for (std::size_t i = 0; i < line.size(); i += 2) {
    std::uint32_t value = 0;
    if (!readHexField(line, i, 2, value)) {
      sayLineFault(input, line, "Illigal data\n");
      return false;
    }
    // capacity is ADDRESS_SPACE - start, so pairs that would go past the top of the space fail
    // here.
    if (image.length == image.capacity) {
      sayLineFault(input, line, "Buffer over flow.\n");
      return false;
    }
    image.data[image.length++] = static_cast<std::uint8_t>(value);
  }
  return true;
}
}  // namespace

bool loadBinary(const LoadInput& input, MemoryImage& image) {
  if (input.addresses.size() == 0) {
    sayFileFault(input, "Address not defined.\n", std::string(input.kind) + " gives no address: /adr LOAD is needed");
    return false;
  }
  takeAddresses(input, image);
  std::FILE* in = input.file;
  if (std::fseek(in, 0, SEEK_END) != 0) {
    sayFileFault(input, "File seek error.\n", "the file cannot be positioned");
    return false;
  }
  long size = std::ftell(in);
  if (size < 0 || std::fseek(in, 0, SEEK_SET) != 0) {
    sayFileFault(input, "File seek error.\n", "the file cannot be positioned");
    return false;
  }
  // A file longer than the room above start is read only as far as that room, with no message.
  std::uint32_t room = ADDRESS_SPACE - image.start;
  std::uint32_t capacity =
      static_cast<unsigned long>(size) < room ? static_cast<std::uint32_t>(size) : room;
  if (capacity == 0) {
    // An empty file gives nothing to read: the run fails here.
    sayFileFault(input, "File read error.\n", size == 0 ? "the file is empty" : "nothing lies below 10000H");
    return false;
  }
  image.allocate(capacity);
  if (std::fread(image.data.data(), 1, capacity, in) != capacity) {
    sayFileFault(input, "File read error.\n", "the file could not be read to its end");
    return false;
  }
  // length is set only after the whole read succeeds; with start 0x8000 and a 16-byte file, end
  // becomes 0x800F.
  image.length = capacity;
  image.end = image.start + image.length - 1;
  return true;
}

bool loadHexText(const LoadInput& input, MemoryImage& image) {
  std::FILE* in = input.file;
  std::string first;
  // The first line only tells Intel HEX from plain pairs; after the rewind it is read again as
  // data.
  if (readPackedLine(in, first) == LINE_READ_ERROR) {
    sayFileFault(input, "File read error.\n", "the file could not be read to its end");
    return false;
  }
  if (!first.empty() && first[0] == ':') return loadIntelHex(input, image);
  if (std::fseek(in, 0, SEEK_SET) != 0) {
    sayFileFault(input, "File seek error.\n", "the file cannot be positioned");
    return false;
  }
  // The /adr check comes after the ':' test, because Intel HEX carries its own addresses.
  if (input.addresses.size() == 0) {
    sayFileFault(input, "Address not defined.\n", std::string(input.kind) + " gives no address: /adr LOAD is needed");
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
      sayLineFault(input, line, "Line Length is Too Long\n");
      return false;
    }
    if (result == LINE_READ_ERROR) {
      sayFileFault(input, "File read error.\n", "the file could not be read to its end");
      return false;
    }
    // A terminator right after another (CR LF, or a blank line) gives an empty string, which
    // stores nothing.
    if (line.empty()) continue;
    if (!storePairs(input, image, line)) return false;
  }
  image.end = image.start + image.length - 1;
  return true;
}

bool writeBinary(const MemoryImage& image, OutputFile& out, Console& console) {
  // Only the bytes go out; start and exec are not written, so loading the file again needs /adr.
  out.write(image.data.data(), image.length);
  if (!outputFinished(out, console)) return false;
  say(console, "Bin File Created.\n");
  return true;
}
