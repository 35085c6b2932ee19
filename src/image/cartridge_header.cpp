#include "image/cartridge_header.h"

namespace {
constexpr std::uint8_t CARTRIDGE_ID[CARTRIDGE_ID_SIZE] = {'A', 'B'};

std::uint32_t wordAt(const MemoryImage& image, std::uint32_t address) {
  return image.data[address - image.start] + 256u * image.data[address + 1 - image.start];
}
}  // namespace

CartridgeHeader findCartridgeHeader(const MemoryImage& image) {
  CartridgeHeader header;
  if (image.data.empty() || image.end < image.start) return header;
  const std::uint32_t first = image.firstLoaded();
  const std::uint32_t last = first + CARTRIDGE_HEADER_SIZE - 1;
  if (last > image.end || last - image.start >= image.data.size()) return header;
  if (image.loadedThrough(first, last) != last) return header;
  for (std::uint32_t i = 0; i < CARTRIDGE_ID_SIZE; ++i) {
    if (image.data[first + i - image.start] != CARTRIDGE_ID[i]) return header;
  }
  // A word of 0000H is no handler (and no BASIC text), so a header whose
  // words are all zero is a header all the same: the machine finds
  // nothing to call in it, and neither may the trace.
  for (std::uint32_t i = 0; i < CARTRIDGE_WORDS; ++i) {
    const std::uint32_t word = wordAt(image, first + CARTRIDGE_ID_SIZE + 2 * i);
    if (word == 0) continue;
    if (word <= last || !image.isLoaded(word)) return header;
  }
  header.found = true;
  header.address = first;
  for (std::uint32_t i = 0; i < CARTRIDGE_HANDLER_WORDS; ++i) {
    const std::uint32_t word = wordAt(image, first + CARTRIDGE_ID_SIZE + 2 * i);
    bool seen = word == 0;
    for (std::uint32_t handler : header.handlers) seen = seen || handler == word;
    if (!seen) header.handlers.push_back(word);
  }
  return header;
}
