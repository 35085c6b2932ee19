#pragma once
// Assembler source (/nc, /ac): the lines of the final pass, and the header
// that only the whole pass can tell: an equate for every label an operand
// names but no line defines, and the ORG.
#include <string>

#include "labels/cross_reference.h"
#include "labels/label_table.h"
#include "listing/line_writer.h"
#include "listing/listing_sink.h"

class SourceSink : public TextLineSink {
 public:
  // `body` receives the lines; the header goes in front of them through
  // writeHeader once the pass is over.
  SourceSink(OutputFile& body, const TextLayout& layout, const CrossReference* references)
      : TextLineSink(body, layout, references) {}

  // The banner, the equates and the ORG, written to `out`.
  void writeHeader(OutputFile& out, const LabelTable& labels, const OutputFrame& frame) const;
};
