/*
 * Merges an emulated run into a static trace without taking anything from the trace.
 * emulatedEntries turns the run's targets into entries for a trace to follow. joinEmulatedRun then
 * marks the run's executed instructions as code where the trace still has data, and gathers the
 * words that targets were read from into tables. Both use cleanInstructionAt to require a
 * decodable instruction inside the image, and freeForCode to keep any byte that is already code,
 * declared data or read by the run from becoming code.
 */
#include "trace/emulated_join.h"

#include <algorithm>
#include <array>

#include "z80/instruction.h"

namespace {
constexpr std::uint8_t PAST_IMAGE = 0xFF;

// The instruction the image holds at `offset`, when it is one a program
// runs and ends inside the image.
bool cleanInstructionAt(const std::vector<std::uint8_t>& bytes, std::uint32_t start, std::uint32_t offset,
                        Instruction& in) {
  std::array<std::uint8_t, 4> window{};
  for (std::uint32_t i = 0; i < window.size(); ++i) window[i] = offset + i < bytes.size() ? bytes[offset + i] : PAST_IMAGE;
  in = decodeInstruction(window, start + offset);
  // Bytes past the image's end are fed to the decoder as FFH, but an instruction that reaches them
  // is refused here by the length check.
  return in.form != FORM_NO_ROW && in.form != FORM_ED_NO_ROW && offset + in.length <= bytes.size();
}

// Whether none of the instruction's bytes is code of the trace, declared
// data or read by the run as data.
bool freeForCode(const FlowTrace& trace, const EmulatedRun& run, const std::vector<bool>& declaredData,
                 std::uint32_t offset, std::uint32_t length) {
  for (std::uint32_t i = offset; i < offset + length; ++i) {
    if (trace.roles[i] != ROLE_DATA || (i < declaredData.size() && declaredData[i])) return false;
    if ((run.marks[i] & EMULATED_READ) != 0) return false;
  }
  return true;
}
}  // namespace

std::vector<FoundEntry> emulatedEntries(const EmulatedRun& run, const std::vector<std::uint8_t>& bytes,
                                        std::uint32_t start, const std::vector<bool>& declaredData,
                                        const FlowTrace& alone) {
  std::vector<FoundEntry> entries;
  for (const IndirectTarget& target : run.targets) {
    const std::uint32_t offset = target.address - start;
    if (target.address < start || offset >= bytes.size() || offset >= alone.roles.size()) continue;
    // Only a target the run itself executed as an instruction start becomes an entry.
    if ((run.marks[offset] & EMULATED_START) == 0) continue;
    Instruction in;
    if (!cleanInstructionAt(bytes, start, offset, in) || !freeForCode(alone, run, declaredData, offset, in.length)) continue;
    // A target read from an image word is credited to that word; otherwise it is credited to the
    // instruction that transferred control.
    const bool fromTable = target.word != NO_ADDRESS;
    entries.push_back(FoundEntry{target.address, fromTable ? ENTRY_EMULATED_TABLE : ENTRY_EMULATED_JUMP,
                                 fromTable ? target.word : target.at});
  }
  return entries;
}

EmulatedJoin joinEmulatedRun(FlowTrace& trace, const EmulatedRun& run, const std::vector<std::uint8_t>& bytes,
                             std::uint32_t start, const std::vector<bool>& declaredData) {
  EmulatedJoin join;
  const std::uint32_t size = static_cast<std::uint32_t>(std::min({bytes.size(), trace.roles.size(), run.marks.size()}));
  for (std::uint32_t offset = 0; offset < size; ++offset) {
    // Instructions the trace already starts at the same byte are left alone and are not counted as
    // conflicts.
    if ((run.marks[offset] & EMULATED_START) == 0 || trace.roles[offset] == ROLE_START) continue;
    Instruction in;
    if (!cleanInstructionAt(bytes, start, offset, in) || offset + in.length > size) continue;
    bool overlaps = false;
    for (std::uint32_t i = offset; i < offset + in.length; ++i) overlaps = overlaps || trace.roles[i] != ROLE_DATA;
    // An overlap with code the trace decoded otherwise is only counted, and only the first one's
    // address is kept.
    if (overlaps) {
      if (join.conflicts++ == 0) join.firstConflict = start + offset;
      continue;
    }
    if (!freeForCode(trace, run, declaredData, offset, in.length)) continue;
    trace.roles[offset] = ROLE_START;
    for (std::uint32_t i = offset + 1; i < offset + in.length; ++i) trace.roles[i] = ROLE_INSIDE;
    ++join.addedInstructions;
  }
  // The words the run read its targets from, as tables, where they are
  // neither code nor in a table the trace found.
  std::vector<std::uint32_t> words;
  for (const IndirectTarget& target : run.targets) {
    // Testing below start first keeps the unsigned subtraction from wrapping; both bytes of the
    // word must lie below size.
    if (target.word == NO_ADDRESS || target.word < start || target.word - start + 2 > size) continue;
    const std::uint32_t offset = target.word - start;
    if (trace.roles[offset] != ROLE_DATA || trace.roles[offset + 1] != ROLE_DATA) continue;
    // A word that shares any byte with an existing table's 2 * words bytes counts as already
    // tabled.
    const bool tabled = std::any_of(trace.tables.begin(), trace.tables.end(), [&](const RoutineTable& table) {
      return target.word + 2 > table.address && target.word < table.address + 2 * table.words;
    });
    if (!tabled) words.push_back(target.word);
  }
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  // Words two apart are one table; a word that overlaps the one before is left out.
  std::size_t current = trace.tables.size();
  std::uint32_t end = 0;
  // For words 8000H, 8002H, 8003H and 8006H: 8000H opens a table, 8002H extends it to two words,
  // 8003H is skipped as inside it, and 8006H opens a new table.
  for (std::uint32_t word : words) {
    const bool open = current < trace.tables.size();
    if (open && word < end) continue;
    if (open && word == end) {
      ++trace.tables[current].words;
    } else {
      trace.tables.push_back(RoutineTable{word, 1});
      current = trace.tables.size() - 1;
    }
    end = word + 2;
    ++join.tableWords;
  }
  // Roles changed above, so the count of non-data bytes is taken again from zero.
  trace.codeBytes = 0;
  for (ByteRole role : trace.roles) trace.codeBytes += role != ROLE_DATA ? 1 : 0;
  return join;
}
