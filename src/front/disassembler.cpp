#include "front/disassembler.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "common/hex_text.h"
#include "common/output_check.h"
#include "front/run.h"
#include "common/text_format.h"
#include "front/banner.h"
#include "front/code_start_memo.h"
#include "front/run_sequence.h"
#include "labels/assembler_names.h"
#include "labels/data_runs.h"
#include "labels/label_table.h"
#include "listing/data_output.h"
#include "listing/line_writer.h"
#include "listing/sdas_syntax.h"
#include "symbols/symbol_file_writer.h"
#include "z80/decoder.h"
#include "z80/flow_trace.h"
#include "z80/opcode_tables.h"

namespace {
constexpr std::size_t COPY_BLOCK = 1 << 16;
constexpr std::size_t COMMENT_WIDTH = 79;
constexpr std::size_t MAP_NAME_WIDTH = 16;
constexpr std::size_t MAP_BLOCK = 1 << 15;

void release(Run& run) {
  run.dataAreas.clear();
  run.labels.clear();
  run.writtenLabels.clear();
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
// loaded address), 0000H when the image holds it, and every label the user put on
// code; automatic DAT names mark data, and areas hold no code.
std::vector<std::uint32_t> traceEntries(const Run& run) {
  const MemoryImage& image = run.image;
  // Without an execute address the program is entered at its first loaded
  // byte: the load address, unless records left a gap in front.
  const std::uint32_t first = image.isLoaded(image.start) ? image.start : image.runEnd(image.start) + 1;
  std::vector<std::uint32_t> entries{image.exec != 0 ? image.exec : first};
  if (inImage(run, 0)) entries.push_back(0);
  for (const Label& label : run.labels.entries) {
    if (!inImage(run, label.address) || label.name.rfind("DAT", 0) == 0) continue;
    if (run.dataAreas.ownerOf(label.address) >= 0) continue;
    entries.push_back(label.address);
  }
  return entries;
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
  const FlowTrace trace = traceFlow(bytes, image.start, traceEntries(run), declared);
  // Routines that only a table or a loaded address leads to get a jump
  // label, and their tables print as DW lines naming them.
  run.pass.collectLabels = 1;
  const Naming naming = namingOf(run);
  for (std::uint32_t address : trace.indirectEntries) addAutoLabel(naming, JUMP_TARGET, address);
  for (const FoundEntry& entry : trace.found) commentFoundEntry(run, entry);
  DataAreaList held = run.dataAreas;
  std::vector<DataArea> found;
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

// Whether a label stands at the address; finding it marks it used, so it
// gets an equate in the source header when no line defines it.
bool markLabelUsedAt(Run& run, std::uint32_t address) { return useLabelAt(run.labels, address) != nullptr; }

// The mnemonic, its operands and its comment on one line, for a comment.
std::string instructionText(const LineRecord& line) {
  std::string text = line.mnemonic;
  bool separated = false;
  for (char& c : text) {
    if (c != '\t') continue;
    c = ' ';
    separated = true;
  }
  if (!separated && !line.operand1.empty()) text += ' ';
  for (const std::string* operand : {&line.operand1, &line.operand2, &line.operand3, &line.operand4}) {
    if (operand->empty()) break;
    text += *operand;
  }
  if (!line.comment.empty()) text += " ; " + line.comment;
  return cutText(text, COMMENT_WIDTH);
}

// ED 63 and ED 6B mean LD (nn),HL and LD HL,(nn), which assemblers encode in
// the three-byte unprefixed form.
bool hasShorterEncoding(const LineRecord& line) {
  return line.length == 4 && line.code[0] == 0xED && (line.code[1] == 0x63 || line.code[1] == 0x6B);
}

// IN F,(C), OUT (C),0 and the indexed rotates and bit operations that name a
// register as well have no spelling that assemblers agree on.
bool hasNoCommonSpelling(const LineRecord& line) {
  const bool edForm = line.length == 2 && line.code[0] == 0xED && (line.code[1] == 0x70 || line.code[1] == 0x71);
  const bool indexedWithRegister = line.length == 4 && (line.code[0] == 0xDD || line.code[0] == 0xFD) &&
                                   line.code[1] == 0xCB && (line.code[3] & 7) != 6;
  return edForm || indexedWithRegister;
}

// The undocumented forms pasmo reads but z80asm and sdasz80 refuse: the halves of IX
// and IY as operands, and SLL.
bool undocumentedForZ80asm(const LineRecord& line) {
  if (line.mnemonic.rfind("SLL", 0) == 0) return true;
  for (const std::string* text : {&line.mnemonic, &line.operand1, &line.operand2}) {
    for (const char* half : {"IXh", "IXl", "IYh", "IYl"}) {
      if (text->find(half) != std::string::npos) return true;
    }
  }
  return false;
}

// A relative jump across 0000H/FFFFH: assemblers reject a target that lies
// more than 128 bytes away in their flat address space.
bool jumpsAroundTheEnd(const LineRecord& line) {
  const OpcodeEntry* row = findOpcode(MAIN_OPCODES, line.code[0]);
  if (row == nullptr || row->kind != KIND_RELATIVE || line.length != 2) return false;
  const std::int64_t target = std::int64_t{line.address} + 2 + static_cast<std::int8_t>(line.code[1]);
  return target < 0 || target > 0xFFFF;
}

enum LineUse { LINE_GAP, LINE_DATA, LINE_INSTRUCTION };

// How the final pass writes the line just decoded.
LineUse lineUse(Run& run) {
  const RunOptions& o = run.options;
  const LineRecord& line = run.line;
  if (line.gap) return LINE_GAP;
  if (run.pass.inDataArea) return LINE_DATA;
  if (o.overlapAsData && line.kindMark != KIND_IMPLIED) {
    const std::uint8_t prefix = line.code[0];
    const std::uint32_t n = (prefix == 0xDD || prefix == 0xED || prefix == 0xFD) ? 2 : 1;
    if (markLabelUsedAt(run, line.address + n)) return LINE_DATA;
  }
  return LINE_INSTRUCTION;
}

// Records the references that the line just decoded will show.
void noteDecodedLine(Run& run) {
  const PassState& o = run.pass;
  const LineRecord& line = run.line;
  switch (lineUse(run)) {
    case LINE_GAP:
      break;
    case LINE_DATA:
      noteDataReferences(run, o.currentOffset - line.length, o.currentOffset - 1);
      break;
    case LINE_INSTRUCTION:
      if (line.referenceHow != 0) run.references.add(line.referenceLabel, line.address, line.referenceHow);
      break;
  }
}

// Writes the decoded line, as an instruction or as the bytes it covers.
void writeDecodedLine(Run& run) {
  const RunOptions& o = run.options;
  const LineRecord& line = run.line;
  const std::uint32_t first = run.pass.currentOffset - line.length;
  const std::uint32_t last = run.pass.currentOffset - 1;
  switch (lineUse(run)) {
    case LINE_GAP:
      writeGapLine(run, line.address, line.address + line.length - 1);
      return;
    case LINE_DATA:
      writeDataRange(run, first, last);
      return;
    case LINE_INSTRUCTION:
      break;
  }
  if (o.sourceMode != 0) {
    // Source must assemble into exactly the image's bytes: a prefix without
    // an instruction, an ED pair without one, an instruction that runs past
    // the image, one that assembles shorter and one that assemblers spell
    // differently or refuse are written as the bytes they cover.
    const bool pastImage = line.address + line.length - 1 > run.image.end;
    if (line.mnemonic.empty()) {
      const bool edPair = line.length == 2 && line.code[0] == 0xED && !pastImage;
      writeByteLines(run, first, last, edPair ? unlistedEdText(line.code[1]) : std::string());
      return;
    }
    const bool refused = o.sourceSyntax != SYNTAX_PASMO && undocumentedForZ80asm(line);
    if (pastImage || hasShorterEncoding(line) || hasNoCommonSpelling(line) || jumpsAroundTheEnd(line) || refused) {
      writeByteLines(run, first, last, instructionText(line));
      return;
    }
  }
  writeLine(run);
}

void runFinalPass(Run& run) {
  PassState& o = run.pass;
  run.writtenLabels.clear();
  if (o.currentOffset != 0) writeDataRange(run, 0, o.currentOffset - 1);
  o.finalPass = 1;
  int done = 0;
  while (done == 0) {
    done = decodeLine(run);
    writeDecodedLine(run);
  }
}

// Goes through the final pass without writing, to learn who refers to each
// label before the first label line is written. Leaves the pass position
// where it found it.
void collectReferences(Run& run) {
  PassState& o = run.pass;
  const std::uint32_t address = o.currentAddress;
  const std::uint32_t offset = o.currentOffset;
  run.references.clear();
  if (o.currentOffset != 0) noteDataReferences(run, 0, o.currentOffset - 1);
  o.finalPass = 1;
  int done = 0;
  while (done == 0) {
    done = decodeLine(run);
    noteDecodedLine(run);
  }
  o.currentAddress = address;
  o.currentOffset = offset;
}

std::string bannerText() { return format("%s%s - ", PRODUCT_TEXT, VERSION_TEXT); }

// Under the map list, why an automatic label carries a suffix: the name it
// wanted belongs to another label.
void writeNameNotes(Run& run) {
  std::string notes;
  for (const Label& label : run.labels.entries) {
    if (label.wantedName.empty()) continue;
    const Label* holder = labelNamed(run.labels, label.wantedName);
    if (holder == nullptr) continue;
    notes += format(" %s: %s names %05Xh\n", label.name.c_str(), label.wantedName.c_str(), holder->address);
  }
  if (notes.empty()) return;
  run.outputFile.write("\n");
  run.outputFile.write(notes);
}

void writeListingTrailer(Run& run) {
  OutputFile& out = run.outputFile;
  const MemoryImage& image = run.image;
  out.write("\nDISASSEMBLY COMPLETE\n");
  if (run.labels.labelCount != 0) {
    out.write("\n");
    out.write(bannerText());
    out.write(format("MAP LIST OF [%s]\n", run.options.sourceName.c_str()));
    const std::vector<Label>& labels = run.labels.entries;
    std::string block;
    if (run.options.listReferences != 0) {
      // The same two columns, each with the number of references.
      out.write(" LABEL           : ADDRESS(hex)  REFS    LABEL           : ADDRESS(hex)  REFS\n");
      out.write("-----------------------------------------------------------------------------\n");
      for (std::size_t i = 0; i < labels.size(); ++i) {
        const char* fmt = i % 2 == 0 ? " %-16s:   %05Xh  %8zu   " : " %-16s:   %05Xh  %8zu\n";
        block += format(fmt, labels[i].name.c_str(), labels[i].address, run.references.countOf(labels[i].name));
      }
    } else {
      out.write(" LABEL           : ADDRESS(hex)    LABEL           : ADDRESS(hex)\n");
      out.write("------------------------------------------------------------------\n");
      // " %-16s:   %05Xh       " on the left, " %-16s:   %05Xh\n" on the right,
      // gathered into blocks: the map lists every label.
      for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string& name = labels[i].name;
        block += ' ';
        block += name;
        if (name.size() < MAP_NAME_WIDTH) block.append(MAP_NAME_WIDTH - name.size(), ' ');
        block += ":   ";
        appendHexDigits(block, labels[i].address, 5);
        block += i % 2 == 0 ? "h       " : "h\n";
        if (block.size() >= MAP_BLOCK) {
          out.write(block);
          block.clear();
        }
      }
    }
    out.write(block);
    if (labels.size() % 2 != 0) out.write("\n");
    writeNameNotes(run);
  }
  out.write(format("\n START ADDRESS   = %04Xh\n", image.start));
  out.write(format(" END ADDRESS     = %04Xh\n", image.end));
  out.write(format(" EXECUTE ADDRESS = %04Xh\n", image.exec));
}

// Flushes and closes an output; false (reported) when anything failed.
bool finishOutput(Run& run, OutputFile& out) {
  const bool ok = outputFinished(out, run.console);
  out.discard();
  return ok;
}

void writeSourceHeader(Run& run, OutputFile& out) {
  const MemoryImage& image = run.image;
  out.write("\n;" + bannerText());
  out.write(format("DISASSEMBLY LIST OF [%s]\n\n", run.options.sourceName.c_str()));
  // Every label an operand names but no line defines: those outside the
  // image and those that fell inside an instruction or a data statement.
  for (const Label& label : run.labels.entries) {
    if (!label.used || run.writtenLabels.count(label.name) != 0) continue;
    if (run.options.sourceSyntax == SYNTAX_SDAS) {
      out.write(label.name + " = " + sdasNumber(label.address) + "\t;" + label.comment + "\n");
      continue;
    }
    // z80asm takes an equate only behind a label with its colon.
    const bool colon = run.options.sourceSyntax == SYNTAX_Z80ASM;
    const char* fmt = label.address < 0xA000 ? (colon ? "%s:\tEQU\t%04XH\t;%s\n" : "%s\tEQU\t%04XH\t;%s\n")
                                             : (colon ? "%s:\tEQU\t%05XH\t;%s\n" : "%s\tEQU\t%05XH\t;%s\n");
    out.write(format(fmt, label.name.c_str(), label.address, label.comment.c_str()));
  }
  if (run.options.sourceSyntax == SYNTAX_SDAS) {
    // sdasz80 places code at fixed addresses only in an absolute area.
    out.write("\n\t.area\tTORV (ABS)\n\t.org\t" + sdasNumber(image.start) + "\n;\n");
  } else {
    out.write(image.start < 0xA000 ? format("\nORG\t%04XH\n;\n", image.start)
                                   : format("\nORG\t%05XH\n;\n", image.start));
  }
  if (image.exec != 0) out.write(";START\tSTART\n;\n");
}

// Puts the header, which only the final pass could tell, in front of the
// body that pass left in the scratch file run.outputFile; the scratch file
// goes whatever happens.
bool assembleSourceFile(Run& run) {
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
  writeSourceHeader(run, source);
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
                           bannerText() + format("SYMBOLS OF [%s]", run.options.sourceName.c_str())));
  if (!out.close()) {
    say(run, "File Write Error.\n");
    sayFileDetail(run, name, out.error());
    return false;
  }
  say(run, "Symbol File Created.\n");
  return true;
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
  if (!source) {
    run.outputFile.write(bannerText());
    run.outputFile.write(format("DISASSEMBLY LIST OF [%s]\n", o.sourceName.c_str()));
  }
  if (o.listReferences != 0) collectReferences(run);
  runFinalPass(run);
  say(run, " PASS %d END\n", passes + 1);

  if (!source) {
    writeListingTrailer(run);
    if (!finishOutput(run, run.outputFile)) return 1;
  } else if (!assembleSourceFile(run)) {
    return 1;
  }
  if (o.writeSymbols != 0 && !writeSymbolOutput(run)) return 1;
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
