#pragma once
// Everything one run works on, passed by reference to every stage so that
// each can be exercised in-process on a fresh context.
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_identity.h"
#include "common/output_file.h"
#include "common/output_register.h"
#include "front/pass_state.h"
#include "front/run_options.h"
#include "image/memory_image.h"
#include "labels/cross_reference.h"
#include "labels/data_areas.h"
#include "labels/flow_notes.h"
#include "labels/label_table.h"
#include "labels/operand_notes.h"
#include "labels/line_comments.h"
#include "listing/final_pass.h"
#include "listing/line_writer.h"
#include "symbols/symbol_reader_state.h"
#include "trace/flow_trace.h"
#include "z80/decoder.h"
#include "z80/line_record.h"

struct Run {
  RunOptions options;
  PassState pass;
  // What run sequencing derived from the options and the input's name.
  InputFormat inputFormat = INPUT_BIN;
  std::string outputName;
  MemoryImage image;
  LabelTable labels;
  DataAreaList dataAreas;
  LineComments lineComments;  // COMMENT and BLOCK of the symbol file
  LineRecord line;
  SymbolReaderState symbols;
  CrossReference references;  // with /x or /html: who refers to each label
  // With /t: the entries the trace found beyond direct flow, for the page's map.
  std::vector<FoundEntry> foundEntries;
  // How operands are written (OPERAND, and with /t the constants that are
  // numbers), and the routines with inline data and the addresses never to
  // be entered (INLINE, NOENTRY, and with /t the routines it worked out).
  OperandNotes operandNotes;
  FlowNotes flowNotes;

  std::FILE* inputFile = nullptr;  // open while a loader reads it
  std::string standardInput;       // with "-" as FILE: all it held
  // The part of the image the outputs show: all of it unless --from or --to
  // chose less (set once the image is loaded).
  std::uint32_t shownFirst = 0;
  std::uint32_t shownLast = 0xFFFF;
  // Every file the run has read (input, symbol file, includes): no output may
  // be written over any of them.
  std::vector<FileRead> filesRead;
  OutputFile outputFile;           // conversion output, listing or source
  // Every output of the run, claimed before it is written: no two are one file.
  OutputRegister outputs;
  // False when the program was started with standard output closed: an
  // output asked for there cannot be written.
  bool standardOutputAvailable = true;
  // The symbol file stopped at an error: whatever was written, the run failed.
  bool symbolFileFailed = false;

  Console console;  // every message of the run goes here

  Run() { outputFile.guardAgainst(filesRead); }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run() {
    if (inputFile) std::fclose(inputFile);
  }
};

// Prints a message of the run on its console.
void say(Run& run, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Prints a text as it stands (no format interpretation).
void sayText(Run& run, const std::string& text);
// The indented line under a failure message that says which file or
// argument it concerns and why.
void sayDetail(Run& run, const std::string& text);
// The same for a file: its name and the system's reason for `error` (an errno).
void sayFileDetail(Run& run, const std::string& name, int error);

// True when the output goes to the standard output (--output -).
bool writesToStandardOutput(const Run& run);
// Opens run.outputFile for the run's output: the file run.outputName, or the
// standard output. False when the file cannot be created.
bool openRunOutput(Run& run);

// The label table, the data areas and the image's bounds of the run, as
// naming an address in a pass of that mode needs them.
Naming namingOf(Run& run, NamingMode mode);
// Decodes the line at the address into run.line with the run's options
// (/c, /d, /sd), naming its references as a pass of that mode does.
DecodedLine decodeLine(Run& run, std::uint32_t address, NamingMode mode);
// What the final pass and the data output read of the run.
FinalPassInput finalPassInputOf(Run& run);
// Whether --from or --to chose part of the image.
bool showsPart(const Run& run);
// The text layout of the run's options (/nc, /ac, /nt, /zasm, /sdas).
TextLayout textLayoutOf(const Run& run);
