#pragma once
// Run-wide state of the symbol file reader: open include files and the stack
// of #IF sections.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct SymbolReaderState {
  std::FILE* symbolFile = nullptr;
  std::vector<std::FILE*> includeStack;  // at most 255 used
  std::uint16_t includeDepth = 0;
  std::uint8_t conditionState = 0;
  std::array<std::uint8_t, 255> conditionStack{};
  std::uint32_t conditionDepth = 0;

  // Where the last line came from, for the line under an error: the names
  // and line counts of "symbol.h" and of every open include, innermost last.
  struct Position {
    std::string name;
    std::uint32_t line = 0;
  };
  std::vector<Position> positions;
  // Where each #IF still open began, and its line, innermost last: one
  // that the end of the reading finds open is an error at that line.
  struct OpenCondition {
    Position where;
    std::string text;
  };
  std::vector<OpenCondition> openConditions;
  // Lines that hold no statement (a misspelt keyword, prose): counted, and
  // the first one kept for the warning at the end of the reading.
  std::uint32_t ignoredLines = 0;
  Position firstIgnored;
  std::string firstIgnoredText;

  // Closes every file still open and forgets the sections.
  void reset() {
    for (std::FILE* f : includeStack) {
      if (f) std::fclose(f);
    }
    includeStack.clear();
    if (symbolFile) std::fclose(symbolFile);
    symbolFile = nullptr;
    includeDepth = 0;
    conditionState = 0;
    conditionStack.fill(0);
    conditionDepth = 0;
    positions.clear();
    openConditions.clear();
    ignoredLines = 0;
    firstIgnored = Position{};
    firstIgnoredText.clear();
  }
  ~SymbolReaderState() { reset(); }
};
