#pragma once
// The adapter between the instruction core and a pass: the window of image
// bytes, the data areas, the naming of references through the label table,
// and the line record.
#include <cstdint>

#include "image/memory_image.h"
#include "labels/label_table.h"
#include "z80/code_start.h"
#include "z80/instruction.h"
#include "z80/line_record.h"

// What decoding a line works on; the data areas and the pass's mode come
// with the naming.
struct LineDecoding {
  const MemoryImage& image;
  const Naming& naming;
  LineRecord& line;
  bool comments;       // /c: the opcode row's comment on the line
  bool overlapAsData;  // /d: the line keeps its overlap mark
  DisplacementStyle displacements = DISPLACEMENT_UNSIGNED;  // /sd: (IX-1) for FFH
};

// What a line turned out to be.
enum DecodedKind : std::uint8_t {
  DECODED_INSTRUCTION = 0,
  DECODED_DATA = 1,  // the rest of a data area, or an instruction a gap cuts short
  DECODED_GAP = 2,   // bytes the input never held, up to the next loaded one
};

struct DecodedLine {
  DecodedKind kind = DECODED_INSTRUCTION;
  std::uint32_t length = 1;  // bytes the line stands for; the next line starts behind them
  // What the line's jump or call target does to the start of the code;
  // found before the final pass only.
  CodeStartEffect codeStart;
  Instruction instruction;  // DECODED_INSTRUCTION only
};

// Decodes the line at `address` (within the image) into the line record.
DecodedLine decodeLine(const LineDecoding& decoding, std::uint32_t address);
