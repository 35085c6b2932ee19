#include "listing/data_output.h"

#include <algorithm>

#include "common/output_check.h"
#include "front/run.h"
#include "common/hex_text.h"
#include "common/text_format.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "listing/bitmap_extract.h"
#include "listing/line_writer.h"

namespace {
constexpr std::size_t MAX_TEXT_BYTES = 32;

std::uint32_t addressOf(const Run& run, std::uint32_t offset) { return run.image.start + offset; }

bool hasImage(const Run& run) { return !run.image.data.empty() && run.image.end >= run.image.start; }

bool labelAt(Run& run, std::uint32_t address) { return useLabelAt(run.labels, address) != nullptr; }

// Clears the record and opens a data line at the offset, with its label.
void startDataLine(Run& run, std::uint32_t offset, const char* mnemonic) {
  LineRecord& line = run.line;
  line.clear();
  line.address = addressOf(run, offset);
  if (const Label* label = useLabelAt(run.labels, line.address)) line.label = label->name;
  line.mnemonic = mnemonic;
}

void writeWords(Run& run, std::uint32_t cur, std::uint32_t n) {
  const std::uint32_t words = n / 2 * 2;
  for (std::uint32_t k = 0; k < words; k += 2) {
    startDataLine(run, cur + k, "DW");
    LineRecord& line = run.line;
    line.length = 2;
    line.code[0] = run.image.data[cur + k];
    line.code[1] = run.image.data[cur + k + 1];
    const std::uint32_t value = line.code[0] + 256u * line.code[1];
    if (const Label* label = useLabelAt(run.labels, value)) {
      line.operand1 = label->name;
      if (const Label* named = labelNamed(run.labels, label->name)) line.comment = named->comment;
    } else {
      line.operand1 = format("%05XH", value);
    }
    writeLine(run);
  }
  // An odd area would otherwise borrow the byte behind it for its last word.
  if (words < n) writeByteLines(run, cur + words, cur + n - 1);
}

class TextRun {
 public:
  explicit TextRun(Run& run) : run_(run) {}

  bool isOpen() const { return open_; }

  void open(std::uint32_t offset) {
    startDataLine(run_, offset, "DB");
    text_.clear();
    open_ = true;
  }

  void append(std::uint8_t byte) { text_.push_back(static_cast<char>(byte)); }
  std::size_t size() const { return text_.size(); }

  void close() {
    open_ = false;
    LineRecord& line = run_.line;
    line.operand1 = format("\"%s\"", text_.c_str());
    line.length = static_cast<std::uint32_t>(std::min<std::size_t>(text_.size(), 4));
    copyCode(0);
    writeLine(run_);
    line.mnemonic.clear();
    line.label.clear();
    line.operand1.clear();
    line.operand2.clear();
    line.operand3.clear();
    // The listing shows the rest of the text four characters a line; the
    // source layouts carry it in the string itself.
    std::size_t done = line.length;
    while (done < text_.size()) {
      line.address += line.length;
      line.length = static_cast<std::uint32_t>(std::min<std::size_t>(text_.size() - done, 4));
      if (run_.options.sourceMode == 0) {
        copyCode(done);
        writeLine(run_);
      }
      done += line.length;
    }
  }

 private:
  void copyCode(std::size_t from) {
    LineRecord& line = run_.line;
    line.code = {};
    for (std::uint32_t i = 0; i < line.length; ++i) line.code[i] = static_cast<std::uint8_t>(text_[from + i]);
  }

  Run& run_;
  std::string text_;
  bool open_ = false;
};

void writeStrings(Run& run, std::uint32_t cur, std::uint32_t n) {
  TextRun text(run);
  const bool source = run.options.sourceMode != 0;
  std::uint32_t pendingFrom = cur;
  std::uint32_t pendingCount = 0;
  for (std::uint32_t offset = cur; offset < cur + n; ++offset) {
    const std::uint8_t byte = run.image.data[offset];
    if (!isTextByte(byte, source)) {
      if (text.isOpen()) text.close();
      if (pendingCount == 0) pendingFrom = offset;
      ++pendingCount;
      continue;
    }
    if (pendingCount != 0) {
      writeByteLines(run, pendingFrom, pendingFrom + pendingCount - 1);
      pendingCount = 0;
    }
    if (!text.isOpen()) text.open(offset);
    text.append(byte);
    if (labelAt(run, addressOf(run, offset + 1)) || text.size() == MAX_TEXT_BYTES) text.close();
  }
  if (pendingCount != 0) writeByteLines(run, pendingFrom, pendingFrom + pendingCount - 1);
  if (text.isOpen()) text.close();
}

void writeBits(Run& run, std::uint32_t cur, std::uint32_t n, std::uint32_t elementSize) {
  if (run.options.extractImages && writeBitmapArea(run, cur, n, elementSize)) {
    writeLine(run);
    return;
  }
  for (std::uint32_t offset = cur; offset < cur + n; ++offset) {
    startDataLine(run, offset, "DB");
    LineRecord& line = run.line;
    const std::uint8_t byte = run.image.data[offset];
    line.length = 1;
    line.code[0] = byte;
    for (int bit = 7; bit >= 0; --bit) line.operand1.push_back((byte >> bit) & 1 ? '1' : '0');
    line.operand1.push_back('B');
    writeLine(run);
  }
}

void writeArea(Run& run, const DataArea& area, std::uint32_t cur, std::uint32_t n) {
  switch (area.kind) {
    case AREA_WORDS:
      writeWords(run, cur, n);
      break;
    case AREA_STRING:
      writeStrings(run, cur, n);
      break;
    case AREA_BITS:
      writeBits(run, cur, n, area.elementSize);
      break;
    default:
      writeByteLines(run, cur, cur + n - 1);
      break;
  }
}
}  // namespace

