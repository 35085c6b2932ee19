#include "front/trace_setup.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/hex_text.h"
#include "common/text_format.h"
#include "front/emulated_trace.h"
#include "front/operand_check.h"
#include "image/cartridge_header.h"
#include "labels/data_runs.h"
#include "labels/label_table.h"
#include "trace/flow_trace.h"

namespace {
bool inImage(const Run& run, std::uint32_t address) { return run.image.isLoaded(address); }

std::uint32_t imageSize(const Run& run) { return run.image.end - run.image.start + 1; }

// Where the program can be entered: the execute address (else the first
// loaded address, unless a cartridge header says where the machine enters),
// 0000H when the image holds it, and every label the user put on code;
// automatic DAT names mark data, and areas hold no code.
std::vector<std::uint32_t> traceEntries(const Run& run, const CartridgeHeader& header) {
  const MemoryImage& image = run.image;
  std::vector<std::uint32_t> entries;
  // Without an execute address the program is entered at its first loaded byte.
  const std::uint32_t first = image.firstLoaded();
  if (image.exec != 0) {
    entries.push_back(image.exec);
  } else if (!header.found) {
    entries.push_back(first);
  }
  if (inImage(run, 0)) entries.push_back(0);
  for (const Label& label : run.labels.entries) {
    if (!inImage(run, label.address) || label.name.rfind("DAT", 0) == 0) continue;
    if (run.dataAreas.ownerOf(label.address) >= 0) continue;
    if (run.flowNotes.neverEnter.count(label.address) != 0) continue;
    entries.push_back(label.address);
  }
  return entries;
}

// The handlers of a cartridge header, as entries the image names.
std::vector<FoundEntry> headerEntries(const CartridgeHeader& header) {
  std::vector<FoundEntry> entries;
  for (std::uint32_t handler : header.handlers) entries.push_back(FoundEntry{handler, ENTRY_CARTRIDGE_HEADER, header.address});
  return entries;
}

// The header as data: "AB" as text, the four words as words, the reserved
// bytes as bytes; a part whose bytes the symbol file already declared keeps
// the user's areas.
std::vector<DataArea> headerAreas(const Run& run, const CartridgeHeader& header) {
  std::vector<DataArea> areas;
  if (!header.found) return areas;
  const std::uint32_t wordsAt = header.address + CARTRIDGE_ID_SIZE;
  const std::uint32_t reservedAt = wordsAt + 2 * CARTRIDGE_WORDS;
  const DataArea parts[] = {
      {AREA_STRING, header.address, CARTRIDGE_ID_SIZE, 0},
      {AREA_WORDS, wordsAt, 2 * CARTRIDGE_WORDS, 0},
      {AREA_BYTES, reservedAt, header.address + CARTRIDGE_HEADER_SIZE - reservedAt, 0},
  };
  for (const DataArea& part : parts) {
    bool free = true;
    for (std::uint32_t a = part.start; a < part.start + part.length; ++a) free = free && run.dataAreas.ownerOf(a) < 0;
    if (free) areas.push_back(part);
  }
  return areas;
}

// How each kind of entry beyond direct flow is told: in the count on the
// console, and in the comment its label carries into the symbol file (with
// the address it was found from), so that a user can check and correct it.
struct EntryKindText {
  EntryKind kind;
  const char* name;     // "TRACE: entries found: 2 word table"
  const char* comment;  // "entry: word table at 8123H"
};
constexpr EntryKindText ENTRY_KIND_TEXTS[] = {
    {ENTRY_LOADED_ADDRESS, "address load", "entry: address loaded for a jump at %s"},
    {ENTRY_WORD_TABLE, "word table", "entry: word table at %s"},
    {ENTRY_PROCESSOR, "processor", "entry: processor (restart or interrupt) at %s"},
    {ENTRY_JUMP_VECTOR, "jump vector", "entry: jump vector at %s"},
    {ENTRY_ADDRESS_CONSTANT, "address constant", "entry: address constant at %s"},
    {ENTRY_DATA_WORD, "data word", "entry: word in a table at %s"},
    {ENTRY_JUMP_ROW, "jump table row", "entry: row of the jump table at %s"},
    {ENTRY_INTERRUPT_VECTOR, "interrupt vector", "entry: IM 2 vector table at %s"},
    {ENTRY_STORED_ADDRESS, "stored address", "entry: address stored in a variable at %s"},
    {ENTRY_INLINE_CALL, "inline data after CALL", "entry: inline data after CALL %s"},
    {ENTRY_INLINE_RESTART, "inline data after RST", "entry: inline data after RST %s"},
    {ENTRY_PATCHED_ROW, "patched jump row", "entry: row behind the patched JR at %s"},
    {ENTRY_CARTRIDGE_HEADER, "cartridge header", "entry: cartridge header at %s"},
    {ENTRY_NAME_TABLE, "name table", "entry: word behind a name at %s"},
    {ENTRY_FLAGGED_VECTOR, "flagged jump vector", "entry: jump vector behind DI, EI or a flag at %s"},
    {ENTRY_RESTART_GAP, "jump between restarts", "entry: jump between restart vectors at %s"},
    {ENTRY_RECORD_WORD, "record word", "entry: word in a table of records at %s"},
    {ENTRY_EMULATED_JUMP, "emulated run", "entry: reached by the emulated run from %s"},
    {ENTRY_EMULATED_TABLE, "emulated run table", "entry: word read by the emulated run at %s"},
    {ENTRY_CODE_MODEL, "code model", "entry: unreached, read as code by the code model up to %s"},
    {ENTRY_LISTED_CODE, "listed code", "entry: unreached, kept as code as a listing reads it, up to %s"},
    {ENTRY_LEAD_IN, "lead-in", "entry: unreached, falls into the routine at %s"},
};

// The label of a found entry carries how it was found, unless the symbol
// file gave it a comment of its own.
void commentFoundEntry(Run& run, const FoundEntry& entry) {
  const long index = run.labels.firstAt(entry.address);
  if (index < 0 || !run.labels.entries[index].comment.empty()) return;
  for (const EntryKindText& text : ENTRY_KIND_TEXTS) {
    if (text.kind == entry.kind) {
      run.labels.entries[index].comment = format(text.comment, hexAddress(entry.from).c_str());
    }
  }
}

}  // namespace

