#include "listing/data_output.h"

#include <algorithm>

#include "common/hex_text.h"
#include "common/output_check.h"
#include "common/text_format.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "listing/bitmap_extract.h"

namespace {
constexpr std::size_t MAX_TEXT_BYTES = 32;

bool hasImage(const MemoryImage& image) { return !image.data.empty() && image.end >= image.start; }

// Calls `loadedPart` (first, last offset) for each loaded stretch of
// first..last and `gapPart` for each stretch between, in order.
template <typename Loaded, typename Gap>
void splitAtGaps(const MemoryImage& image, std::uint32_t first, std::uint32_t last, Loaded loadedPart,
                 Gap gapPart) {
  if (!image.hasGaps()) {
    loadedPart(first, last);
    return;
  }
  std::uint32_t cur = first;
  while (cur <= last) {
    const std::uint32_t address = image.start + cur;
    std::uint32_t partLast = cur;
    if (image.isLoaded(address)) {
      partLast = image.loadedThrough(address, image.start + last) - image.start;
      loadedPart(cur, partLast);
    } else {
      while (partLast < last && !image.isLoaded(image.start + partLast + 1)) ++partLast;
      gapPart(cur, partLast);
    }
    cur = partLast + 1;
  }
}
}  // namespace

std::uint32_t lastImageOffset(const MemoryImage& image) {
  const std::uint32_t byEnd = image.end - image.start;
  const std::uint32_t byBuffer = static_cast<std::uint32_t>(image.data.size()) - 1;
  return std::min(byEnd, byBuffer);
}

// Clears the record and opens a data line at the offset, with its label.
void DataLines::startLine(std::uint32_t offset, const char* mnemonic) {
  line_.clear();
  line_.address = addressOf(offset);
  if (const Label* label = useLabelAt(input_.labels, line_.address)) line_.label = label->name;
  line_.mnemonic = mnemonic;
}

void DataLines::words(std::uint32_t cur, std::uint32_t n) {
  const std::vector<std::uint8_t>& data = input_.image.data;
  const std::uint32_t words = n / 2 * 2;
  for (std::uint32_t k = 0; k < words; k += 2) {
    startLine(cur + k, "DW");
    line_.length = 2;
    line_.code[0] = data[cur + k];
    line_.code[1] = data[cur + k + 1];
    const std::uint32_t value = line_.code[0] + 256u * line_.code[1];
    if (const Label* label = useLabelAt(input_.labels, value)) {
      line_.operand1 = label->name;
      if (const Label* named = labelNamed(input_.labels, label->name)) line_.comment = named->comment;
      line_.referenceLabel = label->name;
      line_.referenceHow = 'W';
      line_.referenceAddress = value;
    } else {
      line_.operand1 = format("%05XH", value);
    }
    emitter_.emit(LINE_DATA, DATA_WORDS, line_);
  }
  // An odd area would otherwise borrow the byte behind it for its last word.
  if (words < n) bytes(cur + words, cur + n - 1);
}

// Sends the text gathered since startLine: one DB line with the whole
// string; the listing shows the rest of the text four characters a line,
// the source layouts carry it in the string itself.
void DataLines::closeText(std::string& text) {
  const auto copyCode = [&](std::size_t from) {
    line_.code = {};
    for (std::uint32_t i = 0; i < line_.length; ++i) line_.code[i] = static_cast<std::uint8_t>(text[from + i]);
  };
  line_.operand1 = format("\"%s\"", text.c_str());
  line_.length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), 4));
  copyCode(0);
  emitter_.emit(LINE_DATA, DATA_TEXT, line_);
  line_.mnemonic.clear();
  line_.label.clear();
  line_.operand1.clear();
  line_.operand2.clear();
  line_.operand3.clear();
  std::size_t done = line_.length;
  while (done < text.size()) {
    line_.address += line_.length;
    line_.length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size() - done, 4));
    if (!input_.options.source) {
      copyCode(done);
      emitter_.emit(LINE_DATA, DATA_TEXT, line_);
    }
    done += line_.length;
  }
  text.clear();
}

void DataLines::strings(std::uint32_t cur, std::uint32_t n) {
  const bool source = input_.options.source;
  std::string text;
  bool open = false;
  std::uint32_t pendingFrom = cur;
  std::uint32_t pendingCount = 0;
  for (std::uint32_t offset = cur; offset < cur + n; ++offset) {
    const std::uint8_t byte = input_.image.data[offset];
    if (!isTextByte(byte, source)) {
      if (open) closeText(text);
      open = false;
      if (pendingCount == 0) pendingFrom = offset;
      ++pendingCount;
      continue;
    }
    if (pendingCount != 0) {
      bytes(pendingFrom, pendingFrom + pendingCount - 1);
      pendingCount = 0;
    }
    if (!open) {
      startLine(offset, "DB");
      text.clear();
      open = true;
    }
    text.push_back(static_cast<char>(byte));
    if (lineStartsAt(addressOf(offset + 1)) || text.size() == MAX_TEXT_BYTES) {
      closeText(text);
      open = false;
    }
  }
  if (pendingCount != 0) bytes(pendingFrom, pendingFrom + pendingCount - 1);
  if (open) closeText(text);
}

void DataLines::bits(std::uint32_t cur, std::uint32_t n, std::uint32_t elementSize) {
  if (input_.options.extractImages && writeBitmapArea(input_, line_, cur, n, elementSize)) {
    emitter_.emit(LINE_DATA, DATA_BITMAP, line_);
    return;
  }
  for (std::uint32_t offset = cur; offset < cur + n; ++offset) {
    startLine(offset, "DB");
    const std::uint8_t byte = input_.image.data[offset];
    line_.length = 1;
    line_.code[0] = byte;
    for (int bit = 7; bit >= 0; --bit) line_.operand1.push_back((byte >> bit) & 1 ? '1' : '0');
    line_.operand1.push_back('B');
    emitter_.emit(LINE_DATA, DATA_BITS, line_);
  }
}

