#pragma once
// Checks of a written page that the unit and end-to-end tests share: the
// validator's report, links that lead nowhere, and anything the page would
// load from outside.
#include <sys/wait.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace html_checks {

struct Command {
  std::string output;  // standard output and standard error together
  int status = -1;
};

// Runs a shell command and collects what it prints.
inline Command runCommand(const std::string& command) {
  Command result;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline std::string quoted(const std::string& text) {
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// What `tidy -errors -q` says about the page file: empty when it is clean
// (tidy then exits with 0; a warning or an error makes it say why).
inline std::string tidyReport(const std::filesystem::path& page) {
  const Command c = runCommand("tidy -errors -q " + quoted(page.string()));
  if (c.status == 0 && c.output.empty()) return {};
  return "tidy exit " + std::to_string(c.status) + ":\n" + c.output;
}

// The values of every attribute `name="..."` in the page (the page quotes
// every attribute with double quotes and writes a quote in text as &quot;).
inline std::vector<std::string> attributeValues(const std::string& page, const std::string& name) {
  std::vector<std::string> values;
  const std::string lead = " " + name + "=\"";
  for (std::size_t at = page.find(lead); at != std::string::npos; at = page.find(lead, at)) {
    at += lead.size();
    const std::size_t end = page.find('"', at);
    if (end == std::string::npos) break;
    values.push_back(page.substr(at, end - at));
    at = end;
  }
  return values;
}

// An attribute value as the browser reads it: character references
// replaced, then %XX decoded (a fragment is matched after decoding).
inline std::string decodedValue(const std::string& value) {
  static const std::pair<const char*, char> ENTITIES[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string text;
  for (std::size_t i = 0; i < value.size();) {
    bool replaced = false;
    for (const auto& [entity, c] : ENTITIES) {
      if (value.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
        text += c;
        i += std::char_traits<char>::length(entity);
        replaced = true;
        break;
      }
    }
    if (!replaced) text += value[i++];
  }
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// Ids (and map names) that occur more than once.
inline std::vector<std::string> duplicateIds(const std::string& page) {
  std::set<std::string> seen;
  std::vector<std::string> twice;
  for (const std::string& id : attributeValues(page, "id")) {
    if (!seen.insert(decodedValue(id)).second) twice.push_back(id);
  }
  return twice;
}

// Every link within the page (href and usemap "#...") whose fragment names
// no element id or map name of the page.
inline std::vector<std::string> unresolvedLinks(const std::string& page) {
  std::set<std::string> targets;
  for (const std::string& id : attributeValues(page, "id")) targets.insert(decodedValue(id));
  for (const std::string& name : attributeValues(page, "name")) targets.insert(decodedValue(name));
  std::vector<std::string> missing;
  for (const char* attribute : {"href", "usemap"}) {
    for (const std::string& link : attributeValues(page, attribute)) {
      if (link.empty() || link[0] != '#') continue;
      if (targets.count(decodedValue(link.substr(1))) == 0) missing.push_back(link);
    }
  }
  return missing;
}

// How many links within the page there are (so that a check over none
// cannot pass unnoticed).
inline std::size_t internalLinkCount(const std::string& page) {
  std::size_t n = 0;
  for (const char* attribute : {"href", "usemap"}) {
    for (const std::string& link : attributeValues(page, attribute)) n += !link.empty() && link[0] == '#';
  }
  return n;
}

// Every reference that would leave the page: a link or a source that is
// neither a fragment nor a data: URI, and any script.
inline std::vector<std::string> externalReferences(const std::string& page) {
  std::vector<std::string> found;
  for (const char* attribute : {"href", "src", "usemap", "action", "srcset", "poster"}) {
    for (const std::string& value : attributeValues(page, attribute)) {
      if (!value.empty() && value[0] == '#') continue;
      if (value.rfind("data:", 0) == 0) continue;
      found.push_back(std::string(attribute) + "=" + value);
    }
  }
  if (page.find("<script") != std::string::npos) found.push_back("<script>");
  if (page.find("<link") != std::string::npos) found.push_back("<link>");
  return found;
}

// The bytes of a base64 data: URI ("data:TYPE;base64,..."); empty when the
// text is not one or holds a character outside the alphabet.
inline std::string dataUriBytes(const std::string& uri, std::string* type = nullptr) {
  const std::string marker = ";base64,";
  const std::size_t at = uri.find(marker);
  if (uri.rfind("data:", 0) != 0 || at == std::string::npos) return {};
  if (type != nullptr) *type = uri.substr(5, at - 5);
  static const std::string ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  std::uint32_t group = 0;
  int bits = 0;
  for (std::size_t i = at + marker.size(); i < uri.size(); ++i) {
    if (uri[i] == '=') break;
    const std::size_t digit = ALPHABET.find(uri[i]);
    if (digit == std::string::npos) return {};
    group = (group << 6) | static_cast<std::uint32_t>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((group >> bits) & 0xFF);
    }
  }
  return bytes;
}

// A one-bit BMP read back: its size and whether each pixel is dark
// (palette entry 0), rows counted from the top.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<bool> dark;  // width * height, row by row from the top
  bool dot(std::uint32_t x, std::uint32_t y) const { return dark[std::size_t{y} * width + x]; }
};

inline std::uint32_t little32(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

// False when the bytes are no uncompressed one-bit BMP with rows stored
// bottom first.
inline bool readBmp(const std::string& b, Picture& picture) {
  if (b.size() < 62 || b[0] != 'B' || b[1] != 'M') return false;
  if (static_cast<std::uint8_t>(b[28]) != 1 || little32(b, 30) != 0) return false;
  const std::uint32_t offset = little32(b, 10);
  picture.width = little32(b, 18);
  picture.height = little32(b, 22);
  const std::size_t row = (std::size_t{picture.width} + 31) / 32 * 4;
  if (offset + row * picture.height > b.size()) return false;
  picture.dark.assign(std::size_t{picture.width} * picture.height, false);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    const std::size_t stored = offset + (picture.height - 1 - y) * row;
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const bool bit = (static_cast<std::uint8_t>(b[stored + x / 8]) >> (7 - x % 8)) & 1;
      picture.dark[std::size_t{y} * picture.width + x] = !bit;
    }
  }
  return true;
}

}  // namespace html_checks
