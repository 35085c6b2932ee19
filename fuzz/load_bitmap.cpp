// The display bitmap loader on arbitrary files and /adr values.
#include "image/bitmap.h"
#include "loader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzLoader(loadBmp, data, size);
}
