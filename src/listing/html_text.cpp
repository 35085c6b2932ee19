/*
 * Escapes listing text for the page in one forward scan. Runs of plain printable ASCII are copied
 * with a single append, the four markup characters become entities, and a byte at 0x80 or above
 * passes through only when it starts a well-formed UTF-8 sequence. Every other byte is replaced by
 * its machine character. htmlText runs the same scan into a fresh string, while anchorIdOf maps a
 * name byte by byte through keptInId and shares no state with the escaper.
 */
#include "listing/html_text.h"

#include <array>
#include <cstdint>

#include "common/hex_text.h"
#include "listing/character_set.h"

namespace {
// The length of the well-formed UTF-8 sequence at `i` (two to four bytes,
// no overlong form, no surrogate, nothing above U+10FFFF), or 0.
std::size_t utf8SequenceAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  std::size_t size = 0;
  // The second byte's range is narrowed for some lead bytes. E0 and F0 raise low to reject
  // overlong forms (E0 80 80 fails, since 0x80 < 0xA0), ED lowers high to keep out surrogates, and
  // F4 caps the value at U+10FFFF.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed, so the caller handles its lead
  // byte alone.
  if (i + size > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < size; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return size;
}

bool keptInId(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '?' || c == '@' || c == '$';
}

// Printable ASCII that stands for itself in HTML text.
constexpr std::array<bool, 256> PLAIN_IN_HTML = [] {
  std::array<bool, 256> plain{};
  // Control bytes and everything from 0x7F up stay false, so the run stops on them and they go
  // through the switch.
  for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '&' && c != '<' && c != '>' && c != '"';
  return plain;
}();
}  // namespace

void appendHtmlText(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Nearly every character of a page stands for itself: such a run goes
    // on in one piece.
    std::size_t run = i;
    while (run < text.size() && PLAIN_IN_HTML[static_cast<std::uint8_t>(text[run])]) ++run;
    if (run != i) {
      out.append(text.substr(i, run - i));
      i = run;
      continue;
    }
    const char c = text[i];
    const auto byte = static_cast<std::uint8_t>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (byte >= 0x80) {
          if (const std::size_t size = utf8SequenceAt(text, i)) {
            out.append(text.substr(i, size));
            i += size;
            continue;
          }
        }
        if (byte >= 0x20 && byte < 0x7F) {
          out += c;
        } else {
          // Reached by a control byte or the lead byte of a malformed sequence: only that one byte
          // is consumed, and the next byte is examined afresh.
          out.append(machineCharacter(byte));
        }
        break;
    }
    ++i;
  }
}

std::string htmlText(std::string_view text) {
  std::string out;
  // Most text copies unchanged, so the input length is a close first guess.
  out.reserve(text.size());
  appendHtmlText(out, text);
  return out;
}

std::string anchorIdOf(std::string_view name) {
  std::string id;
  id.reserve(name.size());
  for (char c : name) {
    if (keptInId(c)) {
      id += c;
    } else {
      // A space (0x20) becomes "~20", so "A B" gets the id "A~20B".
      id += '~';
      appendHexByte(id, static_cast<std::uint8_t>(c));
    }
  }
  return id;
}
