#pragma once
// The text listing: a header line, the lines of the final pass, and the
// trailer with the map list of every label and the image's addresses.
#include <cstdint>
#include <string>

#include "labels/cross_reference.h"
#include "labels/label_table.h"
#include "listing/line_writer.h"

// What the header and the trailer of a listing or a source name.
struct OutputFrame {
  std::string sourceName;  // the input's name: "DISASSEMBLY LIST OF [%s]"
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t exec = 0;  // 0 when the image has no execute address
};

class ListingSink : public TextLineSink {
 public:
  // With references (/x) the label lines and the map list say who refers
  // to each label; with utf8Characters (--utf8) the characters are UTF-8.
  ListingSink(OutputFile& out, bool tabs, const OutputFrame& frame, const LabelTable& labels,
              const CrossReference* references, bool utf8Characters = false)
      : TextLineSink(out, TextLayout{LAYOUT_LISTING, tabs, SYNTAX_PASMO, frame.end, utf8Characters}, references),
        frame_(frame),
        labels_(labels),
        counts_(references) {}

  void begin() override;
  void end() override;

 private:
  void writeMapList();
  void writeNameNotes();

  OutputFrame frame_;
  const LabelTable& labels_;
  const CrossReference* counts_;  // null without /x
};
