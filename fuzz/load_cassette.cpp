// The cassette-image loader, and the /spl split of a cassette image into its
// programs, on arbitrary files and /adr values. The first byte chooses (odd
// splits, even loads); the /adr values and the file follow as for every
// loader.
#include <sstream>

#include "image/cassette.h"
#include "loader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ScratchDirectory::Visit visit = ScratchDirectory::enter();
  FuzzInput in(data, size);
  Run run;
  std::ostringstream console;
  run.console = Console(console);
  const bool split = in.byte() & 1;
  prepareLoad(run, in);
  if (split) {
    run.options.splitCmt = 1;
    run.options.outputName = "tape";
    splitCmtImage(run);
    std::fclose(run.inputFile);
    run.inputFile = nullptr;
    // The pieces would pile up over millions of inputs.
    visit.directory().clear();
    return 0;
  }
  const int result = loadCmt(run);
  std::fclose(run.inputFile);
  run.inputFile = nullptr;
  if (result == 0 && run.image.length != 0) checkLoadedImage(run.image);
  return 0;
}
