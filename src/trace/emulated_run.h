#pragma once
// Runs the program on an emulated Z80 (the CPU core of the z80ex library)
// from each of its entries, and keeps what the run shows: which bytes were
// executed, read or written, and where control went through an address the
// program computed. Static rules guess at such targets; a run sees them.
//
// The machine around the image is kept plain: memory outside the image is
// RAM that starts as FFH, ports read FFH, a call or jump outside the image
// returns at once, and the image itself is copied so that the program's
// writes never reach it.
#include <cstdint>
#include <vector>

// What the run did with one image byte; a byte can carry several marks.
enum EmulatedMark : std::uint8_t {
  EMULATED_START = 1,    // first byte of an executed instruction
  EMULATED_INSIDE = 2,   // a later byte of an executed instruction
  EMULATED_READ = 4,     // read as data
  EMULATED_WRITTEN = 8,  // written by the program
};

// How control reached an address that no instruction names as its target.
enum EmulatedTransfer : std::uint8_t {
  TRANSFER_REGISTER_JUMP = 0,  // JP (HL), JP (IX), JP (IY)
  TRANSFER_RETURN = 1,         // RET to an address no CALL pushed (PUSH/RET dispatch, inline data)
  TRANSFER_PATCHED = 2,        // JP or CALL whose address operand the program wrote
  TRANSFER_INTERRUPT = 3,      // an interrupt the run raised (IM 1, or IM 2 through the I register)
};

inline constexpr std::uint32_t NO_ADDRESS = 0xFFFFFFFFu;

struct IndirectTarget {
  std::uint32_t address = 0;  // inside the image
  EmulatedTransfer transfer = TRANSFER_REGISTER_JUMP;
  std::uint32_t at = 0;  // the instruction that jumped; for an interrupt, the vector's address or 0038H
  // The image word the address was read from (a table's word), when the
  // value came unchanged from one; NO_ADDRESS otherwise.
  std::uint32_t word = NO_ADDRESS;
};

// A byte the program both executed and wrote (self-modifying code).
struct CodeWrite {
  std::uint32_t address = 0;
  std::uint32_t by = 0;  // the first instruction that wrote it
};

struct EmulationLimits {
  std::uint64_t instructions = 10'000'000;  // over all runs together
  // Wall time over all runs together: a backstop far above what the
  // instruction budget costs (about a second), so that the budget, not the
  // speed of the machine, decides what a run finds.
  double seconds = 60.0;
  std::uint32_t interruptPeriod = 70'000;    // T-states between interrupts while they are enabled
};

enum RunEnd : std::uint8_t {
  END_RETURNED = 0,    // returned from its entry (or called out of the image at the top)
  END_HALTED,          // HALT with interrupts disabled
  END_TIGHT_LOOP,      // a loop that can never end: same state, no writes, no interrupts
  END_STALLED,         // long without reaching a new instruction
  END_UNCLEAN,         // reached bytes that are no instruction a program runs
  END_BUDGET,          // its share of the instruction budget, or the time, ran out
};

struct EmulatedRun {
  std::vector<std::uint8_t> marks;  // EmulatedMark bits, one per image byte from the image start
  std::vector<IndirectTarget> targets;  // each address once, in the order first seen
  std::vector<CodeWrite> codeWrites;    // in address order
  std::uint64_t instructions = 0;
  std::uint32_t runs = 0;
  std::vector<RunEnd> ends;  // how each run ended, in the order of the entries run
  bool outOfTime = false;
};

// Runs the program in `bytes` (standing at `start`) from each entry in turn,
// each a fresh run: registers zeroed, interrupts disabled, the stack at the
// top of memory (below the image when the image reaches the top), and
// memory as loaded, whatever the runs before wrote. Entries outside the
// image, and repeated ones, are skipped.
EmulatedRun emulateRun(const std::vector<std::uint8_t>& bytes, std::uint32_t start,
                       const std::vector<std::uint32_t>& entries, const EmulationLimits& limits = {});
