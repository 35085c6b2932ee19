#pragma once
// The final pass: one walk over the image that decodes each line with the
// labels the analysis passes found and hands it to a sink.
#include <cstdint>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_identity.h"
#include "common/output_register.h"
#include "image/memory_image.h"
#include "labels/data_areas.h"
#include "labels/label_table.h"
#include "labels/line_comments.h"
#include "listing/line_sink.h"
#include "listing/source_syntax.h"

struct FinalPassOptions {
  bool source = false;          // /nc or /ac: lines must assemble back into the image
  SourceSyntax syntax = SYNTAX_PASMO;  // which assembler the source is for
  bool comments = false;        // /c: the opcode row's comment on each instruction
  bool overlapAsData = false;   // /d: an instruction a label points into is data
  bool signedDisplacements = false;  // /sd: (IX-1) for FFH
  bool extractImages = false;   // /e: bit-pattern areas become bitmap files
  bool references = false;      // /x: a LINE_REFERENCES line under each label line
  // The part of the image the output shows (--from, --to). Source of a part
  // must assemble into exactly its bytes, so in source a line across either
  // end is cut there into data; the lines outside are the caller's to drop.
  std::uint32_t shownFirst = 0;
  std::uint32_t shownLast = 0xFFFF;
};

// What the walk reads, and the little it changes: labels are marked used;
// bitmap files are written with /e.
struct FinalPassInput {
  const MemoryImage& image;
  LabelTable& labels;
  const DataAreaList& areas;
  std::uint32_t startAddress;  // where decoding starts: behind a leading data block
  Console& console;
  // Files the run read: an extracted bitmap never overwrites one of them.
  const std::vector<FileRead>& filesRead;
  // The run's outputs: a bitmap file is claimed among them, and its failure
  // fails the run.
  OutputRegister& outputs;
  FinalPassOptions options;
  // The symbol file's comments on addresses, shown on and above the lines.
  const LineComments& comments;
  // How single operands are written whatever their value names; none when nullptr.
  const OperandNotes* operands = nullptr;
};

// Turns a record into the lines a sink receives: the block comment lines,
// the label line and its reference line in front of a labelled statement;
// with `comments`, the statement carries the comment on any of its bytes.
class LineEmitter {
 public:
  LineEmitter(LineSink& sink, const LabelTable& labels, bool references, const LineComments* comments = nullptr)
      : sink_(sink), labels_(labels), references_(references), comments_(comments) {}
  void emit(ListingLineKind kind, DataLineKind data, const LineRecord& record);

 private:
  // emit() for a line that a comment of the symbol file falls on.
  [[gnu::noinline]] void emitCommented(ListingLineKind kind, DataLineKind data, const LineRecord& record);
  void emitLines(ListingLineKind kind, DataLineKind data, const LineRecord& record);
  LineSink& sink_;
  const LabelTable& labels_;
  bool references_;
  const LineComments* comments_;
  LineRecord commented_;  // the statement with the symbol file's comment
};

// Hands on only the lines that begin within first..last (addresses), with
// begin() and end() as they come: the part of a listing that --from and
// --to choose.
class ShownPartSink : public LineSink {
 public:
  ShownPartSink(LineSink& sink, std::uint32_t first, std::uint32_t last) : sink_(sink), first_(first), last_(last) {}
  void begin() override { sink_.begin(); }
  void line(const ListingLine& line) override {
    if (line.record.address >= first_ && line.record.address <= last_) sink_.line(line);
  }
  void end() override { sink_.end(); }

 private:
  LineSink& sink_;
  std::uint32_t first_;
  std::uint32_t last_;
};

// Calls sink.begin(), hands it every line from the start address (the
// bytes before it, a leading data block, as data) to the image end, then
// calls sink.end().
void walkFinalPass(const FinalPassInput& input, LineSink& sink);
