/*
 * Writes the text listing around the lines that TextLineSink writes. begin() sends the banner and
 * header through write(), so they stay ahead of any held lines. end() first lets TextLineSink send
 * what it holds, then appends the completion line, the two-column map list with its name notes,
 * and the start, end and execute addresses directly to the output file.
 */
#include "listing/listing_sink.h"

#include <vector>

#include "common/banner.h"
#include "common/hex_text.h"
#include "common/text_format.h"

namespace {
constexpr std::size_t MAP_NAME_WIDTH = 16;
constexpr std::size_t MAP_BLOCK = 1 << 15;
constexpr std::size_t COUNT_WIDTH = 8;
}  // namespace

void ListingSink::begin() {
  write(bannerLead());
  write(format("DISASSEMBLY LIST OF [%s]\n", frame_.sourceName.c_str()));
}

// Under the map list, why an automatic label carries a suffix: the name it
// wanted belongs to another label.
void ListingSink::writeNameNotes() {
  std::string notes;
  for (const Label& label : labels_.entries) {
    // A note is written only for a label that wanted another name, and only when a label by that
    // name exists; when there are no notes, not even the blank line is written.
    if (label.wantedName.empty()) continue;
    const Label* holder = labelNamed(labels_, label.wantedName);
    if (holder == nullptr) continue;
    notes += format(" %s: %s names %05Xh\n", label.name.c_str(), label.wantedName.c_str(), holder->address);
  }
  if (notes.empty()) return;
  out_.write("\n");
  out_.write(notes);
}

void ListingSink::writeMapList() {
  OutputFile& out = out_;
  out.write("\n");
  out.write(bannerLead());
  out.write(format("MAP LIST OF [%s]\n", frame_.sourceName.c_str()));
  const std::vector<Label>& labels = labels_.entries;
  if (counts_ != nullptr) {
    // The same two columns, each with the number of references.
    out.write(" LABEL           : ADDRESS(hex)  REFS    LABEL           : ADDRESS(hex)  REFS\n");
    out.write("-----------------------------------------------------------------------------\n");
  } else {
    out.write(" LABEL           : ADDRESS(hex)    LABEL           : ADDRESS(hex)\n");
    out.write("------------------------------------------------------------------\n");
  }
  // " %-16s:   %05Xh       " on the left, " %-16s:   %05Xh\n" on the right;
  // with references " %-16s:   %05Xh  %8zu   " and " %-16s:   %05Xh  %8zu\n".
  // Gathered into blocks: the map lists every label.
  std::string block;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string& name = labels[i].name;
    // Even indexes fill the left column and end in blanks, odd ones fill the right column and end
    // the line; with an odd count the last row stays open until the newline after the loop.
    const bool left = i % 2 == 0;
    block += ' ';
    block += name;
    if (name.size() < MAP_NAME_WIDTH) block.append(MAP_NAME_WIDTH - name.size(), ' ');
    block += ":   ";
    appendHexDigits(block, labels[i].address, 5);
    if (counts_ != nullptr) {
      // "%8zu"
      char digits[24];
      std::size_t n = sizeof digits;
      std::size_t count = counts_->countOf(name, labels[i].address);
      // Digits are built right to left at the end of the buffer, with at least one digit even for
      // zero; a count of 123 leaves n at 21, three digits, padded with five blanks to eight.
      do {
        digits[--n] = static_cast<char>('0' + count % 10);
        count /= 10;
      } while (count != 0);
      block += "h  ";
      if (sizeof digits - n < COUNT_WIDTH) block.append(COUNT_WIDTH - (sizeof digits - n), ' ');
      block.append(digits + n, sizeof digits - n);
      block += left ? "   " : "\n";
    } else {
      block += left ? "h       " : "h\n";
    }
    if (block.size() >= MAP_BLOCK) {
      out.write(block);
      block.clear();
    }
  }
  out.write(block);
  if (labels.size() % 2 != 0) out.write("\n");
  writeNameNotes();
}

void ListingSink::end() {
  // Held lines must reach the file before the trailer, because everything below writes to out_
  // directly instead of going through write().
  TextLineSink::end();
  OutputFile& out = out_;
  out.write("\nDISASSEMBLY COMPLETE\n");
  // A table without labels gets no map list, not even its heading.
  if (labels_.labelCount != 0) writeMapList();
  out.write(format("\n START ADDRESS   = %04Xh\n", frame_.start));
  out.write(format(" END ADDRESS     = %04Xh\n", frame_.end));
  out.write(format(" EXECUTE ADDRESS = %04Xh\n", frame_.exec));
}
