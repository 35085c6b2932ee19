#include "listing/reference_line.h"
#include "common/comment_width.h"

#include "common/hex_text.h"
#include "common/text_format.h"

namespace {
constexpr const char* LEAD = "; referenced by:";
// Continuation lines keep the entries in the column of the first one.
constexpr const char* CONTINUATION = ";               ";
}  // namespace

void appendReferenceComment(std::string& out, std::span<const LabelReference> references) {
  if (references.empty()) {
    out += "; not referenced\n";
    return;
  }
  std::size_t lineStart = out.size();
  out += LEAD;
  for (const LabelReference& reference : references) {
    // " %s:%c" of the address as hexAddress writes it: "%04XH" below A000H,
    // "%05XH" from there.
    char entry[16];
    std::size_t n = 0;
    entry[n++] = ' ';
    if (reference.address > 0xFFFF) {
      const std::string text = hexAddress(reference.address);
      for (char c : text) entry[n++] = c;
    } else {
      if (reference.address >= 0xA000) entry[n++] = '0';
      for (int shift = 12; shift >= 0; shift -= 4) entry[n++] = HEX_UPPER[(reference.address >> shift) & 0xF];
      entry[n++] = 'H';
    }
    entry[n++] = ':';
    entry[n++] = reference.how;
    if (out.size() - lineStart + n > COMMENT_WIDTH) {
      out += '\n';
      lineStart = out.size();
      out += CONTINUATION;
    }
    out.append(entry, n);
  }
  out += '\n';
}

std::string referenceComment(std::span<const LabelReference> references) {
  std::string out;
  appendReferenceComment(out, references);
  return out;
}
