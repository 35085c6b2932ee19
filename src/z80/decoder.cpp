#include "z80/decoder.h"

#include <algorithm>
#include <cstdint>

#include "common/run_context.h"
#include "common/text_format.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "z80/opcode_tables.h"

namespace {

// The operand bytes that follow the opcode of a row: b1 b2 for unprefixed
// rows, b2 b3 behind a DD, FD or ED prefix.
struct OperandBytes {
  std::uint8_t first;
  std::uint8_t second;
  std::uint32_t word() const { return first + 256u * second; }
};

// Unprefixed word operands name what they point at by their mnemonic: CALL
// and JP rows make call and jump targets, the register-pair loads data.
ReferenceKind wordReference(const OpcodeTable& table, const OpcodeEntry& row) {
  if (&table != &MAIN_OPCODES) return DATA_REFERENCE;
  if (row.mnemonic[0] == 'C') return CALL_TARGET;
  if (row.mnemonic[0] == 'J') return JUMP_TARGET;
  return DATA_REFERENCE;
}

// The text that stands for an address operand inside a mnemonic: the label
// at the address, else a text relative to a data area's label, else the
// number itself.
std::string addressText(Run& run, std::uint32_t address) {
  std::string text;
  if (findLabelByAddress(run, address, text) == 0) {
    copyLabelComment(run, text, run.line.comment);
    return text;
  }
  if (labelRelativeText(run, address, text) == 0) return text;
  return hexAddress(address);
}

// Fills mnemonic, operand and comment for a row found in `table`.
void decodeRow(Run& run, const OpcodeTable& table, const OpcodeEntry& row, OperandBytes bytes) {
  LineRecord& line = run.line;
  const bool comments = run.options.comments != 0;
  line.mnemonic = row.mnemonic;
  switch (row.kind) {
    case KIND_NO_ROW:
    case KIND_IMPLIED:
      if (comments) line.comment = row.comment;
      break;
    case KIND_BYTE:
      line.operand1 = format("%03XH", bytes.first);
      if (comments) line.comment = format(row.comment, bytes.first);
      break;
    case KIND_INLINE_BYTE:
      line.mnemonic = format(row.mnemonic, bytes.first);
      if (comments) line.comment = format(row.comment, bytes.first);
      break;
    case KIND_INDEXED_BYTE:
      line.mnemonic = format(row.mnemonic, bytes.first);
      line.operand1 = format("%03XH", bytes.second);
      if (comments) line.comment = format(row.comment, bytes.first, bytes.second);
      break;
    case KIND_WORD: {
      std::uint32_t value = bytes.word();
      setAddressOperand(run, line.operand1, wordReference(table, row), value);
      if (comments) line.comment = format(row.comment, value);
      break;
    }
    case KIND_ADDRESS: {
      std::uint32_t address = bytes.word();
      if (run.options.finalPass == 0) addAutoLabel(run, DATA_REFERENCE, address);
      std::string text = addressText(run, address);
      line.mnemonic = format(row.mnemonic, text.c_str());
      if (comments) line.comment = format(row.comment, text.c_str());
      break;
    }
    case KIND_RELATIVE: {
      // Wrapped to the 16-bit address space: a jump back from 0000H lands
      // at the top of memory, as it does on the processor.
      std::uint32_t target =
          (line.address + 2 + static_cast<std::uint32_t>(static_cast<std::int8_t>(bytes.first))) &
          0xFFFFu;
      setAddressOperand(run, line.operand1, JUMP_TARGET, target);
      if (comments) line.comment = format(row.comment, target);
      break;
    }
  }
}

}  // namespace

int decodeLine(Run& run) {
  RunOptions& options = run.options;
  MemoryImage& image = run.image;
  LineRecord& line = run.line;

  line.clear();
  std::uint8_t window[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  line.address = options.currentAddress;
  options.inDataArea = 0;

  std::uint32_t length = 1;
  std::uint8_t mark = 0;

  DataArea area;
  if (findDataArea(run, line.address, area) == 0) {
    // The rest of the area, but never past the image end.
    std::uint64_t last = std::uint64_t{area.start} + area.length - 1;
    last = std::min<std::uint64_t>(last, image.end);
    length = last >= line.address ? static_cast<std::uint32_t>(last - line.address + 1) : 1;
    options.inDataArea = 1;
  } else {
    std::size_t available = std::min<std::size_t>(image.capacity, image.data.size());
    std::size_t count =
        options.currentOffset < available ? std::min<std::size_t>(4, available - options.currentOffset)
                                          : 0;
    for (std::size_t i = 0; i < count; ++i) {
      line.code[i] = image.data[options.currentOffset + i];
      window[i] = line.code[i];
    }

    if (options.finalPass != 0) findLabelByAddress(run, line.address, line.label);

    if (const OpcodeEntry* row = findOpcode(MAIN_OPCODES, window[0])) {
      length = row->length;
      mark = row->kind;
      decodeRow(run, MAIN_OPCODES, *row, {window[1], window[2]});
    } else if (window[0] == 0xCB) {
      length = 2;
      mark = CB_GROUP_MARK;
      line.mnemonic = CB_OPERATIONS[window[1] >> 3];
      line.operand1 = CB_REGISTERS[window[1] & 7];
    } else if ((window[0] == 0xDD || window[0] == 0xFD) && window[1] == 0xCB) {
      length = 4;
      mark = CB_GROUP_MARK;
      line.mnemonic = CB_OPERATIONS[window[3] >> 3];
      line.operand1 = window[0] == 0xDD ? format("(IX+%d)", window[2]) : format("(IY+%d)", window[2]);
      // The undocumented forms that also copy the result into a register.
      if ((window[3] & 7) != 6) line.operand2 = format(",%s", CB_REGISTERS[window[3] & 7]);
    } else {
      const OpcodeTable& table =
          window[0] == 0xDD ? DD_OPCODES : window[0] == 0xFD ? FD_OPCODES : ED_OPCODES;
      // A DD or FD prefix without a row for its second byte stands alone; the
      // processor runs that byte as an instruction of its own. An ED pair
      // without a row is one two-byte instruction with no statement.
      if (const OpcodeEntry* row = findOpcode(table, window[1])) {
        length = row->length;
        mark = row->kind;
        decodeRow(run, table, *row, {window[2], window[3]});
      } else if (window[0] == 0xED) {
        length = 2;
        mark = KIND_IMPLIED;
        if (options.comments != 0) line.comment = unlistedEdText(window[1]);
      }
    }
    if (mark == KIND_RELATIVE) mark = 0;
  }

  if (options.overlapAsData != 0) line.kindMark = mark & 0x0F;
  line.length = length;
  options.currentOffset += length;
  options.currentAddress += length;
  return options.currentAddress > image.end ? 1 : 0;
}
