// The cassette-image loader, and the /spl split of a cassette image into its
// programs, on arbitrary files and /adr values. The first byte chooses (odd
// splits, even loads); the /adr values and the file follow as for every
// loader.
#include <sstream>

#include "common/output_register.h"
#include "image/cassette.h"
#include "loader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ScratchDirectory::Visit visit = ScratchDirectory::enter();
  FuzzInput in(data, size);
  std::ostringstream out;
  Console console(out);
  const bool split = in.byte() & 1;
  std::vector<std::uint32_t> addresses;
  std::FILE* file = prepareLoad(addresses, in);
  const LoadInput input{file, addresses, console};
  if (split) {
    OutputRegister outputs;
    const bool done = splitCmtImage(input, "tape", {}, outputs);
    std::fclose(file);
    static_cast<void>(done);
    // The pieces would pile up over millions of inputs.
    visit.directory().clear();
    return 0;
  }
  MemoryImage image;
  const bool loaded = loadCmt(input, image);
  std::fclose(file);
  if (loaded && image.length != 0) checkLoadedImage(image);
  return 0;
}
