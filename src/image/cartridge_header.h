#pragma once
// The header a home computer reads from a cartridge ROM to learn where to
// enter it: "AB" at the ROM's first byte, then the words INIT, STATEMENT,
// DEVICE and TEXT, then reserved bytes up to CARTRIDGE_HEADER_SIZE. The
// machine calls each nonzero handler word; TEXT points at a BASIC program,
// which is no code.
#include <cstdint>
#include <vector>

#include "image/memory_image.h"

inline constexpr std::uint32_t CARTRIDGE_HEADER_SIZE = 16;
inline constexpr std::uint32_t CARTRIDGE_ID_SIZE = 2;     // "AB"
inline constexpr std::uint32_t CARTRIDGE_WORDS = 4;       // INIT, STATEMENT, DEVICE, TEXT
inline constexpr std::uint32_t CARTRIDGE_HANDLER_WORDS = 3;  // the words the machine calls

struct CartridgeHeader {
  bool found = false;
  std::uint32_t address = 0;  // the header's first byte
  // The nonzero handler words, each once, in the order of the header.
  std::vector<std::uint32_t> handlers;
};

// The header at the image's first loaded byte: "AB", CARTRIDGE_HEADER_SIZE
// bytes loaded, and every nonzero word pointing at a loaded byte of the
// image behind the header (a word of 0000H names nothing, so all four may
// be zero). Anything else is no header: two letters followed by words that
// lead nowhere are as likely text as a header.
CartridgeHeader findCartridgeHeader(const MemoryImage& image);
