#pragma once
// Where an analysis pass or the final pass stands and what it has found so
// far. The decoder, the label table and the listing share it; the command
// line never sets it.
#include <cstdint>

struct PassState {
  std::uint32_t finalPass = 0;      // names are only looked up, lines are written
  std::uint32_t collectLabels = 0;  // analysis: automatic labels are made
  std::uint32_t currentAddress = 0;
  std::uint32_t currentOffset = 0;  // currentAddress - image start
  // The lowest jump or call target found, or the last address of the data
  // area a target lies in: where the code starts.
  std::uint32_t codeStart = 0xFFFF;
  std::uint32_t inDataArea = 0;  // the line just decoded lies in a data area
};
