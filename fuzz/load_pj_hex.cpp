// The PJ HEX loader on arbitrary files and /adr values.
#include "image/pj_hex.h"
#include "loader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzLoader(loadPjHex, data, size);
}
