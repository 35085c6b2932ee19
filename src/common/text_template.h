#pragma once
// The opcode rows' mnemonic and comment templates filled in without the
// general formatter: the listing fills one or two of them on every line.
// Only the conversions the rows use are done here ("%02X", "%04X", "%d" of a
// value that is never negative, "%+d" of the number read as signed 32-bit,
// "%s"); any other conversion is handed to
// format() with its one value, so the result always equals what format()
// writes for the same template and values.
#include <cstdint>
#include <string>
#include <string_view>

// One value for a template conversion: a number for %X/%d, a text for %s.
struct TemplateValue {
  std::uint32_t number = 0;
  std::string_view text;
};

// Appends the template with its conversions taking the values in order
// (at most two); a conversion without a value is written as "%".
void appendTemplate(std::string& out, const char* tmpl, const TemplateValue* values, std::size_t count);

inline void appendTemplate(std::string& out, const char* tmpl) { appendTemplate(out, tmpl, nullptr, 0); }
inline void appendTemplate(std::string& out, const char* tmpl, TemplateValue first) {
  appendTemplate(out, tmpl, &first, 1);
}
inline void appendTemplate(std::string& out, const char* tmpl, TemplateValue first, TemplateValue second) {
  const TemplateValue values[2] = {first, second};
  appendTemplate(out, tmpl, values, 2);
}
