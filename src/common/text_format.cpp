/*
 * Formats printf-style text into a std::string. The common conversions are done directly, and any
 * other conversion falls back to vsnprintf. formatDirect reads the format once. For each
 * conversion it gathers the flags, the width and the count of 'l' into a Conversion, and toDigits
 * writes the digits backward into a stack buffer. appendField then pads the result to the width.
 * When formatDirect meets a conversion it cannot handle, format throws away the partial text and
 * starts again with a copied argument list.
 */
#include "common/text_format.h"

#include "common/hex_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
// The listing formats every line through here, so the common conversions
// (%s %d %u %x %X %c with flags - and 0 and a width) are done directly;
// anything else goes to vsnprintf. The output is the same either way.
struct Conversion {
  bool left = false;
  bool zero = false;
  int width = 0;
  int lengthMods = 0;  // count of 'l'
};

void pad(std::string& out, std::size_t count, char fill) { out.append(count, fill); }

void appendField(std::string& out, const char* text, std::size_t length, const Conversion& conv, bool numeric) {
  // A width of zero means no padding, and text longer than the width is never cut: "12345" under
  // %3d stays whole.
  const std::size_t width = conv.width > 0 ? static_cast<std::size_t>(conv.width) : 0;
  if (length >= width) {
    out.append(text, length);
  } else if (conv.left) {
    out.append(text, length);
    pad(out, width - length, ' ');
  } else if (conv.zero && numeric) {
    // Zero padding goes after the sign.
    std::size_t sign = (length > 0 && text[0] == '-') ? 1 : 0;
    // For -5 under %05d, the "-" goes first, then 5 - 2 = 3 zeros, then "5", giving "-0005".
    out.append(text, sign);
    pad(out, width - length, '0');
    out.append(text + sign, length - sign);
  } else {
    pad(out, width - length, ' ');
    out.append(text, length);
  }
}

// The do-while makes zero give "0". The 32-byte buffer holds the 20 decimal digits of the largest
// value plus a sign.
std::size_t toDigits(unsigned long long value, unsigned base, bool upper, char* end) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char* p = end;
  do {
    *--p = digits[value % base];
    value /= base;
  } while (value != 0);
  return static_cast<std::size_t>(end - p);
}

// Formats into out; false when the format holds something not handled here.
bool formatDirect(std::string& out, const char* fmt, va_list args) {
  for (const char* p = fmt; *p != '\0'; ++p) {
    if (*p != '%') {
      const char* next = std::strchr(p, '%');
      // run is at least 1 because *p is not '%'. It steps back by one because the loop's ++p moves
      // past the last character copied.
      std::size_t run = next ? static_cast<std::size_t>(next - p) : std::strlen(p);
      out.append(p, run);
      p += run - 1;
      continue;
    }
    ++p;
    Conversion conv;
    // The flags may come in any order. When both are given, '-' wins, because appendField checks
    // left before zero.
    for (;; ++p) {
      if (*p == '-') {
        conv.left = true;
      } else if (*p == '0') {
        conv.zero = true;
      } else {
        break;
      }
    }
    while (*p >= '0' && *p <= '9') conv.width = conv.width * 10 + (*p++ - '0');
    // "l" selects long and "ll" selects long long. A longer run of 'l' is still read as long long.
    while (*p == 'l') {
      ++conv.lengthMods;
      ++p;
    }
    char buffer[32];
    char* end = buffer + sizeof buffer;
    switch (*p) {
      case '%':
        out.push_back('%');
        break;
      case 's': {
        const char* text = va_arg(args, const char*);
        // A null string prints as "(null)" instead of being read.
        if (!text) text = "(null)";
        appendField(out, text, std::strlen(text), conv, false);
        break;
      }
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        appendField(out, &c, 1, conv, false);
        break;
      }
      case 'd': {
        long long value = conv.lengthMods == 0   ? va_arg(args, int)
                          : conv.lengthMods == 1 ? va_arg(args, long)
                                                 : va_arg(args, long long);
        // Negating in unsigned arithmetic keeps the most negative long long from overflowing: 0 -
        // (unsigned)(-5) gives 5.
        unsigned long long magnitude =
            value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        std::size_t n = toDigits(magnitude, 10, false, end);
        // The sign goes just before the digits, and the buffer always has room for it.
        if (value < 0) {
          *(end - n - 1) = '-';
          ++n;
        }
        appendField(out, end - n, n, conv, true);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        unsigned long long value = conv.lengthMods == 0   ? va_arg(args, unsigned)
                                   : conv.lengthMods == 1 ? va_arg(args, unsigned long)
                                                          : va_arg(args, unsigned long long);
        std::size_t n = toDigits(value, *p == 'u' ? 10 : 16, *p == 'X', end);
        appendField(out, end - n, n, conv, true);
        break;
      }
      default:
        // Precision, '+', '*' and any other letter land here. The text built so far is dropped by
        // the caller.
        return false;
    }
  }
  return true;
}
}  // namespace

std::string format(const char* fmt, ...) {
  std::string out;
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  // formatDirect uses up args, so copy keeps the list from its start for the fallback.
  bool done = formatDirect(out, fmt, args);
  va_end(args);
  if (!done) {
    out.clear();
    char small[256];
    va_list again;
    // vsnprintf uses up copy in the measuring call, so a second copy serves the call that writes
    // into the sized string.
    va_copy(again, copy);
    int needed = std::vsnprintf(small, sizeof small, fmt, copy);
    if (needed >= 0 && static_cast<std::size_t>(needed) < sizeof small) {
      out.assign(small, static_cast<std::size_t>(needed));
    } else if (needed >= 0) {
      out.resize(static_cast<std::size_t>(needed));
      // size() + 1 leaves room for the terminator that std::string keeps after its last character.
      std::vsnprintf(out.data(), out.size() + 1, fmt, again);
    }
    va_end(again);
  }
  va_end(copy);
  return out;
}

std::string cutText(std::string text, std::size_t n) {
  // Text no longer than n is returned unchanged.
  if (text.size() > n) text.resize(n);
  return text;
}

// "%04XH" below A000H, "%05XH" from A000H up, through the digit table.
std::string hexAddress(std::uint32_t address) { return addressNumberText(address); }
