// The Intel HEX loader on arbitrary files and /adr values.
#include "image/intel_hex.h"
#include "loader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzLoader(loadIntelHex, data, size);
}
