#include "front/standard_input.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "front/run.h"

namespace {
constexpr std::size_t READ_BLOCK = 1 << 16;
constexpr std::size_t BITMAP_SIZE_AT = 2;
// The shortest record: count, address, type and checksum, two digits each.
constexpr std::size_t RECORD_DIGITS = 10;
constexpr int END_RECORD = 1;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The record type of one line of Intel HEX, or -1 when the line is none.
int recordType(const std::string& line) {
  if (line.size() < 1 + RECORD_DIGITS || line[0] != ':' || (line.size() - 1) % 2 != 0) return -1;
  std::vector<int> bytes;
  for (std::size_t at = 1; at < line.size(); at += 2) {
    const int high = hexDigit(line[at]);
    const int low = hexDigit(line[at + 1]);
    if (high < 0 || low < 0) return -1;
    bytes.push_back(high * 16 + low);
  }
  int sum = 0;
  for (int byte : bytes) sum += byte;
  if ((sum & 0xFF) != 0 || static_cast<std::size_t>(bytes[0]) + 5 != bytes.size()) return -1;
  return bytes[3];
}

bool isIntelHex(const std::string& text) {
  int lastType = -1;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    // Nothing but an empty last line may follow the end record.
    if (lastType == END_RECORD) {
      if (!line.empty() || at < text.size()) return false;
      continue;
    }
    lastType = recordType(line);
    if (lastType < 0) return false;
  }
  return lastType == END_RECORD;
}

bool isDisplayBitmap(const std::string& bytes) {
  if (bytes.size() < BITMAP_SIZE_AT + 4 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  std::uint32_t size = 0;
  for (int k = 3; k >= 0; --k) size = size * 256 + static_cast<std::uint8_t>(bytes[BITMAP_SIZE_AT + k]);
  return size == bytes.size();
}
}  // namespace

bool readStandardInput(Run& run) {
  std::vector<char> block(READ_BLOCK);
  run.standardInput.clear();
  for (;;) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), stdin);
    run.standardInput.append(block.data(), got);
    if (got < block.size()) break;
  }
  if (std::ferror(stdin)) {
    const int error = errno;
    say(run, "File read error.\n");
    sayFileDetail(run, STANDARD_INPUT_NAME, error);
    return false;
  }
  return true;
}

bool recogniseInputFormat(const std::string& bytes, InputFormat& format) {
  if (isIntelHex(bytes)) {
    format = INPUT_INTEL_HEX;
    return true;
  }
  if (isDisplayBitmap(bytes)) {
    format = INPUT_BMP;
    return true;
  }
  return false;
}

std::FILE* openStandardInputCopy(Run& run, int& error) {
  errno = 0;
  // A stream over no bytes is refused by some C libraries; an empty input
  // reads as the empty device does.
  std::FILE* file = run.standardInput.empty()
                        ? std::fopen("/dev/null", "rb")
                        : fmemopen(run.standardInput.data(), run.standardInput.size(), "rb");
  error = file ? 0 : errno;
  return file;
}
