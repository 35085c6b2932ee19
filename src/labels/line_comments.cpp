/*
 * Keeps one end-of-line comment per address; a repeat joins the first after a semicolon, cut to
 * width.
 */
#include "labels/line_comments.h"

void LineComments::addEndOfLine(std::uint32_t address, const std::string& text, std::size_t width) {
  const auto [it, added] = endOfLine.try_emplace(address, text);
  if (added) return;
  it->second += ';';
  it->second += text;
  if (it->second.size() > width) it->second.resize(width);
}
