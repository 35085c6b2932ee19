#pragma once
// What a run can write: the disassembly and the conversions, each with the
// options that choose it, whether it reads the symbol file, the extension
// of its output and its writer. The run sequence, the command line and the
// usage text all take these facts from this one table.
#include <span>

#include "front/run_options.h"

struct Run;

// What the output holds, for the refusal of binary outputs on the standard
// output.
enum class OutputMedium {
  TEXT,
  BYTES,
  SEVERAL_FILES,
};

struct OutputFormatRow {
  OutputFormat format;
  // The options that choose the format, the first the one a message names;
  // none for the disassembly, which is what a run writes unless told otherwise.
  const char* options[2];
  bool readsSymbolFile;
  // Replaces the extension of the input's file name; "" removes it. /nc and
  // /ac make it ".s" whatever the format.
  const char* extension;
  OutputMedium medium;
  // The conversion's writer, after which the run ends; nullptr for the
  // disassembly and the split, which the run sequence drives itself.
  bool (*write)(Run&);
};

// One row per format, in the order the usage text lists them.
std::span<const OutputFormatRow> outputFormatTable();
const OutputFormatRow& outputFormatRow(OutputFormat format);
