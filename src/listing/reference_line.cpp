#include "listing/reference_line.h"

#include "common/text_format.h"

namespace {
constexpr std::size_t COMMENT_WIDTH = 79;
constexpr const char* LEAD = "; referenced by:";
// Continuation lines keep the entries in the column of the first one.
constexpr const char* CONTINUATION = ";               ";
}  // namespace

std::string referenceComment(const std::vector<LabelReference>& references) {
  if (references.empty()) return "; not referenced\n";
  std::string out;
  std::string line = LEAD;
  for (const LabelReference& reference : references) {
    std::string entry = " ";
    entry += hexAddress(reference.address);
    entry += ':';
    entry += reference.how;
    if (line.size() + entry.size() > COMMENT_WIDTH) {
      out += line + "\n";
      line = CONTINUATION;
    }
    line += entry;
  }
  return out + line + "\n";
}
