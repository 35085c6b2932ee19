#pragma once
// The index of the page: the labels sorted by name and by address, each a
// link to its line, and the start, end and execute addresses. The text
// listing's map list keeps the table's order; here a reader looks a name
// up.
#include <cstdint>
#include <string>
#include <vector>

struct IndexLabel {
  std::string name;
  std::uint32_t address;
  std::string target;     // the id of its label line; empty when the page has none
  long references = -1;   // with /x: how many places refer to it
};

struct IndexAddress {
  const char* name;       // "start address"
  std::uint32_t address;
  std::string target;     // the id of its line; empty when the page has none
};

// The index section.
std::string labelIndexHtml(const std::vector<IndexLabel>& labels, const std::vector<IndexAddress>& addresses);
