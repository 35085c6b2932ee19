#pragma once
// Tells code from data by following the program from its entry points, the
// way the processor would, instead of decoding every byte in a row.
#include <cstdint>
#include <vector>

enum ByteRole : std::uint8_t {
  ROLE_DATA = 0,    // no traced instruction holds the byte
  ROLE_START = 1,   // first byte of a traced instruction
  ROLE_INSIDE = 2,  // a later byte of a traced instruction
};

// A table of routine addresses the trace went through.
struct RoutineTable {
  std::uint32_t address = 0;  // first word
  std::uint32_t words = 0;
};

struct FlowTrace {
  std::vector<ByteRole> roles;            // one per image byte, from the image start
  std::uint32_t entryPoints = 0;          // distinct entries inside the image
  std::uint32_t codeBytes = 0;            // bytes with a role other than ROLE_DATA
  std::vector<std::uint32_t> indirectEntries;  // code found beyond direct flow
  std::vector<RoutineTable> tables;
  std::vector<bool> codeMask() const;
};

// Follows the program in `bytes` (the image, standing at `start`) from the
// entries in their order, and then the code that only tables of routine
// addresses and addresses loaded for an indirect jump reach. Bytes marked in
// `declaredData` (same indexing) are never decoded. Entries outside the
// image are skipped. Where two paths disagree about an instruction, the
// first decoding stays.
FlowTrace traceFlow(const std::vector<std::uint8_t>& bytes, std::uint32_t start,
                    const std::vector<std::uint32_t>& entries, const std::vector<bool>& declaredData);