// One DEFS line for each run of two or more bytes of one value: the count,
// the value and, as its comment, the addresses it covers. A byte with a
// label or a comment starts a new run, and so does the first or the one
// past the last byte of the part shown. Bytes between the runs are DB lines.
void DataLines::fill(std::uint32_t cur, std::uint32_t n) {
  const std::vector<std::uint8_t>& data = input_.image.data;
  const std::uint32_t end = cur + n;
  std::uint32_t single = cur;  // first byte of the bytes that are no run
  std::uint32_t offset = cur;
  while (offset < end) {
    const std::uint8_t value = data[offset];
    std::uint32_t runEnd = offset + 1;
    while (runEnd < end && data[runEnd] == value && !fillStartsAt(addressOf(runEnd))) ++runEnd;
    if (runEnd - offset < 2) {
      offset = runEnd;
      continue;
    }
    if (single < offset) bytes(single, offset - 1);
    startLine(offset, "DEFS");
    line_.length = runEnd - offset;
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(line_.length, 4); ++i) line_.code[i] = value;
    line_.operand1 = format("%u", line_.length);
    line_.operand2 = ",";
    appendByteNumber(line_.operand2, value);  // "%03XH"
    line_.comment = hexAddress(addressOf(offset)) + "-" + hexAddress(addressOf(runEnd - 1));
    emitter_.emit(LINE_DATA, DATA_FILL, line_);
    offset = runEnd;
    single = runEnd;
  }
  if (single < end) bytes(single, end - 1);
}

void DataLines::area(const DataArea& area, std::uint32_t cur, std::uint32_t n) {
  switch (area.kind) {
    case AREA_BYTES:
      bytes(cur, cur + n - 1);
      break;
    case AREA_WORDS:
      words(cur, n);
      break;
    case AREA_STRING:
      strings(cur, n);
      break;
    case AREA_BITS:
      bits(cur, n, area.elementSize);
      break;
    case AREA_FILL:
      fill(cur, n);
      break;
    case AREA_KIND_COUNT:  // no kind: named so that -Wswitch names any kind left out above
      break;
  }
}

void DataLines::bytes(std::uint32_t first, std::uint32_t last, DataLineKind kind, const std::string& comment,
                      const LineRecord* instruction) {
  const MemoryImage& image = input_.image;
  if (!hasImage(image)) return;
  last = std::min(last, lastImageOffset(image));
  bool firstLine = true;
  std::uint32_t i = first;
  while (i <= last) {
    startLine(i, "DB");
    if (firstLine) {
      line_.comment = comment;
      if (instruction != nullptr) {
        line_.referenceLabel = instruction->referenceLabel;
        line_.referenceHow = instruction->referenceHow;
        line_.referenceAddress = instruction->referenceAddress;
      }
    }
    firstLine = false;
    line_.code[0] = image.data[i];
    appendByteNumber(line_.operand1, image.data[i]);  // "%03XH"
    line_.length = 1;
    ++i;
    while (line_.length < 4 && i <= last && !lineStartsAt(addressOf(i))) {
      line_.code[line_.length] = image.data[i];
      std::string& operand = line_.operand(static_cast<int>(line_.length));
      operand.push_back(',');
      appendByteNumber(operand, image.data[i]);  // ",%03XH"
      ++line_.length;
      ++i;
    }
    emitter_.emit(LINE_DATA, kind, line_);
  }
}

// Data statements for offsets first..last, all of them loaded.
void DataLines::loadedRange(std::uint32_t first, std::uint32_t last) {
  std::uint32_t pending = first;
  std::uint32_t cur = first;
  while (cur <= last) {
    const DataArea* found = findDataArea(input_.areas, addressOf(cur));
    if (!found) {
      ++cur;
      continue;
    }
    const DataArea held = *found;
    if (pending < cur) bytes(pending, cur - 1);
    const std::uint32_t areaLast = held.start + held.length - 1;
    const std::uint32_t toAreaEnd = areaLast - addressOf(cur) + 1;
    const std::uint32_t n = std::min(toAreaEnd, last - cur + 1);
    area(held, cur, n);
    cur += n;
    pending = cur;
  }
  if (pending <= last) bytes(pending, last);
}

// The one comment line that stands for offsets first..last, never loaded.
void DataLines::gap(std::uint32_t first, std::uint32_t last) {
  line_.clear();
  line_.gap = true;
  line_.address = addressOf(first);
  line_.length = last - first + 1;
  emitter_.emit(LINE_GAP, DATA_NONE, line_);
}

void DataLines::range(std::uint32_t first, std::uint32_t last) {
  const MemoryImage& image = input_.image;
  if (!hasImage(image)) return;
  last = std::min(last, lastImageOffset(image));
  splitAtGaps(
      image, first, last, [&](std::uint32_t a, std::uint32_t b) { loadedRange(a, b); },
      [&](std::uint32_t a, std::uint32_t b) { gap(a, b); });
}

bool writeDbFormat(const FinalPassInput& input, OutputFile& out, const TextLayout& layout) {
  const std::uint32_t start = input.image.start;
  out.write(start < 0xA000 ? format("ORG\t%04XH\n", start) : format("ORG\t%05XH\n", start));
  TextLineSink sink(out, layout);
  LineEmitter emitter(sink, input.labels, input.options.references);
  DataLines(input, emitter).bytes(0, lastImageOffset(input.image));
  sink.end();
  if (!outputFinished(out, input.console)) return false;
  say(input.console, "DB format File Created.\n");
  return true;
}
