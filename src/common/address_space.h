#pragma once
#include <cstdint>

// Size of the target's address space: no image byte lies at or above it.
inline constexpr std::uint32_t ADDRESS_SPACE = 0x10000;
