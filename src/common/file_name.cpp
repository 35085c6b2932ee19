#include "common/file_name.h"

namespace {
// Where the extension's dot stands in the path; npos when there is none.
std::size_t extensionDot(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Dots that open the file name (".profile", "..", "..prog") make it
  // hidden or a directory, not typed; a dot before it belongs to a directory.
  const std::size_t firstOther = path.find_first_not_of('.', nameStart);
  if (firstOther == std::string::npos) return std::string::npos;
  const std::size_t dot = path.rfind('.');
  return dot != std::string::npos && dot > firstOther ? dot : std::string::npos;
}
}  // namespace

std::string extensionOf(const std::string& path) {
  const std::size_t dot = extensionDot(path);
  return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string withExtension(const std::string& path, const std::string& extension) {
  const std::size_t dot = extensionDot(path);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

std::string escapedName(const std::string& name) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (const unsigned char c : name) {
    if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out.push_back(HEX[c >> 4]);
      out.push_back(HEX[c & 0xF]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}
