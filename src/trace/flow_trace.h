#pragma once
// Tells code from data by following the program from its entry points, the
// way the processor would, instead of decoding every byte in a row.
#include <cstdint>
#include <utility>
#include <vector>

#include "labels/flow_notes.h"

enum ByteRole : std::uint8_t {
  ROLE_DATA = 0,    // no traced instruction holds the byte
  ROLE_START = 1,   // first byte of a traced instruction
  ROLE_INSIDE = 2,  // a later byte of a traced instruction
};

// How an entry beyond direct flow was found.
enum EntryKind : std::uint8_t {
  ENTRY_LOADED_ADDRESS = 0,     // LD rr,nn used by a following indirect jump
  ENTRY_WORD_TABLE = 1,         // a word of a table of routine addresses
  ENTRY_PROCESSOR = 2,          // a restart vector or the NMI address
  ENTRY_JUMP_VECTOR = 3,        // a row of JP nn
  ENTRY_ADDRESS_CONSTANT = 4,   // LD rr,nn elsewhere in a program with indirect jumps
  ENTRY_DATA_WORD = 5,          // a word in unreached bytes
  ENTRY_JUMP_ROW = 6,           // a row of a table of JR or JP that JP (HL) enters
  ENTRY_INTERRUPT_VECTOR = 7,   // a word of the IM 2 table that LD I,A points at
  ENTRY_STORED_ADDRESS = 8,     // LD rr,nn stored to a variable that is loaded and jumped through
  ENTRY_INLINE_CALL = 9,        // behind data that a called routine reads after its CALL
  ENTRY_INLINE_RESTART = 10,    // the same after an RST
  ENTRY_PATCHED_ROW = 11,       // a row of JR or JP behind a JR whose offset the program writes
  ENTRY_CARTRIDGE_HEADER = 12,  // a handler word of the cartridge header the machine calls
  ENTRY_NAME_TABLE = 13,        // a word behind a name in a table of names and routine addresses
  ENTRY_FLAGGED_VECTOR = 14,    // DI, EI or a flag instruction and JP nn in a row of jump vectors
  ENTRY_RESTART_GAP = 15,       // JP nn between two restart vectors
  ENTRY_RECORD_WORD = 16,       // a word at one place of records longer than eight bytes in unreached bytes
  ENTRY_EMULATED_JUMP = 17,     // where the emulated run went through a computed address
  ENTRY_EMULATED_TABLE = 18,    // the same, with the address read from a word of the image
  ENTRY_CODE_MODEL = 19,        // unreached bytes the code model reads as code
  ENTRY_LISTED_CODE = 20,       // unreached bytes a listing reads as code and nothing shows to be data
  ENTRY_LEAD_IN = 21,           // a short unreached run that falls straight into a called routine
};

struct FoundEntry {
  std::uint32_t address = 0;
  EntryKind kind = ENTRY_LOADED_ADDRESS;
  std::uint32_t from = 0;  // the load, the table or the word that gave it; the routine that reads inline data
};

// A table of routine addresses the trace went through.
struct RoutineTable {
  std::uint32_t address = 0;  // first word
  std::uint32_t words = 0;
};

struct FlowTrace {
  std::vector<ByteRole> roles;                 // one per image byte, from the image start
  std::uint32_t entryPoints = 0;               // distinct entries inside the image
  std::uint32_t codeBytes = 0;                 // bytes with a role other than ROLE_DATA
  std::vector<std::uint32_t> indirectEntries;  // code found beyond direct flow
  std::vector<FoundEntry> found;               // the same, with how each was found
  std::vector<RoutineTable> tables;
  std::uint64_t decoded = 0;  // instructions decoded on the way: the work the trace did
  // LD rr,nn (their addresses, in order) whose value the code never uses as an address.
  std::vector<std::uint32_t> numberOperands;
  // Routines that traced code calls and that read data behind their call,
  // as the trace worked it out (not those the notes declare), by address.
  std::vector<std::pair<std::uint32_t, InlineNote>> inlineRoutines;
  std::vector<bool> codeMask() const;
};

// What the trace looks at beyond the direct flow, which it always follows:
// one bit each, so that a run can show what each layer adds.
enum TraceLayer : std::uint8_t {
  LAYER_IDIOMS = 1,  // the recognisers of idioms (vectors, tables, inline data, ...)
  LAYER_MODEL = 2,   // the code model for the bytes no flow reaches
};
inline constexpr std::uint8_t ALL_TRACE_LAYERS = LAYER_IDIOMS | LAYER_MODEL;

// Follows the program in `bytes` (the image, standing at `start`) from the
// entries in their order, and then the code that only tables of routine
// addresses and addresses loaded for an indirect jump reach. Bytes marked in
// `declaredData` (same indexing) are never decoded. Entries outside the
// image are skipped. Where two paths disagree about an instruction, the
// first decoding stays. `named` are entries that the image's own conventions
// name (the handlers of a cartridge header): followed behind `entries` as
// surely as they, and reported among the found entries with how they were
// found. `layers` says which recognisers look beyond the direct flow; `notes`
// declare routines that read data behind their calls and addresses no
// candidate may start at (or walk into).
FlowTrace traceFlow(const std::vector<std::uint8_t>& bytes, std::uint32_t start,
                    const std::vector<std::uint32_t>& entries, const std::vector<bool>& declaredData,
                    const std::vector<FoundEntry>& named = {}, std::uint8_t layers = ALL_TRACE_LAYERS,
                    const FlowNotes* notes = nullptr);
