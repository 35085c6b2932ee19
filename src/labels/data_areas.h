#pragma once
// Address ranges that the symbol file declares as data rather than code.
#include <cstdint>
#include <vector>

struct Run;

enum DataAreaKind : std::uint8_t {
  AREA_BYTES = 0,
  AREA_WORDS = 1,
  AREA_STRING = 2,
  AREA_BITS = 3,
};

struct DataArea {
  DataAreaKind kind = AREA_BYTES;
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  std::uint32_t elementSize = 0;
};

// Areas in insertion order; the first area containing an address wins.
class DataAreaList {
 public:
  std::vector<DataArea> entries;
  void clear() { entries.clear(); }
};

int addDataArea(Run& run, DataAreaKind kind, std::uint32_t start, std::uint32_t length,
                std::uint32_t elementSize);
int findDataArea(const Run& run, std::uint32_t address, DataArea& area);
