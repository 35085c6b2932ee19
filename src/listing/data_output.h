#pragma once
// Data statements: DB lines of bytes, and the DW, text and bit-pattern lines
// of the data areas, handed to a line emitter as records.
#include <cstdint>
#include <string>

#include "image/memory_image.h"
#include "common/output_file.h"
#include "listing/final_pass.h"
#include "listing/line_writer.h"
#include "z80/line_record.h"

class DataLines {
 public:
  DataLines(const FinalPassInput& input, LineEmitter& emitter) : input_(input), emitter_(emitter) {}
  DataLines(const DataLines&) = delete;
  DataLines& operator=(const DataLines&) = delete;

  // Data statements for image offsets first..last, by the data areas they hold.
  void range(std::uint32_t first, std::uint32_t last);
  // DB lines of up to four bytes over image offsets first..last (both included).
  void bytes(std::uint32_t first, std::uint32_t last) { bytes(first, last, DATA_BYTES, std::string(), nullptr); }
  // The same for an instruction written as bytes: its text is the first
  // line's comment, and the first line refers where `instruction` does.
  void instructionBytes(std::uint32_t first, std::uint32_t last, const std::string& comment,
                        const LineRecord& instruction) {
    bytes(first, last, DATA_INSTRUCTION_BYTES, comment, &instruction);
  }

 private:
  void bytes(std::uint32_t first, std::uint32_t last, DataLineKind kind, const std::string& comment,
             const LineRecord* instruction);
  void loadedRange(std::uint32_t first, std::uint32_t last);
  void area(const DataArea& area, std::uint32_t cur, std::uint32_t n);
  void words(std::uint32_t cur, std::uint32_t n);
  void strings(std::uint32_t cur, std::uint32_t n);
  void closeText(std::string& text);
  void bits(std::uint32_t cur, std::uint32_t n, std::uint32_t elementSize);
  void fill(std::uint32_t cur, std::uint32_t n);
  void startLine(std::uint32_t offset, const char* mnemonic);
  void gap(std::uint32_t first, std::uint32_t last);
  std::uint32_t addressOf(std::uint32_t offset) const { return input_.image.start + offset; }
  bool labelAt(std::uint32_t address) { return useLabelAt(input_.labels, address) != nullptr; }
  // A data line ends before a byte with a label or a comment of its own.
  bool lineStartsAt(std::uint32_t address) { return labelAt(address) || input_.comments.at(address); }
  // A fill ends where the part of the image shown (--from, --to) does, so
  // that a part shows the fill of its own bytes.
  bool fillStartsAt(std::uint32_t address) {
    const FinalPassOptions& o = input_.options;
    const bool partEdge = (address == o.shownFirst && address > input_.image.start) ||
                          (o.shownLast < input_.image.end && address == o.shownLast + 1);
    return partEdge || lineStartsAt(address);
  }

  const FinalPassInput& input_;
  LineEmitter& emitter_;
  LineRecord line_;
};

// Offset of the last loaded byte; no data range reaches beyond it.
std::uint32_t lastImageOffset(const MemoryImage& image);

// The /db conversion: ORG and DB lines of the whole image in `layout`;
// false after a reported failure.
[[nodiscard]] bool writeDbFormat(const FinalPassInput& input, OutputFile& out, const TextLayout& layout);
