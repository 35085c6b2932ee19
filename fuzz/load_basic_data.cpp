// The BASIC DATA loader on arbitrary files and /adr values.
#include "image/basic_data.h"
#include "loader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzLoader(loadBasicData, data, size);
}
