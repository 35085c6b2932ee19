#pragma once
// The adapter between the instruction core and a pass: the window of image
// bytes, the data areas, the naming of references through the label table,
// and the line record.
#include "image/memory_image.h"
#include "labels/label_table.h"
#include "z80/instruction.h"
#include "z80/line_record.h"

// What decoding a line works on; the pass and the data areas come with the
// naming.
struct LineDecoding {
  const MemoryImage& image;
  const Naming& naming;
  LineRecord& line;
  bool comments;       // /c: the opcode row's comment on the line
  bool overlapAsData;  // /d: the line keeps its overlap mark
  DisplacementStyle displacements = DISPLACEMENT_UNSIGNED;  // /sd: (IX-1) for FFH
  // Receives the instruction when the line is one (not a gap, a data area
  // or an instruction cut short by a gap); none wanted when null.
  Instruction* instruction = nullptr;
};

// Decodes the line at the pass's currentAddress into the line record and
// advances past it; 1 when the image end has been passed, else 0.
int decodeLine(const LineDecoding& decoding);
