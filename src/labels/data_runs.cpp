#include "labels/data_runs.h"

#include <algorithm>

namespace {
// Text that any assembler reads back as the same bytes: printable ASCII
// without the quote and the backslash (an escape to some assemblers). The
// graphic bytes that a declared string area shows as text stay numbers here.
bool isPlainText(std::uint8_t byte) { return isTextByte(byte, true) && byte <= 0x7E; }

void appendArea(std::vector<DataArea>& out, DataAreaKind kind, std::uint32_t start, std::uint32_t length) {
  if (length != 0) out.push_back(DataArea{kind, start, length, 0});
}

// Splits one run of data bytes without fill into text areas and the byte
// areas between.
void splitText(const std::vector<std::uint8_t>& bytes, std::uint32_t start, std::size_t first, std::size_t end,
              std::vector<DataArea>& out) {
  std::size_t pending = first;  // first byte not yet in an area
  std::size_t i = first;
  while (i < end) {
    if (!isPlainText(bytes[i])) {
      ++i;
      continue;
    }
    std::size_t textEnd = i;
    while (textEnd < end && isPlainText(bytes[textEnd])) ++textEnd;
    if (textEnd - i >= MIN_TEXT_RUN) {
      appendArea(out, AREA_BYTES, start + static_cast<std::uint32_t>(pending), static_cast<std::uint32_t>(i - pending));
      appendArea(out, AREA_STRING, start + static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(textEnd - i));
      pending = textEnd;
    }
    i = textEnd;
  }
  appendArea(out, AREA_BYTES, start + static_cast<std::uint32_t>(pending), static_cast<std::uint32_t>(end - pending));
}

// Splits one run of data bytes into fill areas and, between them, text and
// byte areas. Fill goes first: sixteen blanks are padding more than words.
void splitRun(const std::vector<std::uint8_t>& bytes, std::uint32_t start, std::size_t first, std::size_t end,
              std::vector<DataArea>& out) {
  std::size_t pending = first;
  std::size_t i = first;
  while (i < end) {
    std::size_t same = i + 1;
    while (same < end && bytes[same] == bytes[i]) ++same;
    if (same - i >= MIN_FILL_RUN) {
      splitText(bytes, start, pending, i, out);
      appendArea(out, AREA_FILL, start + static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(same - i));
      pending = same;
    }
    i = same;
  }
  splitText(bytes, start, pending, end, out);
}
}  // namespace

std::vector<DataArea> dataRunAreas(const std::vector<std::uint8_t>& bytes, std::uint32_t start,
                                   const std::vector<bool>& isCode, const DataAreaList& areas) {
  std::vector<DataArea> out;
  const std::size_t size = std::min(bytes.size(), isCode.size());
  const auto flags = isCode.begin();
  const auto flagsEnd = isCode.begin() + static_cast<std::ptrdiff_t>(size);
  // Code is passed over, and a run's end found, a word of flags at a time;
  // only where areas were declared is each byte asked for its owner.
  const bool declared = !areas.entries.empty();
  auto owned = [&](std::size_t i) { return declared && areas.ownerOf(start + static_cast<std::uint32_t>(i)) >= 0; };
  std::size_t i = 0;
  while (i < size) {
    i = static_cast<std::size_t>(std::find(flags + static_cast<std::ptrdiff_t>(i), flagsEnd, false) - flags);
    if (i >= size) break;
    if (owned(i)) {
      ++i;
      continue;
    }
    const std::size_t code = static_cast<std::size_t>(std::find(flags + static_cast<std::ptrdiff_t>(i), flagsEnd, true) - flags);
    std::size_t end = i;
    while (end < code && !owned(end)) ++end;
    splitRun(bytes, start, i, end, out);
    i = end;
  }
  return out;
}
