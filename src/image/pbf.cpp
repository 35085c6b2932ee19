#include "image/pbf.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/line_reader.h"
#include "common/numbers.h"
#include "common/output_check.h"
#include "common/text_format.h"
#include "image/data_line.h"
#include "image/hex_fields.h"
#include "image/load_input.h"
#include "image/load_report.h"

namespace {
constexpr std::uint32_t BYTES_PER_LINE = 120;
constexpr std::uint32_t LAST_ADDRESS = 0xFFFF;

// Reads a decimal header number the way "%Ld" does (blanks before it, an
// optional sign); the low 32 bits are kept. False when no digit is there.
bool readHeaderNumber(const char*& at, std::uint32_t& value) {
  char* after = nullptr;
  long long number = std::strtoll(at, &after, 10);
  if (after == at) return false;
  at = after;
  value = static_cast<std::uint32_t>(static_cast<unsigned long long>(number));
  return true;
}

// start, end and exec from the text after the first comma of the header.
bool readHeader(const std::string& header, MemoryImage& image) {
  std::size_t comma = header.find(',');
  if (comma == std::string::npos) return false;
  const char* at = header.c_str() + comma + 1;
  std::uint32_t* fields[] = {&image.start, &image.end, &image.exec};
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*at != ',') return false;
      ++at;
    }
    if (!readHeaderNumber(at, *fields[i])) return false;
  }
  return true;
}

// The checksum after the comma, read like "%u". False when it is no number.
bool readChecksum(const std::string& text, std::uint32_t& value) {
  if (text.empty()) return false;
  const char* at = text.c_str();
  char* after = nullptr;
  unsigned long number = std::strtoul(at, &after, 10);
  if (after == at) return false;
  value = static_cast<std::uint32_t>(number);
  return true;
}

// Stores the bytes of one data line; false after a reported failure.
bool loadDataLine(const LoadInput& input, MemoryImage& image, const std::string& line) {
  std::size_t comma = line.find(',');
  if (comma == std::string::npos) {
    sayLineFault(input, line, "PBF File Read Error.\n");
    return false;
  }
  std::string digits = line.substr(0, comma);
  std::uint32_t checksum = 0;
  bool checksumRead = readChecksum(line.substr(comma + 1), checksum);

  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    std::uint32_t value = 0;
    if (!readHexField(digits, i, 2, value)) {
      sayLineFault(input, line, "Illigal data\n");
      return false;
    }
    if (image.length >= image.capacity) {
      // More data than the header's address range holds.
      sayLineFault(input, line, "Buffer over flow.\n");
      return false;
    }
    image.data[image.length++] = static_cast<std::uint8_t>(value);
    sum += value;
  }
  // A line whose checksum cannot be read cannot be verified: it fails like a
  // line whose checksum is wrong.
  if (!checksumRead || sum != checksum) {
    sayLineFault(input, line, format("Sum Error. %d %d\n", static_cast<int>(digits.size()), static_cast<int>(sum)));
    return false;
  }
  return true;
}

// The program name of the header: the output name without its directory
// (a slash ends it as well as a backslash), in upper case, with the
// extension that tells whether it has an execute address. A "," would end
// the name early for the reader, so it becomes "_".
std::string headerName(const std::string& outputName, std::uint32_t exec) {
  std::size_t slash = outputName.find_last_of("\\/");
  std::string base = slash == std::string::npos ? outputName : outputName.substr(slash + 1);
  std::string name;
  copyUpper(name, base);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  name += exec != 0 ? ".EXE" : ".BIN";
  for (char& c : name) {
    if (c == ',') c = '_';
  }
  return name;
}
}  // namespace

bool loadPbf(const LoadInput& input, MemoryImage& image) {
  std::string header;
  const int headerRead = readLine(input.file, header);
  if (headerRead == LINE_READ_ERROR) {
    sayFileFault(input, "File read error.\n", "the file could not be read to its end");
    return false;
  }
  if (headerRead != LINE_READ || !readHeader(header, image)) {
    sayLineFault(input, header, "PBF File Read Error.\n");
    return false;
  }
  if (image.start > image.end || image.end > LAST_ADDRESS) {
    sayLineFault(input, header, "Illigal address data\n");
    return false;
  }
  image.allocate(image.end - image.start + 1);

  std::string line;
  int result = DATA_LINE_READ;
  while (result == DATA_LINE_READ) {
    result = readDataLine(input, line);
    if (result == DATA_LINE_FAILED) return false;
    // An empty line (or one that is all comment) ends the data.
    if (line.empty()) break;
    if (!loadDataLine(input, image, line)) return false;
  }
  return true;
}

bool writePbf(const MemoryImage& image, OutputFile& out, Console& console, const std::string& outputName) {
  std::string name = headerName(outputName, image.exec);
  out.write(format("%s,%u,%u,%u\n", name.c_str(), image.start, image.end, image.exec));
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; i < image.length; ++i) {
    out.write(format("%02X", image.data[i]));
    sum += image.data[i];
    if ((i + 1) % BYTES_PER_LINE == 0) {
      out.write(format(",%u\n", sum));
      sum = 0;
    }
  }
  if (image.length % BYTES_PER_LINE != 0) out.write(format(",%u\n", sum));
  if (!outputFinished(out, console)) return false;
  say(console, "PBF format File Created.\n");
  return true;
}
