#pragma once
// Comments the symbol file puts on any address: one at the end of the line
// that holds the address (COMMENT), and a block of lines above it (BLOCK),
// as a commented disassembly shows a routine's description over its label.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct LineComments {
  std::map<std::uint32_t, std::string> endOfLine;
  std::map<std::uint32_t, std::vector<std::string>> blocks;  // lines in the order given

  bool empty() const { return endOfLine.empty() && blocks.empty(); }
  // Whether a comment of either kind stands at the address: data lines
  // start there, so that it lands on the line of that very byte.
  bool at(std::uint32_t address) const { return endOfLine.count(address) != 0 || blocks.count(address) != 0; }
  void clear() {
    endOfLine.clear();
    blocks.clear();
  }
  // A second comment for one address joins the first behind a ";", as the
  // symbol file would read the two on one line; `width` bounds the whole.
  void addEndOfLine(std::uint32_t address, const std::string& text, std::size_t width);
  void addBlockLine(std::uint32_t address, const std::string& text) { blocks[address].push_back(text); }
};
