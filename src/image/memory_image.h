#pragma once
// The one loaded program: bytes standing at start..end of the 64 KB space.
#include <cstdint>
#include <vector>

// Size of the target's address space: no image byte lies at or above it.
inline constexpr std::uint32_t ADDRESS_SPACE = 0x10000;

struct MemoryImage {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t exec = 0;
  std::uint32_t capacity = 0;
  std::uint32_t length = 0;
  std::vector<std::uint8_t> data;  // capacity bytes; address a at a - start

  // Allocates a zero-filled buffer of n bytes.
  void allocate(std::uint32_t n) {
    data.assign(n, 0);
    capacity = n;
    length = 0;
  }
  void release() {
    data.clear();
    data.shrink_to_fit();
  }
  void reset() {
    start = end = exec = capacity = length = 0;
    release();
  }
};
