// The hexadecimal text loader on arbitrary files and /adr values.
#include "image/raw.h"
#include "loader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzLoader(loadHexText, data, size);
}
