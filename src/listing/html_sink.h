#pragma once
// The browsable page (/html): the lines of the final pass as rows of one
// self-contained HTML page, under a map of memory and above an index.
// Every label is an anchor; an operand, a DW word or a comment address that
// names a label on the page links to it; each label lists who refers to it
// (as /x finds them, with /x or without), each a link back to the
// referring line; bit-pattern areas show as pictures.
//
// Whether a label gets a line on the page is known only at the end of the
// walk, and the map at the top only then too: the rows are kept with the
// places of their links and written whole by end().
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/output_file.h"
#include "image/memory_image.h"
#include "labels/cross_reference.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "listing/line_sink.h"
#include "listing/listing_sink.h"
#include "listing/memory_map.h"

// An entry the trace found beyond direct flow, for a mark on the map.
struct FoundEntryMark {
  std::uint32_t address;
  std::string how;     // "word table"
  std::string detail;  // "entry: word table at 0026H"
};

class HtmlSink : public LineSink {
 public:
  // `references` is complete when end() is called (a ReferenceCollector
  // earlier in the same walk fills it); null leaves the lists out.
  HtmlSink(OutputFile& out, const OutputFrame& frame, const MemoryImage& image, const LabelTable& labels,
           const DataAreaList& areas, const CrossReference* references, std::vector<FoundEntryMark> found);

  void begin() override;
  void line(const ListingLine& line) override;
  void end() override;

 private:
  // A place in the rows whose text is known only at the end.
  enum PendingKind : std::uint8_t {
    LINK_OPEN,   // <a href="#label"> when the label has a line on the page
    LINK_CLOSE,  // its </a>
    REFERENCES,  // the /x list of a label
  };
  struct Pending {
    std::size_t at;  // position in rows_
    PendingKind kind;
    std::uint32_t name;  // index into names_
  };

  void startRow(std::uint32_t address, const char* rowClass);
  void addBytesCells(const LineRecord& record);
  void addLinkedText(std::string_view text, const std::string& label);
  void addComment(std::string_view comment);
  void addLabelRow(const ListingLine& line);
  void addStatementRow(const ListingLine& line);
  void addCommentRow(const ListingLine& line);
  void addGapRow(const LineRecord& record);
  void addPictureRow(std::uint32_t address, bool extracted);
  void noteMap(const ListingLine& line);
  std::uint32_t nameIndex(const std::string& name);
  std::string rowIdAt(std::uint32_t address) const;
  std::string labelTarget(const std::string& name) const;
  std::string referencesHtml(const std::string& name) const;
  std::string renderedRows() const;
  std::string headHtml() const;
  std::string indexHtml() const;

  OutputFile& out_;
  OutputFrame frame_;
  const MemoryImage& image_;
  const LabelTable& labels_;
  const DataAreaList& areas_;
  const CrossReference* references_;
  std::vector<FoundEntryMark> found_;

  std::string rows_;
  std::vector<Pending> pending_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, std::uint32_t> nameIndex_;
  // Anchor id of each label name that has a line on the page (the first
  // such line; a later line of the same name gets an id of its own).
  std::unordered_map<std::string, std::vector<std::pair<std::uint32_t, std::string>>> anchors_;
  std::vector<bool> rowAt_;  // addresses with a row of their own, id "L:%04X"
  const DataArea* pictured_ = nullptr;  // the bit-pattern area last drawn
  std::size_t rowsInChunk_ = 0;  // rows in the listing table being written
  MemoryMap map_;
};
