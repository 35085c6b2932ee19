#pragma once
// What a loader reads: the open input file, the /adr numbers and the console
// it reports on. The image it fills is passed beside it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/console.h"

struct LoadInput {
  std::FILE* file;
  const std::vector<std::uint32_t>& addresses;  // /adr: [0] load, [1] execute
  Console& console;
  std::uint32_t pixelOrder = 0;  // bitmap input: 0 display layout (top pixel bit 0), 1 /pb, 2 /p8
  // The file's name and what it is read as ("a PJ HEX dump"), for the line
  // under a failure.
  std::string name = "input";
  const char* kind = "input";

  // The i-th /adr number, 0 when the command line gave fewer.
  std::uint32_t address(std::size_t i) const { return i < addresses.size() ? addresses[i] : 0; }
};
