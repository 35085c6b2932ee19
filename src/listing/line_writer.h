#pragma once
// The text of the final pass's lines: the listing layout and the two source
// layouts, written to an output file.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/output_file.h"
#include "labels/cross_reference.h"
#include "listing/line_sink.h"
#include "listing/source_syntax.h"

enum LineLayout : std::uint32_t { LAYOUT_LISTING = 0, LAYOUT_SOURCE = 1, LAYOUT_ADDRESS_COMMENT = 2 };

struct TextLayout {
  LineLayout layout = LAYOUT_LISTING;  // 0 listing, 1 /nc, 2 /ac
  bool tabs = true;                    // /nt clears it: blanks pad the columns
  SourceSyntax syntax = SYNTAX_PASMO;  // the source layouts' assembler
  // The image's last address: in source, a gap that ends before it is
  // followed by what moves the assembler to the next block.
  std::uint32_t imageEnd = 0xFFFF;
  // --utf8: the listing's characters in UTF-8 (source keeps its bytes).
  bool utf8Characters = false;
};

// Writes each line as text. With a cross-reference, the text is held until
// end(), when the reference lists are complete and fill their places.
class TextLineSink : public LineSink {
 public:
  TextLineSink(OutputFile& out, const TextLayout& layout, const CrossReference* references = nullptr)
      : out_(out), layout_(layout), references_(references) {}
  TextLineSink(const TextLineSink&) = delete;
  TextLineSink& operator=(const TextLineSink&) = delete;

  void line(const ListingLine& line) override;
  // Writes whatever is held.
  void end() override;
  // In the source layouts: whether a label line named it. Any other label
  // that an operand names needs an equate.
  bool wroteLabel(const std::string& name) const { return writtenLabels_.count(name) != 0; }

 protected:
  // Text in order with the lines, such as a header.
  void write(std::string_view text) {
    if (references_ == nullptr) {
      out_.write(text);
      return;
    }
    text_.append(text);
    sendWhenFull();
  }
  OutputFile& out_;
  TextLayout layout_;

 private:
  // With references the text is held in blocks, moved aside (never
  // copied) as each fills; without them each line goes straight on.
  void sendWhenFull() {
    if (text_.size() < SEND_SIZE) return;
    held_.push_back(std::move(text_));
    text_ = std::string();
    text_.reserve(SEND_SIZE + SEND_SIZE / 4);
  }
  static constexpr std::size_t SEND_SIZE = 1 << 16;
  // Every line but a statement in the usual syntax.
  [[gnu::noinline]] void otherLine(const ListingLine& line);

  struct ReferencePlace {
    std::size_t block;   // index in held_; held_.size() for text_
    std::size_t offset;  // in that block
    std::string label;
    std::uint32_t key;   // the label's key in the cross-reference, or NO_KEY
  };
  const CrossReference* references_;
  std::string text_;
  std::vector<std::string> held_;
  std::unordered_set<std::string> writtenLabels_;
  std::vector<ReferencePlace> places_;
};
