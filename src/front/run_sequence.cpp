#include "front/run_sequence.h"

#include <cerrno>
#include <filesystem>
#include <iterator>

#include "common/file_identity.h"
#include "common/file_name.h"
#include "common/numbers.h"
#include "front/run.h"
#include "front/disassembler.h"
#include "image/basic_data.h"
#include "image/bitmap.h"
#include "image/cassette.h"
#include "image/intel_hex.h"
#include "image/pbf.h"
#include "image/pj_hex.h"
#include "image/raw.h"
#include "listing/data_output.h"
#include "symbols/symbol_file.h"

void resetRunState(Run& run) {
  run.image.reset();
  run.pass = PassState{};
  run.labels.clear();
  run.dataAreas.clear();
  run.symbols.reset();
  run.filesRead.clear();
  run.foundEntries.clear();
  run.symbolFileFailed = false;
}

namespace {
struct ExtensionRow {
  const char* extension;
  InputFormat format;
};
constexpr ExtensionRow ExtensionTable[] = {
    {".PBF", INPUT_PBF}, {".BAS", INPUT_BASIC},     {".HEX", INPUT_PJ_HEX},
    {".DMP", INPUT_PJ_HEX}, {".BIN", INPUT_BIN},    {".TXT", INPUT_HEX_TEXT},
    {".BMP", INPUT_BMP}, {".CMT", INPUT_CMT},       {".IHX", INPUT_INTEL_HEX},
};

using Loader = bool (*)(const LoadInput&, MemoryImage&);
constexpr Loader LoaderTable[] = {
    loadPbf, loadBasicData, loadPjHex, loadBinary, loadHexText, loadBmp, loadCmt, loadIntelHex,
};
// Indexed by InputFormat: a format added to the enum needs its loader here.
static_assert(std::size(LoaderTable) == INPUT_INTEL_HEX + 1);
// What the input is read as, for "NAME is not ...".
constexpr const char* InputKindTable[] = {
    "a PBF file", "a BASIC DATA file", "a PJ HEX dump", "a raw binary", "hexadecimal text",
    "a display bitmap", "a cassette image", "Intel HEX",
};
static_assert(std::size(InputKindTable) == std::size(LoaderTable));

struct OutputFormatRow {
  OutputFormat format;
  bool skipsSymbolFile;
  bool isConversion;
  // Replaces the extension of the input's file name; "" removes it. /nc and
  // /ac make it ".s" whatever the format.
  const char* extension;
  bool (*write)(Run&);  // the conversion's writer; nullptr when there is none
};

constexpr OutputFormatRow OutputFormatTable[] = {
    {OUTPUT_DISASSEMBLY, false, false, ".lst", nullptr},
    {OUTPUT_BIN, true, true, ".bin",
     [](Run& run) { return writeBinary(run.image, run.outputFile, run.console); }},
    {OUTPUT_BMP, true, true, ".bmp",
     [](Run& run) {
       return writeBmp(run.image, run.outputFile, run.console, run.options.bmpAddress, run.options.monoBmp != 0);
     }},
    {OUTPUT_DB, true, true, ".lst",
     [](Run& run) { return writeDbFormat(finalPassInputOf(run), run.outputFile, textLayoutOf(run)); }},
    {OUTPUT_PBF, true, true, ".pbf",
     [](Run& run) {
       // The header names the program after its file; the standard output has no name of its own.
       const std::string named = writesToStandardOutput(run) ? outputNameFor(OUTPUT_PBF, 0, run.options.sourceName)
                                                             : run.outputName;
       return writePbf(run.image, run.outputFile, run.console, named);
     }},
    {OUTPUT_BASIC, true, true, ".bas",
     [](Run& run) { return writeBasicData(run.image, run.outputFile, run.console); }},
    {OUTPUT_PJ_HEX, true, true, ".hex",
     [](Run& run) { return writePjHex(run.image, run.outputFile, run.console); }},
    {OUTPUT_INTEL_HEX, true, true, ".ihx",
     [](Run& run) { return writeIntelHex(run.image, run.outputFile, run.console); }},
    {OUTPUT_CMT, false, true, ".cmt", [](Run& run) { return writeCmt(run.image, run.outputFile, run.console); }},
    {OUTPUT_SPLIT_CMT, false, false, "", nullptr},
};

// Indexed by OutputFormat: every format has its row, in the enum's order.
constexpr bool rowsFollowTheEnum() {
  for (std::size_t i = 0; i < std::size(OutputFormatTable); ++i) {
    if (OutputFormatTable[i].format != i) return false;
  }
  return std::size(OutputFormatTable) == OUTPUT_SPLIT_CMT + 1;
}
static_assert(rowsFollowTheEnum());

const OutputFormatRow& rowOf(OutputFormat format) { return OutputFormatTable[format]; }
}  // namespace

InputFormat inputFormatOf(const std::string& name) {
  std::string extension;
  copyUpper(extension, extensionOf(name));
  for (const ExtensionRow& row : ExtensionTable) {
    if (extension == row.extension) return row.format;
  }
  return INPUT_BIN;
}

std::string outputNameFor(OutputFormat format, std::uint32_t sourceMode, const std::string& sourceName) {
  return withExtension(sourceName, sourceMode != 0 ? ".s" : rowOf(format).extension);
}

