#pragma once
// One input-format loader on a file of arbitrary bytes, after a command line
// with up to six /adr values. An input starts with the number of /adr values
// (its first byte, modulo 7) and two bytes (low, high) for each; the rest is
// the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "front/run.h"
#include "fuzz_input.h"
#include "image/memory_image.h"
#include "scratch_directory.h"

// A loaded image the later stages can walk: every byte from start to end in
// the buffer, and nothing beyond the 64 KB space.
inline void checkLoadedImage(const MemoryImage& image) {
  const bool sound = image.data.size() == image.capacity && image.length <= image.capacity &&
                     image.start <= image.end && image.end < ADDRESS_SPACE &&
                     image.end - image.start < image.capacity;
  if (!sound) {
    std::fprintf(stderr, "unsound image: start %X end %X exec %X capacity %X length %X size %zX\n", image.start,
                 image.end, image.exec, image.capacity, image.length, image.data.size());
    std::abort();
  }
}

// Reads the /adr values into the run's options and writes the rest to
// "input"; the run's input file is then open on it.
inline void prepareLoad(Run& run, FuzzInput& in) {
  const unsigned count = in.byte() % 7u;
  for (unsigned i = 0; i < count; ++i) run.options.addresses.push_back(in.word());
  run.options.addressCount = count;
  ScratchDirectory::writeFile("input", in.rest());
  run.inputFile = std::fopen("input", "rb");
  if (run.inputFile == nullptr) {
    std::perror("input");
    std::abort();
  }
}

inline int fuzzLoader(int (*load)(Run&), const std::uint8_t* data, std::size_t size) {
  const ScratchDirectory::Visit visit = ScratchDirectory::enter();
  FuzzInput in(data, size);
  Run run;
  std::ostringstream console;
  run.console = Console(console);
  prepareLoad(run, in);
  const int result = load(run);
  std::fclose(run.inputFile);
  run.inputFile = nullptr;
  // The run stops at a loader's failure and at an empty image.
  if (result == 0 && run.image.length != 0) checkLoadedImage(run.image);
  return 0;
}
