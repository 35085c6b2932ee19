#include "front/disassembler.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "common/hex_text.h"
#include "common/output_check.h"
#include "front/run.h"
#include "common/text_format.h"
#include "common/banner.h"
#include "front/code_start_memo.h"
#include "front/run_sequence.h"
#include "image/cartridge_header.h"
#include "labels/assembler_names.h"
#include "labels/data_runs.h"
#include "labels/label_table.h"
#include "listing/final_pass.h"
#include "listing/html_sink.h"
#include "listing/listing_sink.h"
#include "listing/reference_collector.h"
#include "listing/source_sink.h"
#include "symbols/symbol_file_writer.h"
#include "z80/decoder.h"
#include "z80/flow_trace.h"
#include "z80/opcode_tables.h"

namespace {
constexpr std::size_t COPY_BLOCK = 1 << 16;

void release(Run& run) {
  run.dataAreas.clear();
  run.labels.clear();
  run.image.release();
}

// A traced image has no leading block to find: the trace already knows
// which bytes before the execute address are code.
bool leadingDataMode(const Run& run) {
  const MemoryImage& image = run.image;
  return run.options.leadingData && run.options.traceFlow == 0 && image.exec != 0 && image.exec != image.start;
}

std::uint32_t imageSize(const Run& run) { return run.image.end - run.image.start + 1; }

bool inImage(const Run& run, std::uint32_t address) { return run.image.isLoaded(address); }

// Where the program can be entered: the execute address (else the first
// loaded address, unless a cartridge header says where the machine enters),
// 0000H when the image holds it, and every label the user put on code;
// automatic DAT names mark data, and areas hold no code.
std::vector<std::uint32_t> traceEntries(const Run& run, const CartridgeHeader& header) {
  const MemoryImage& image = run.image;
  std::vector<std::uint32_t> entries;
  // Without an execute address the program is entered at its first loaded
  // byte: the load address, unless records left a gap in front.
  const std::uint32_t first = image.isLoaded(image.start) ? image.start : image.runEnd(image.start) + 1;
  if (image.exec != 0) {
    entries.push_back(image.exec);
  } else if (!header.found) {
    entries.push_back(first);
  }
  if (inImage(run, 0)) entries.push_back(0);
  for (const Label& label : run.labels.entries) {
    if (!inImage(run, label.address) || label.name.rfind("DAT", 0) == 0) continue;
    if (run.dataAreas.ownerOf(label.address) >= 0) continue;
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

// The found entries as the page's map marks them: the kind of finding and
// the comment a label would carry.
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

// Follows the program and declares every byte no instruction holds as a data
// area, so that the passes decode only traced instructions and the data
// output writes the rest.
void traceImage(Run& run) {
  const MemoryImage& image = run.image;
  const std::uint32_t size = std::min<std::uint32_t>(imageSize(run), static_cast<std::uint32_t>(image.data.size()));
  const std::vector<std::uint8_t> bytes(image.data.begin(), image.data.begin() + size);
  // Bytes that were never loaded are neither code nor data: the trace may
  // not decode them, and no data area is made for them.
  std::vector<bool> declared(size);
  std::vector<bool> absent(size);
  std::uint32_t absentBytes = 0;
  for (std::uint32_t i = 0; i < size; ++i) {
    absent[i] = !image.isLoaded(image.start + i);
    absentBytes += absent[i] ? 1 : 0;
    declared[i] = absent[i] || run.dataAreas.ownerOf(image.start + i) >= 0;
  }
  const CartridgeHeader header = findCartridgeHeader(image);
  const std::vector<DataArea> headerData = headerAreas(run, header);
  for (const DataArea& area : headerData) {
    for (std::uint32_t a = area.start; a < area.start + area.length; ++a) declared[a - image.start] = true;
  }
  const FlowTrace trace =
      traceFlow(bytes, image.start, traceEntries(run, header), declared, headerEntries(header));
  // Routines that only a table or a loaded address leads to get a jump
  // label, and their tables print as DW lines naming them.
  run.pass.collectLabels = 1;
  const Naming naming = namingOf(run);
  for (std::uint32_t address : trace.indirectEntries) addAutoLabel(naming, JUMP_TARGET, address);
  for (const FoundEntry& entry : trace.found) commentFoundEntry(run, entry);
  run.foundEntries = trace.found;
  DataAreaList held = run.dataAreas;
  std::vector<DataArea> found;
  for (const DataArea& area : headerData) {
    found.push_back(area);
    held.append(area);
  }
  for (const RoutineTable& table : trace.tables) {
    found.push_back(DataArea{AREA_WORDS, table.address, 2 * table.words, 0});
    held.append(found.back());
  }
  std::vector<bool> notData = trace.codeMask();
  for (std::uint32_t i = 0; i < size && i < notData.size(); ++i) notData[i] = notData[i] || absent[i];
  for (const DataArea& area : dataRunAreas(bytes, image.start, notData, held)) found.push_back(area);
  // In address order, so that a symbol file written from them puts each
  // area's first label on the area's line where it can.
  std::sort(found.begin(), found.end(), [](const DataArea& a, const DataArea& b) { return a.start < b.start; });
  for (const DataArea& area : found) addDataArea(run.dataAreas, area.kind, area.start, area.length, area.elementSize);
  say(run, "TRACE: %u code bytes, %u data bytes, %u entry points\n", trace.codeBytes,
      size - trace.codeBytes - absentBytes, trace.entryPoints);
  sayFoundEntries(run, trace);
}

void startPassAt(Run& run, std::uint32_t address) {
  run.pass.currentAddress = address;
  run.pass.currentOffset = address - run.image.start;
}

// Decodes one analysis pass from the current address and returns what it
// did to the start of the code. The start itself is held aside: during the
// pass the label table sees a start that no target can lie above, so after
// each line the value it left is exactly that line's step (an address in a
// data area is an area's last address, assigned; any other is a minimum).
CodeStartEffect decodeAnalysisPass(Run& run, CodeStartMemo* memo) {
  PassState& o = run.pass;
  struct Step {
    std::uint32_t offset;
    CodeStartEffect effect;
  };
  std::vector<Step> steps;
  CodeStartEffect decoded;  // the steps in order, when there is no memo
  CodeStartEffect rest;     // what the memo knows about the rest of the pass
  for (;;) {
    if (memo && memo->known(o.currentOffset)) {
      rest = memo->restFrom(o.currentOffset);
      break;
    }
    const std::uint32_t offset = o.currentOffset;
    o.codeStart = UINT32_MAX;
    const int done = decodeLine(run);
    CodeStartEffect step;
    if (o.codeStart != UINT32_MAX) {
      step = {findDataArea(run.dataAreas, o.codeStart) != nullptr, o.codeStart};
    }
    if (memo) {
      steps.push_back({offset, step});
    } else {
      decoded = decoded.then(step);
    }
    if (done != 0) break;
  }
  if (!memo) return decoded;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    rest = it->effect.then(rest);
    memo->record(it->offset, rest);
  }
  return rest;
}

// Runs analysis passes until the start of the code stops moving; returns the
// number of passes. A start that an earlier pass of the same phase already
// used ends the phase: jumps into data areas raise the start while others
// lower it, and such starts could otherwise take turns for ever.
int runAnalysisPasses(Run& run, bool leading) {
  PassState& o = run.pass;
  const MemoryImage& image = run.image;
  if (leading) {
    startPassAt(run, image.exec);
    o.collectLabels = 0;
  } else {
    startPassAt(run, image.start);
    o.collectLabels = 1;
  }
  std::uint32_t codeStart = image.exec != 0 ? image.exec : image.end;
  // Passes with /s may each walk back only a little; the memo keeps them
  // from decoding the same rest of the image over and over. While labels
  // are collected, a repeat is free of effects only without data areas:
  // a label added since could become the base of an area's relative texts.
  CodeStartMemo memo;
  const std::uint32_t span = image.end - image.start + 1;
  if (leading) memo.reset(span);
  std::set<std::uint32_t> phaseStarts;
  int passes = 0;
  for (;;) {
    phaseStarts.insert(o.currentOffset);
    o.finalPass = 0;
    const bool useMemo = leading && (o.collectLabels == 0 || run.dataAreas.entries.empty());
    codeStart = decodeAnalysisPass(run, useMemo ? &memo : nullptr).applyTo(codeStart);
    o.codeStart = codeStart;
    ++passes;
    say(run, " PASS %d END \n", passes);
    startPassAt(run, leading ? o.codeStart : image.start);
    if (phaseStarts.count(o.currentOffset) == 0) continue;
    if (o.collectLabels != 0) break;
    o.collectLabels = 1;
    phaseStarts.clear();
    if (leading) memo.reset(span);
  }
  return passes;
}

// Flushes and closes an output; false (reported) when anything failed.
bool finishOutput(Run& run, OutputFile& out) {
  const bool ok = outputFinished(out, run.console);
  out.discard();
  return ok;
}

// What the listing's and the source's header and trailer name.
OutputFrame frameOf(const Run& run) {
  return OutputFrame{run.options.sourceName, run.image.start, run.image.end, run.image.exec};
}

// Puts the header, which only the final pass could tell, in front of the
// body that pass left in the scratch file run.outputFile; the scratch file
// goes whatever happens.
bool assembleSourceFile(Run& run, const SourceSink& sink) {
  std::FILE* body = run.outputFile.readBack();
  if (!body) {
    say(run, "File Write Error.\n");
    sayFileDetail(run, run.outputName, run.outputFile.error());
    run.outputFile.discard();
    return false;
  }
  OutputFile source;
  const bool opened =
      writesToStandardOutput(run) ? source.openStandardOutput("standard output") : source.open(run.outputName);
  if (!opened) {
    say(run, "File Create Error.\n");
    sayFileDetail(run, run.outputName, source.error());
    run.outputFile.discard();
    return false;
  }
  sink.writeHeader(source, run.labels, frameOf(run));
  std::vector<char> block(COPY_BLOCK);
  bool copied = true;
  for (;;) {
    std::size_t got = std::fread(block.data(), 1, block.size(), body);
    if (got == 0) break;
    source.write(block.data(), got);
    if (!source.flush()) {
      say(run, "List File Write Error.\n");
      sayFileDetail(run, source.name(), source.error());
      copied = false;
      break;
    }
    if (got < block.size()) break;
  }
  if (std::ferror(body)) {
    say(run, "File read error.\n");
    copied = false;
  }
  run.outputFile.discard();
  if (!copied) return false;
  return finishOutput(run, source);
}

// NAME.sym (checked before the run began); false (reported) when it could not be written.
bool writeSymbolOutput(Run& run) {
  const std::string name = symbolOutputNameOf(run);
  OutputFile out;
  if (!out.open(name)) {
    say(run, "File Create Error.\n");
    sayFileDetail(run, name, out.error());
    return false;
  }
  // A run that knows only START writes no label: read back, START would
  // count as a symbol label and bring a map list of its own.
  const LabelTable none;
  const LabelTable& labels = run.labels.labelCount != 0 ? run.labels : none;
  out.write(symbolFileText(labels, run.dataAreas,
                           bannerLead() + format("SYMBOLS OF [%s]", run.options.sourceName.c_str())));
  if (!out.close()) {
    say(run, "File Write Error.\n");
    sayFileDetail(run, name, out.error());
    return false;
  }
  say(run, "Symbol File Created.\n");
  return true;
}

// The lines of the final pass to `sink` and, with /html, to the page as
// well; through the reference collector first when either shows who refers
// to a label, so that each finds every list complete at its end.
void walkInto(Run& run, LineSink& sink, LineSink* page) {
  if (run.options.listReferences == 0 && page == nullptr) {
    walkFinalPass(finalPassInputOf(run), sink);
    return;
  }
  ReferenceCollector collector(run.references, run.labels.entries.size());
  std::vector<LineSink*> sinks{&collector, &sink};
  if (page != nullptr) sinks.push_back(page);
  SinkList all(sinks);
  walkFinalPass(finalPassInputOf(run), all);
}

const CrossReference* referencesOf(const Run& run) {
  return run.options.listReferences != 0 ? &run.references : nullptr;
}

// The listing into run.outputFile; false (reported) when it was not written.
bool writeListing(Run& run, int passes, LineSink* page) {
  ListingSink listing(run.outputFile, run.options.useTabs != 0, frameOf(run), run.labels, referencesOf(run),
                      run.options.utf8Listing != 0);
  walkInto(run, listing, page);
  say(run, " PASS %d END\n", passes + 1);
  return finishOutput(run, run.outputFile);
}

// The source: its body into the scratch file run.outputFile, then the
// header and the body together under the output's name.
bool writeSource(Run& run, int passes, LineSink* page) {
  SourceSink source(run.outputFile, textLayoutOf(run), referencesOf(run));
  walkInto(run, source, page);
  say(run, " PASS %d END\n", passes + 1);
  return assembleSourceFile(run, source);
}

// NAME.html (checked before the run began), opened before the final pass
// that writes it; false (reported) when it could not be created.
bool openHtmlOutput(Run& run, OutputFile& page) {
  const std::string name = htmlOutputNameOf(run);
  if (page.open(name)) return true;
  say(run, "File Create Error.\n");
  sayFileDetail(run, name, page.error());
  return false;
}

// The passes and the output of a loaded image; 0 when everything was written.
int disassembleImage(Run& run) {
  const RunOptions& o = run.options;
  // Before any automatic label exists, so that those avoid the new names.
  if (o.sourceMode != 0) respellForSource(run.labels);
  if (run.image.exec != 0) addNamedLabel(run.labels, "START", run.image.exec);
  if (o.traceFlow != 0) traceImage(run);
  const int passes = runAnalysisPasses(run, leadingDataMode(run));

  const bool source = o.sourceMode != 0;
  // Source is written in two steps: its body first, to a scratch file
  // beside the output, then the header and the body together.
  const bool opened = source ? run.outputFile.openScratch(run.outputName) : openRunOutput(run);
  if (!opened) {
    say(run, "File Create Error.\n");
    sayFileDetail(run, run.outputFile.name(), run.outputFile.error());
    return 1;
  }
  // The page lists who refers to each label whether or not the text does.
  OutputFile page;
  std::unique_ptr<HtmlSink> html;
  if (o.writeHtml != 0) {
    if (!openHtmlOutput(run, page)) {
      run.outputFile.discard();
      return 1;
    }
    html = std::make_unique<HtmlSink>(page, frameOf(run), run.image, run.labels, run.dataAreas, &run.references,
                                      foundEntryMarks(run));
  }
  const bool written = source ? writeSource(run, passes, html.get()) : writeListing(run, passes, html.get());
  if (!written) return 1;
  if (o.writeSymbols != 0 && !writeSymbolOutput(run)) return 1;
  if (html) {
    if (!finishOutput(run, page)) return 1;
    say(run, "HTML File Created.\n");
  }
  say(run, "DISASSEMBLY COMPLETE\n");
  return 0;
}
}  // namespace

int disassemble(Run& run) {
  int result;
  const SequenceResult sequence = runSequence(run);
  if (sequence != SequenceResult::DISASSEMBLE) {
    release(run);
    result = sequence == SequenceResult::DONE ? 0 : 1;
  } else {
    result = disassembleImage(run);
    release(run);
  }
  if (run.symbolFileFailed) {
    say(run, "Symbol file had errors.\n");
    result = 1;
  }
  return result;
}