std::vector<FoundEntryMark> foundEntryMarks(const Run& run) {
  std::vector<FoundEntryMark> marks;
  for (const FoundEntry& entry : run.foundEntries) {
    for (const EntryKindText& text : ENTRY_KIND_TEXTS) {
      if (text.kind == entry.kind) {
        marks.push_back({entry.address, text.name, format(text.comment, hexAddress(entry.from).c_str())});
      }
    }
  }
  return marks;
}

namespace {
// "TRACE: entries found: 1 address load, 2 word table", when the trace
// found entries beyond direct flow.
void sayFoundEntries(Run& run, const FlowTrace& trace) {
  std::string counts;
  for (const EntryKindText& text : ENTRY_KIND_TEXTS) {
    std::uint32_t n = 0;
    for (const FoundEntry& entry : trace.found) n += entry.kind == text.kind ? 1 : 0;
    if (n != 0) counts += format("%s%u %s", counts.empty() ? "" : ", ", n, text.name);
  }
  if (!counts.empty()) say(run, "TRACE: entries found: %s\n", counts.c_str());
}

}  // namespace

void traceImage(Run& run) {
  const MemoryImage& image = run.image;
  const std::uint32_t size = std::min<std::uint32_t>(imageSize(run), static_cast<std::uint32_t>(image.data.size()));
  // The image's own buffer when it holds exactly the traced bytes, else a copy of them.
  std::vector<std::uint8_t> copy;
  if (image.data.size() != size) copy.assign(image.data.begin(), image.data.begin() + size);
  const std::vector<std::uint8_t>& bytes = image.data.size() == size ? image.data : copy;
  // Bytes that were never loaded are neither code nor data: the trace may
  // not decode them, and no data area is made for them.
  std::vector<bool> declared(size);
  std::vector<bool> absent(size);
  std::uint32_t absentBytes = 0;
  const bool gaps = image.hasGaps();
  const bool areas = !run.dataAreas.entries.empty();
  for (std::uint32_t i = 0; (gaps || areas) && i < size; ++i) {
    const bool missing = gaps && !image.isLoaded(image.start + i);
    absent[i] = missing;
    absentBytes += missing ? 1 : 0;
    declared[i] = missing || (areas && run.dataAreas.ownerOf(image.start + i) >= 0);
  }
  const CartridgeHeader header = findCartridgeHeader(image);
  const std::vector<DataArea> headerData = headerAreas(run, header);
  for (const DataArea& area : headerData) {
    for (std::uint32_t a = area.start; a < area.start + area.length; ++a) declared[a - image.start] = true;
  }
  const std::vector<std::uint32_t> entries = traceEntries(run, header);
  FlowTrace trace = traceFlow(bytes, image.start, entries, declared, headerEntries(header),
                              run.options.traceLayers, &run.flowNotes);
  EmulatedSummary emulated;
  if (run.options.emulate) emulated = emulateIntoTrace(run, trace, bytes, entries, headerEntries(header), declared);
  // Routines that only a table or a loaded address leads to get a jump
  // label, and their tables print as DW lines naming them.
  const Naming naming = namingOf(run, NAMING_COLLECT);
  for (std::uint32_t address : trace.indirectEntries) addAutoLabel(naming, JUMP_TARGET, address);
  for (const FoundEntry& entry : trace.found) commentFoundEntry(run, entry);
  run.foundEntries = trace.found;
  noteTracedOperands(run, trace);
  // The bytes no run of data may take: code, bytes never loaded, and the
  // header and tables found (the areas declared before are the list's own).
  std::vector<bool> taken(size);
  for (std::uint32_t i = 0; i < size && i < trace.roles.size(); ++i) taken[i] = trace.roles[i] != ROLE_DATA || absent[i];
  std::vector<DataArea> found;
  auto take = [&](const DataArea& area) {
    found.push_back(area);
    for (std::uint64_t a = area.start; a < std::uint64_t{area.start} + area.length; ++a) {
      if (a >= image.start && a - image.start < size) taken[a - image.start] = true;
    }
  };
  for (const DataArea& area : headerData) take(area);
  for (const RoutineTable& table : trace.tables) take(DataArea{AREA_WORDS, table.address, 2 * table.words, 0});
  for (const DataArea& area : dataRunAreas(bytes, image.start, taken, run.dataAreas)) found.push_back(area);
  // In address order, so that a symbol file written from them puts each
  // area's first label on the area's line where it can.
  std::sort(found.begin(), found.end(), [](const DataArea& a, const DataArea& b) { return a.start < b.start; });
  for (const DataArea& area : found) addDataArea(run.dataAreas, area.kind, area.start, area.length, area.elementSize);
  say(run, "TRACE: %u code bytes, %u data bytes, %u entry points\n", trace.codeBytes,
      size - trace.codeBytes - absentBytes, trace.entryPoints);
  sayFoundEntries(run, trace);
  if (run.options.emulate) sayEmulatedRun(run, emulated);
}
