#pragma once
// One input-format loader on a file of arbitrary bytes, after a command line
// with up to six /adr values. An input starts with the number of /adr values
// (its first byte, modulo 7) and two bytes (low, high) for each; the rest is
// the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <vector>

#include "common/console.h"
#include "fuzz_input.h"
#include "image/load_input.h"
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

// Reads the /adr values into `addresses` and writes the rest to "input",
// which the returned file is open on.
inline std::FILE* prepareLoad(std::vector<std::uint32_t>& addresses, FuzzInput& in) {
  const unsigned count = in.byte() % 7u;
  for (unsigned i = 0; i < count; ++i) addresses.push_back(in.word());
  ScratchDirectory::writeFile("input", in.rest());
  std::FILE* file = std::fopen("input", "rb");
  if (file == nullptr) {
    std::perror("input");
    std::abort();
  }
  return file;
}

inline int fuzzLoader(bool (*load)(const LoadInput&, MemoryImage&), const std::uint8_t* data, std::size_t size) {
  const ScratchDirectory::Visit visit = ScratchDirectory::enter();
  FuzzInput in(data, size);
  std::ostringstream out;
  Console console(out);
  std::vector<std::uint32_t> addresses;
  std::FILE* file = prepareLoad(addresses, in);
  MemoryImage image;
  const bool loaded = load(LoadInput{file, addresses, console}, image);
  std::fclose(file);
  // The run stops at a loader's failure and at an empty image.
  if (loaded && image.length != 0) checkLoadedImage(image);
  return 0;
}