std::uint32_t lastImageOffset(const Run& run) {
  const std::uint32_t byEnd = run.image.end - run.image.start;
  const std::uint32_t byBuffer = static_cast<std::uint32_t>(run.image.data.size()) - 1;
  return std::min(byEnd, byBuffer);
}

void writeByteLines(Run& run, std::uint32_t first, std::uint32_t last) {
  writeByteLines(run, first, last, std::string());
}

void writeByteLines(Run& run, std::uint32_t first, std::uint32_t last, const std::string& comment) {
  if (!hasImage(run)) return;
  last = std::min(last, lastImageOffset(run));
  LineRecord& line = run.line;
  bool firstLine = true;
  std::uint32_t i = first;
  while (i <= last) {
    startDataLine(run, i, "DB");
    if (firstLine) line.comment = comment;
    firstLine = false;
    line.code[0] = run.image.data[i];
    appendByteNumber(line.operand1, run.image.data[i]);  // "%03XH"
    line.length = 1;
    ++i;
    while (line.length < 4 && i <= last && !labelAt(run, addressOf(run, i))) {
      line.code[line.length] = run.image.data[i];
      std::string& operand = line.operand(static_cast<int>(line.length));
      operand.push_back(',');
      appendByteNumber(operand, run.image.data[i]);  // ",%03XH"
      ++line.length;
      ++i;
    }
    writeLine(run);
  }
}

namespace {
// Data statements for offsets first..last, all of them loaded.
void writeLoadedRange(Run& run, std::uint32_t first, std::uint32_t last) {
  std::uint32_t pending = first;
  std::uint32_t cur = first;
  while (cur <= last) {
    const DataArea* found = findDataArea(run.dataAreas, addressOf(run, cur));
    if (!found) {
      ++cur;
      continue;
    }
    const DataArea area = *found;
    if (pending < cur) writeByteLines(run, pending, cur - 1);
    const std::uint32_t areaLast = area.start + area.length - 1;
    const std::uint32_t toAreaEnd = areaLast - addressOf(run, cur) + 1;
    const std::uint32_t n = std::min(toAreaEnd, last - cur + 1);
    writeArea(run, area, cur, n);
    cur += n;
    pending = cur;
  }
  if (pending <= last) writeByteLines(run, pending, last);
}

// Calls `loadedPart` (first, last offset) for each loaded stretch of
// first..last and `gapPart` for each stretch between, in order.
template <typename Loaded, typename Gap>
void splitAtGaps(const Run& run, std::uint32_t first, std::uint32_t last, Loaded loadedPart, Gap gapPart) {
  const MemoryImage& image = run.image;
  if (!image.hasGaps()) {
    loadedPart(first, last);
    return;
  }
  std::uint32_t cur = first;
  while (cur <= last) {
    const std::uint32_t address = addressOf(run, cur);
    std::uint32_t partLast = cur;
    if (image.isLoaded(address)) {
      partLast = image.loadedThrough(address, addressOf(run, last)) - image.start;
      loadedPart(cur, partLast);
    } else {
      while (partLast < last && !image.isLoaded(addressOf(run, partLast + 1))) ++partLast;
      gapPart(cur, partLast);
    }
    cur = partLast + 1;
  }
}

// References of the DW lines of offsets first..last, all of them loaded,
// as writeWords names them.
void noteLoadedReferences(Run& run, std::uint32_t first, std::uint32_t last) {
  std::uint32_t cur = first;
  while (cur <= last) {
    const DataArea* area = findDataArea(run.dataAreas, addressOf(run, cur));
    if (!area) {
      ++cur;
      continue;
    }
    const std::uint32_t areaLast = area->start + area->length - 1;
    const std::uint32_t n = std::min(areaLast - addressOf(run, cur) + 1, last - cur + 1);
    if (area->kind == AREA_WORDS) {
      for (std::uint32_t k = 0; k + 1 < n; k += 2) {
        const std::uint32_t value = run.image.data[cur + k] + 256u * run.image.data[cur + k + 1];
        const long index = run.labels.firstAt(value);
        if (index >= 0) {
          run.references.add(run.labels.entries[static_cast<std::size_t>(index)].name, addressOf(run, cur + k), 'W');
        }
      }
    }
    cur += n;
  }
}
}  // namespace

void writeDataRange(Run& run, std::uint32_t first, std::uint32_t last) {
  if (!hasImage(run)) return;
  last = std::min(last, lastImageOffset(run));
  splitAtGaps(
      run, first, last, [&](std::uint32_t a, std::uint32_t b) { writeLoadedRange(run, a, b); },
      [&](std::uint32_t a, std::uint32_t b) { writeGapLine(run, addressOf(run, a), addressOf(run, b)); });
}

void noteDataReferences(Run& run, std::uint32_t first, std::uint32_t last) {
  if (!hasImage(run)) return;
  last = std::min(last, lastImageOffset(run));
  splitAtGaps(
      run, first, last, [&](std::uint32_t a, std::uint32_t b) { noteLoadedReferences(run, a, b); },
      [](std::uint32_t, std::uint32_t) {});
}

bool writeDbFormat(Run& run) {
  const std::uint32_t start = run.image.start;
  run.outputFile.write(start < 0xA000 ? format("ORG\t%04XH\n", start) : format("ORG\t%05XH\n", start));
  writeByteLines(run, 0, lastImageOffset(run));
  if (!outputFinished(run.outputFile, run.console)) return false;
  say(run, "DB format File Created.\n");
  return true;
}
