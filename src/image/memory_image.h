#pragma once
// The one loaded program: bytes standing at start..end of the 64 KB space.
#include <cstdint>
#include <vector>

#include "common/address_space.h"

// A run of addresses, both ends included.
struct AddressRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

struct MemoryImage {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t exec = 0;
  std::uint32_t capacity = 0;
  std::uint32_t length = 0;
  std::vector<std::uint8_t> data;  // capacity bytes; address a at a - start
  // Which of start..end a loader stored, one entry per address from start.
  // Empty when every byte was: formats without addresses always load one
  // block, and so does a record file without gaps.
  std::vector<std::uint8_t> loaded;

  // Allocates a zero-filled buffer of n bytes.
  void allocate(std::uint32_t n) {
    data.assign(n, 0);
    capacity = n;
    length = 0;
  }
  void release() {
    data.clear();
    data.shrink_to_fit();
    loaded.clear();
    loaded.shrink_to_fit();
  }
  void reset() {
    start = end = exec = capacity = length = 0;
    release();
  }

  bool hasGaps() const { return !loaded.empty(); }
  // Whether a loader stored the byte at the address.
  bool isLoaded(std::uint32_t address) const {
    if (address < start || address > end) return false;
    return loaded.empty() || (address - start < loaded.size() && loaded[address - start] != 0);
  }
  // Where the image's bytes begin: the load address, unless records left a
  // gap in front of the first one.
  std::uint32_t firstLoaded() const { return isLoaded(start) ? start : runEnd(start) + 1; }
  // The last address of the run of loaded (or of unloaded) bytes that holds
  // the address, which lies in start..end.
  std::uint32_t runEnd(std::uint32_t address) const {
    if (loaded.empty()) return end;
    const bool kind = isLoaded(address);
    while (address < end && isLoaded(address + 1) == kind) ++address;
    return address;
  }
  // The last address of address..limit up to which every byte is loaded;
  // the address itself must be. Looks at no more than the bytes it passes.
  std::uint32_t loadedThrough(std::uint32_t address, std::uint32_t limit) const {
    if (limit > end) limit = end;
    if (loaded.empty()) return limit;
    while (address < limit && loaded[address + 1 - start] != 0) ++address;
    return address;
  }
  // The loaded blocks in address order. Without gaps this is the one block
  // of `length` bytes at `start`, which is what the writers have always
  // written (a PBF header can put `end` elsewhere).
  std::vector<AddressRange> blocks() const {
    std::vector<AddressRange> out;
    if (length == 0) return out;
    if (loaded.empty()) return {{start, start + length - 1}};
    if (end < start) return out;
    std::uint32_t a = start;
    for (;;) {
      const std::uint32_t last = runEnd(a);
      if (isLoaded(a)) out.push_back({a, last});
      if (last >= end) break;
      a = last + 1;
    }
    return out;
  }
};
