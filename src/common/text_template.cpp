#include "common/text_template.h"

#include <cstring>

#include "common/hex_text.h"
#include "common/text_format.h"

namespace {
// "%d" of a value that cannot be negative: the rows print bytes with it.
void appendDecimal(std::string& out, std::uint32_t value) {
  char digits[10];
  char* p = digits + sizeof digits;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  out.append(p, static_cast<std::size_t>(digits + sizeof digits - p));
}

// Appends one conversion (the text between '%' and its letter inclusive);
// false when it is not one done here.
bool appendDirect(std::string& out, std::string_view conversion, const TemplateValue& value) {
  if (conversion == "s") {
    out.append(value.text);
  } else if (conversion == "d") {
    if (value.number > 0x7FFFFFFF) return false;
    appendDecimal(out, value.number);
  } else if (conversion == "+d") {
    // The number read as a signed 32-bit value: displacements of -128..127.
    const auto signedValue = static_cast<std::int32_t>(value.number);
    out.push_back(signedValue < 0 ? '-' : '+');
    appendDecimal(out, signedValue < 0 ? 0u - value.number : value.number);
  } else if (conversion == "02X" && value.number <= 0xFF) {
    appendHexByte(out, static_cast<std::uint8_t>(value.number));
  } else if (conversion == "04X") {
    appendHexWord(out, value.number);
  } else {
    return false;
  }
  return true;
}
}  // namespace

void appendTemplate(std::string& out, const char* tmpl, const TemplateValue* values, std::size_t count) {
  std::size_t used = 0;
  const char* p = tmpl;
  for (;;) {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      out.append(p);
      return;
    }
    out.append(p, static_cast<std::size_t>(percent - p));
    if (percent[1] == '%') {
      out.push_back('%');
      p = percent + 2;
      continue;
    }
    // Flags, width and length up to the conversion letter.
    const char* letter = percent + 1;
    while (*letter != '\0' && std::strchr("-+ #0123456789.", *letter) != nullptr) ++letter;
    if (*letter == '\0' || used >= count) {
      out.push_back('%');
      p = percent + 1;
      continue;
    }
    const std::string_view conversion(percent + 1, static_cast<std::size_t>(letter - percent));
    const TemplateValue& value = values[used++];
    if (!appendDirect(out, conversion, value)) {
      // The value is passed as an unsigned int or a text, so only the
      // conversions that take one of those are handed on.
      const std::string one(percent, static_cast<std::size_t>(letter - percent + 1));
      if (*letter == 's') {
        out += format(one.c_str(), std::string(value.text).c_str());
      } else if (std::strchr("diouxXc", *letter) != nullptr) {
        out += format(one.c_str(), value.number);
      } else {
        out.append(one);
      }
    }
    p = letter + 1;
  }
}