std::string symbolOutputName(const std::string& sourceName) { return withExtension(sourceName, ".sym"); }

namespace {
// An output written beside the main one: beside the output that --output
// chose, else beside the input; with the standard output as the output, in
// the current directory.
std::string sideOutputName(const Run& run, const char* extension) {
  const RunOptions& o = run.options;
  if (o.outputChoice.empty()) return withExtension(o.sourceName, extension);
  if (!writesToStandardOutput(run)) return withExtension(o.outputChoice, extension);
  return withExtension(std::filesystem::path(o.sourceName).filename().string(), extension);
}
}  // namespace

std::string symbolOutputNameOf(const Run& run) { return sideOutputName(run, ".sym"); }

std::string htmlOutputNameOf(const Run& run) { return sideOutputName(run, ".html"); }

bool outputNameAllowed(Run& run, const std::string& name) {
  if (const FileRead* read = fileReadAt(name, run.filesRead)) {
    say(run, "Invalid Source File Name.\n");
    sayDetail(run, name + ": the output would be " + read->role);
    return false;
  }
  if (const int error = outputTypeError(name)) {
    say(run, "File Create Error.\n");
    sayFileDetail(run, name, error);
    return false;
  }
  return true;
}

SequenceResult runSequence(Run& run) {
  const RunOptions& o = run.options;
  resetRunState(run);

  if (!rowOf(o.outputFormat).skipsSymbolFile && o.readSymbols != 0) {
    SymbolReading reading{run.symbols, run.labels, run.dataAreas, run.filesRead, run.console};
    reading.chosenFile = o.symbolFileChoice;
    const int symbols = readSymbolFile(reading);
    if (symbols == SYMBOL_FILE_READ_ERROR) return SequenceResult::FAILED;
    // The reader has reported the error; the run goes on with what it read
    // and says at its end that it failed.
    if (symbols != 1) run.symbolFileFailed = true;
  }

  run.inputFormat = inputFormatOf(o.sourceName);
  // Only a cassette image can be split; any other input is disassembled.
  const bool split = o.outputFormat == OUTPUT_SPLIT_CMT && run.inputFormat == INPUT_CMT;
  const OutputFormat format =
      o.outputFormat == OUTPUT_SPLIT_CMT && !split ? OUTPUT_DISASSEMBLY : o.outputFormat;
  const bool conversion = rowOf(format).isConversion;

  run.outputName = o.outputChoice.empty() ? outputNameFor(format, o.sourceMode, o.sourceName) : o.outputChoice;
  const bool toStandardOutput = writesToStandardOutput(run);
  run.filesRead.push_back({o.sourceName, "the input file"});
  // Every output the run will write is checked before any work: none may be
  // a file the run read, nor anything but a regular file (or a device that
  // keeps nothing). The pieces of a split are named as they are found.
  if (!split && !toStandardOutput && !outputNameAllowed(run, run.outputName)) return SequenceResult::FAILED;
  if (!conversion && o.writeSymbols != 0 && !outputNameAllowed(run, symbolOutputNameOf(run))) {
    return SequenceResult::FAILED;
  }
  if (!conversion && o.writeHtml != 0 && !outputNameAllowed(run, htmlOutputNameOf(run))) {
    return SequenceResult::FAILED;
  }

  say(run, "Input : %s \n", o.sourceName.c_str());
  int error = 0;
  run.inputFile = openFileForReading(o.sourceName, error);
  if (!run.inputFile) {
    say(run, "Invalid File Name.\n");
    sayDetail(run, o.sourceName + ": " + readOpenFailureText(error));
    return SequenceResult::FAILED;
  }

  const LoadInput input{run.inputFile, o.addresses, run.console, o.pixelOrder, o.sourceName,
                        InputKindTable[run.inputFormat]};
  if (split) {
    const bool done = splitCmtImage(input, run.outputName, run.filesRead);
    std::fclose(run.inputFile);
    run.inputFile = nullptr;
    say(run, "Done.\n");
    return done ? SequenceResult::DONE : SequenceResult::FAILED;
  }
  const bool loaded = LoaderTable[run.inputFormat](input, run.image);
  std::fclose(run.inputFile);
  run.inputFile = nullptr;
  if (!loaded) return SequenceResult::FAILED;

  MemoryImage& image = run.image;
  // Records of no bytes can span a range without loading any of it.
  if (image.length == 0 || image.blocks().empty()) {
    say(run, "File no data.\n");
    return SequenceResult::FAILED;
  }
  // An execute address between loaded blocks is as much outside the image
  // as one beyond its ends.
  if (image.exec != 0 && !image.isLoaded(image.exec)) image.exec = 0;

  if (!conversion) return SequenceResult::DISASSEMBLE;

  if (!openRunOutput(run)) {
    say(run, "File Create Error.\n");
    sayFileDetail(run, run.outputName, run.outputFile.error());
    return SequenceResult::FAILED;
  }
  bool written = rowOf(format).write(run);
  bool closed = run.outputFile.close();
  if (written && !closed) {
    say(run, "File Write Error.\n");
    sayFileDetail(run, run.outputName, run.outputFile.error());
    written = false;
  }
  return written ? SequenceResult::DONE : SequenceResult::FAILED;
}
