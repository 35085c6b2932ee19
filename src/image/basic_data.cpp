#include "image/basic_data.h"

#include <cstdint>
#include <string>

#include "common/output_check.h"
#include "image/load_input.h"
#include "image/load_report.h"
#include "common/text_format.h"
#include "image/data_line.h"
#include "image/hex_fields.h"

namespace {
// 32 bytes make 64 hex digits on each data line before the checksum.
constexpr std::uint32_t BYTES_PER_LINE = 32;
constexpr int ADDRESS_LINE_NUMBER = 999;
constexpr int FIRST_DATA_LINE_NUMBER = 1000;
const std::string KEYWORD = "DATA";

// Accepts &H or &h; the ampersand must be exact.
bool isAddressItem(const std::string& text, std::size_t at) {
  return text.compare(at, 2, "&H") == 0 || text.compare(at, 2, "&h") == 0;
}

// Places the image at `start` (the /adr address or the address line's).
void placeImage(MemoryImage& image, std::uint32_t start) {
  image.start = start;
  // The capacity is what remains of ADDRESS_SPACE above start; loadDataItems refuses any byte past
  // it.
  image.allocate(ADDRESS_SPACE - start);
}

// The address line that torvdis writes first: DATA &Hstart,&Hend,&Hexec.
// The start and the execute address are taken; the end follows from the data.
bool readAddressLine(const LoadInput& input, MemoryImage& image, const std::string& line, std::size_t itemsAt) {
  // Items left out stay 0: "DATA &H7000" places the image at 7000H with exec 0.
  std::uint32_t values[3] = {0, 0, 0};
  std::size_t at = itemsAt;
  for (std::size_t i = 0; i < 3 && at < line.size(); ++i) {
    if (!isAddressItem(line, at) || !readHexNumber(line, at + 2, values[i])) {
      sayLineFault(input, line, "Illigal data\n");
      return false;
    }
    at += 2;
    while (at < line.size() && hexDigitValue(line[at]) >= 0) ++at;
    // Anything after the digits other than a comma fails, a blank included.
    if (at < line.size() && line[at] != ',') {
      sayLineFault(input, line, "Illigal data\n");
      return false;
    }
    // Steps over the comma; at the end of the line this passes size() and ends the loop.
    ++at;
  }
  // Only the start is range-checked; the exec address is taken as it stands.
  if (values[0] >= ADDRESS_SPACE) {
    sayLineFault(input, line, "Illigal address data\n");
    return false;
  }
  placeImage(image, values[0]);
  image.exec = values[2];
  return true;
}

// Stores the bytes of one DATA line whose items start at `itemsAt`; false
// after a reported failure.
bool loadDataItems(const LoadInput& input, MemoryImage& image, const std::string& line, std::size_t itemsAt) {
  // The first comma splits the bytes from the checksum.
  std::size_t comma = line.find(',', itemsAt);
  if (comma == std::string::npos) {
    sayLineFault(input, line, "BAS File Read Error.\n");
    return false;
  }
  std::uint32_t checksum = 0;
  // A missing checksum is reported only after the line's bytes have been stored.
  bool checksumRead = readHexNumber(line, comma + 1, checksum);
  std::string digits = line.substr(itemsAt, comma - itemsAt);

  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    std::uint32_t value = 0;
    if (!readHexField(digits, i, 2, value)) {
      sayLineFault(input, line, "Illigal data\n");
      return false;
    }
    sum += value;
    // Each byte is checked against capacity before it is stored, so a failing line may leave some
    // bytes behind; the load then fails anyway.
    if (image.length >= image.capacity) {
      sayLineFault(input, line, "Buffer over flow.\n");
      return false;
    }
    image.data[image.length++] = static_cast<std::uint8_t>(value);
  }
  int digitCount = static_cast<int>(digits.size());
  if (!checksumRead) {
    // Nothing to compare the sum with: the line fails as a checksum error.
    sayLineFault(input, line, format("Sum Error. %d %x\n", digitCount, sum));
    return false;
  }
  // Bytes 80H and 90H sum to 110H; 110H % 256 is 10H, so the checksum field must read 10.
  if (sum % 256 != checksum) {
    sayLineFault(input, line, format("Sum Error. %d %x %x\n", digitCount, sum, checksum));
    return false;
  }
  return true;
}
}  // namespace

bool loadBasicData(const LoadInput& input, MemoryImage& image) {
  // /adr LOAD places the image at once; otherwise an address line must come before the first data
  // line.
  bool placed = !input.addresses.empty();
  if (placed) {
    placeImage(image, input.address(0));
    if (input.addresses.size() >= 2) image.exec = input.address(1);
  }

  std::string line;
  int result = DATA_LINE_READ;
  while (result == DATA_LINE_READ) {
    result = readDataLine(input, line);
    if (result == DATA_LINE_FAILED) return false;
    // An empty line ends the data even before the input ends.
    if (line.empty()) break;
    // DATA counts only with at least one character after it; what stands
    // before it (the line number) is never read.
    std::size_t keyword = line.find(KEYWORD);
    // Finds the first "DATA" anywhere in the line.
    if (keyword == std::string::npos || keyword + KEYWORD.size() >= line.size()) continue;
    std::size_t itemsAt = keyword + KEYWORD.size();

    // Recognised only before any byte is stored; a later &H line is handed to loadDataItems as
    // data.
    if (isAddressItem(line, itemsAt) && image.length == 0) {
      // The /adr addresses win over the file's own.
      if (!input.addresses.empty()) continue;
      if (!readAddressLine(input, image, line, itemsAt)) return false;
      placed = true;
      continue;
    }
    if (!placed) {
      sayFileFault(input, "Address not defined.\n", "no address line (DATA &Hstart,...) and no /adr LOAD");
      return false;
    }
    if (!loadDataItems(input, image, line, itemsAt)) return false;
  }
  // Reached when the input has no data lines and no /adr was given.
  if (!placed) {
    sayFileFault(input, "Address not defined.\n", "no address line (DATA &Hstart,...) and no /adr LOAD");
    return false;
  }
  // start 7000H with 40H bytes gives end 703FH.
  image.end = image.start + image.length - 1;
  return true;
}

bool writeBasicData(const MemoryImage& image, OutputFile& out, Console& console) {
  // The address line is always written, even for an empty image.
  out.write(format("%d DATA &H%X,&H%X,&H%X\n", ADDRESS_LINE_NUMBER, image.start, image.end, image.exec));
  int lineNumber = FIRST_DATA_LINE_NUMBER;
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; i < image.length; ++i) {
    // Every 32nd byte opens a new numbered line: 1000, 1001, and so on.
    if (i % BYTES_PER_LINE == 0) out.write(format("%d DATA ", lineNumber++));
    out.write(format("%02X", image.data[i]));
    sum += image.data[i];
    // After the 32nd byte the checksum closes the line and the sum restarts.
    if ((i + 1) % BYTES_PER_LINE == 0) {
      out.write(format(",%02X\n", sum % 256));
      sum = 0;
    }
  }
  // A short last line still gets its checksum; when the length is a multiple of 32 the loop has
  // already closed it.
  if (image.length % BYTES_PER_LINE != 0) out.write(format(",%02X\n", sum % 256));
  // The success message is printed only after outputFinished accepts the output.
  if (!outputFinished(out, console)) return false;
  say(console, "BASIC format File Created.\n");
  return true;
}
