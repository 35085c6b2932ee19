/*
 * Formats a loader's fault reports on the console: a message, then a detail line that names the
 * input and places the fault in it by line number or byte offset, or gives a reason. Echoed lines
 * go through printableLine, so control bytes reach the terminal as \xNN. When an echoed line holds
 * bytes that are not text, a further line says that the file is not of its kind.
 */
#include "image/load_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/text_format.h"

namespace {
// Tab and the printable ASCII characters; with the half-width katakana of the
// machine's character set (A1H-DFH) a text file of the machine may hold.
bool isTextByte(unsigned char c) { return c == '\t' || (c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xDF); }

bool holdsNonText(const std::string& line) {
  for (unsigned char c : line) {
    if (!isTextByte(c)) return true;
  }
  return false;
}

void sayNotOfItsKind(const LoadInput& input) {
  sayDetail(input.console, input.name + " is not " + input.kind + ": it holds bytes that are not text");
}
}  // namespace

std::string printableLine(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (unsigned char c : line) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else if (c == '\t') {
      out.push_back('\t');
    } else {
      // Any other byte is escaped, including the katakana that isTextByte accepts: 0x1B becomes
      // \x1B.
      out += format("\\x%02X", c);
    }
  }
  return out;
}

std::uint32_t lineNumberAt(std::FILE* file) {
  const long position = std::ftell(file);
  if (position <= 0) return 1;
  std::uint32_t line = 1;
  // Counting rereads the file from its start, and the position is restored at the end.
  if (std::fseek(file, 0, SEEK_SET) != 0) return line;
  // The byte read last belongs to its line even when it is the line feed.
  long left = position - 1;
  std::vector<char> block(1 << 16);
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<long>(left, static_cast<long>(block.size())));
    const std::size_t got = std::fread(block.data(), 1, want, file);
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) line += block[i] == '\n';
    left -= static_cast<long>(got);
  }
  std::fseek(file, position, SEEK_SET);
  return line;
}

void sayLineFault(const LoadInput& input, const std::string& line, const std::string& message) {
  sayText(input.console, printableLine(line) + "\n" + message);
  sayDetail(input.console, format("%s line %u", input.name.c_str(), lineNumberAt(input.file)));
  if (holdsNonText(line)) sayNotOfItsKind(input);
}

void sayLineFault(const LoadInput& input, const std::string& message) {
  sayText(input.console, message);
  sayDetail(input.console, format("%s line %u", input.name.c_str(), lineNumberAt(input.file)));
}

void sayByteFault(const LoadInput& input, const std::string& message) {
  sayText(input.console, message);
  sayDetail(input.console, format("%s at byte %ld", input.name.c_str(), std::ftell(input.file)));
}

void sayFileFault(const LoadInput& input, const std::string& message, const std::string& why) {
  sayText(input.console, message);
  sayDetail(input.console, input.name + ": " + why);
}
