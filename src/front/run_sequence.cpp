#include "front/run_sequence.h"

#include <cerrno>
#include <filesystem>
#include <iterator>

#include "common/file_identity.h"
#include "common/file_name.h"
#include "common/numbers.h"
#include "front/run.h"
#include "front/disassembler.h"
#include "front/standard_input.h"
#include "front/output_formats.h"
#include "image/basic_data.h"
#include "image/bitmap.h"
#include "image/cassette.h"
#include "image/intel_hex.h"
#include "image/pbf.h"
#include "image/pj_hex.h"
#include "image/raw.h"
#include "symbols/symbol_file.h"

void resetRunState(Run& run) {
  run.image.reset();
  run.pass = PassState{};
  run.labels.clear();
  run.dataAreas.clear();
  run.lineComments.clear();
  run.symbols.reset();
  run.filesRead.clear();
  run.outputs.clear();
  run.foundEntries.clear();
  run.operandNotes = OperandNotes{};
  run.flowNotes = FlowNotes{};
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

// Indexed by InputFormat: a format added to the enum needs its row here.
struct InputFormatRow {
  InputFormat format;
  bool (*load)(const LoadInput&, MemoryImage&);
  const char* kind;  // what the input is read as, for "NAME is not ..."
};
constexpr InputFormatRow InputFormatTable[] = {
    {INPUT_PBF, loadPbf, "a PBF file"},
    {INPUT_BASIC, loadBasicData, "a BASIC DATA file"},
    {INPUT_PJ_HEX, loadPjHex, "a PJ HEX dump"},
    {INPUT_BIN, loadBinary, "a raw binary"},
    {INPUT_HEX_TEXT, loadHexText, "hexadecimal text"},
    {INPUT_BMP, loadBmp, "a display bitmap"},
    {INPUT_CMT, loadCmt, "a cassette image"},
    {INPUT_INTEL_HEX, loadIntelHex, "Intel HEX"},
};

constexpr bool inputRowsFollowTheEnum() {
  for (std::size_t i = 0; i < std::size(InputFormatTable); ++i) {
    if (InputFormatTable[i].format != i) return false;
  }
  return std::size(InputFormatTable) == INPUT_FORMAT_COUNT;
}
static_assert(inputRowsFollowTheEnum(), "one row per input format, in the enum's order");
}  // namespace

InputFormat inputFormatOf(const std::string& name) {
  std::string extension;
  copyUpper(extension, extensionOf(name));
  for (const ExtensionRow& row : ExtensionTable) {
    if (extension == row.extension) return row.format;
  }
  return INPUT_BIN;
}

bool inputFormatNamed(const std::string& name, InputFormat& format) {
  std::string extension;
  copyUpper(extension, "." + name);
  for (const ExtensionRow& row : ExtensionTable) {
    if (extension != row.extension) continue;
    format = row.format;
    return true;
  }
  return false;
}

std::string outputNameFor(OutputFormat format, std::uint32_t sourceMode, const std::string& sourceName) {
  return withExtension(sourceName, sourceMode != 0 ? ".s" : outputFormatRow(format).extension);
}

std::string symbolOutputName(const std::string& sourceName) { return withExtension(sourceName, ".sym"); }

namespace {
// A name derived from the input's: beside the input, or in the directory
// that --output named.
std::string placedOutputName(const RunOptions& o, const std::string& name) {
  if (o.outputDirectory.empty()) return name;
  return (std::filesystem::path(o.outputDirectory) / std::filesystem::path(name).filename()).string();
}

// An output written beside the main one: beside the output that --output
// chose, else beside the input; with the standard output as the output, in
// the current directory.
std::string sideOutputName(const Run& run, const char* extension) {
  const RunOptions& o = run.options;
  if (o.outputChoice.empty()) return placedOutputName(o, withExtension(o.sourceName, extension));
  if (!writesToStandardOutput(run)) return withExtension(o.outputChoice, extension);
  return withExtension(std::filesystem::path(o.sourceName).filename().string(), extension);
}
}  // namespace

std::string symbolOutputNameOf(const Run& run) { return sideOutputName(run, ".sym"); }

std::string htmlOutputNameOf(const Run& run) { return sideOutputName(run, ".html"); }

bool outputNameAllowed(Run& run, const std::string& name, const std::string& role) {
  if (const FileRead* read = fileReadAt(name, run.filesRead)) {
    say(run, "Invalid Source File Name.\n");
    sayDetail(run, name + ": the output would be " + read->role);
    return false;
  }
  if (const OutputClaim* other = run.outputs.claim(name, role)) {
    say(run, "Invalid Source File Name.\n");
    sayDetail(run, name + ": " + role + " would be " + other->role + " " + other->name);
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

  if (outputFormatRow(o.outputFormat).readsSymbolFile && o.readSymbols) {
    SymbolReading reading{run.symbols, run.labels, run.dataAreas, run.filesRead, run.console, run.lineComments};
    reading.chosenFile = o.symbolFileChoice;
    reading.operandNotes = &run.operandNotes;
    reading.flowNotes = &run.flowNotes;
    const int symbols = readSymbolFile(reading);
    if (symbols == SYMBOL_FILE_READ_ERROR) return SequenceResult::FAILED;
    // The reader has reported the error; the run goes on with what it read
    // and says at its end that it failed.
    if (symbols != 1) run.symbolFileFailed = true;
  }

  const bool fromStandardInput = o.fromStandardInput;
  if (fromStandardInput && !readStandardInput(run)) return SequenceResult::FAILED;
  run.inputFormat = o.formatChosen ? o.inputFormatChoice : inputFormatOf(o.sourceName);
  // A name given to the standard input tells its format as a file's name would.
  const bool formatKnown = o.formatChosen || !o.inputNameChoice.empty();
  if (fromStandardInput && !formatKnown && !recogniseInputFormat(run.standardInput, run.inputFormat)) {
    say(run, "Invalid File Name.\n");
    sayDetail(run, "-: the format of the standard input is not certain; name it with --format");
    return SequenceResult::FAILED;
  }
  // Only a cassette image can be split; any other input is disassembled.
  const bool split = o.outputFormat == OUTPUT_SPLIT_CMT && run.inputFormat == INPUT_CMT;
  const OutputFormat format =
      o.outputFormat == OUTPUT_SPLIT_CMT && !split ? OUTPUT_DISASSEMBLY : o.outputFormat;
  const bool conversion = outputFormatRow(format).write != nullptr;

  run.outputName =
      o.outputChoice.empty() ? placedOutputName(o, outputNameFor(format, o.sourceMode, o.sourceName)) : o.outputChoice;
  const bool toStandardOutput = writesToStandardOutput(run);
  if (!fromStandardInput) run.filesRead.push_back({o.sourceName, "the input file"});
  // Every output the run will write is checked before any work: none may be
  // a file the run read, nor anything but a regular file (or a device that
  // keeps nothing). The pieces of a split are named as they are found.
  // Nor may two of them be one file.
  const char* mainRole = conversion ? "the output" : o.sourceMode != 0 ? "the source" : "the listing";
  if (toStandardOutput && !run.standardOutputAvailable) {
    say(run, "File Create Error.\n");
    sayFileDetail(run, "standard output", EBADF);
    return SequenceResult::FAILED;
  }
  if (!split && !toStandardOutput && !outputNameAllowed(run, run.outputName, mainRole)) {
    return SequenceResult::FAILED;
  }
  if (!conversion && o.writeSymbols && !outputNameAllowed(run, symbolOutputNameOf(run), "the symbol file")) {
    return SequenceResult::FAILED;
  }
  if (!conversion && o.writeHtml && !outputNameAllowed(run, htmlOutputNameOf(run), "the page")) {
    return SequenceResult::FAILED;
  }

  say(run, "Input : %s \n", o.sourceName.c_str());
  int error = 0;
  run.inputFile = fromStandardInput ? openStandardInputCopy(run, error) : openFileForReading(o.sourceName, error);
  if (!run.inputFile) {
    say(run, "Invalid File Name.\n");
    sayDetail(run, o.sourceName + ": " + readOpenFailureText(error));
    return SequenceResult::FAILED;
  }
  for (FileRead& read : run.filesRead) {
    if (read.name == o.sourceName && !read.identity.known) read.identity = identityOf(run.inputFile);
  }

  const LoadInput input{run.inputFile, o.addresses, run.console, o.pixelOrder, o.sourceName,
                        InputFormatTable[run.inputFormat].kind};
  if (split) {
    const bool done = splitCmtImage(input, run.outputName, run.filesRead, run.outputs);
    std::fclose(run.inputFile);
    run.inputFile = nullptr;
    say(run, "Done.\n");
    return done ? SequenceResult::DONE : SequenceResult::FAILED;
  }
  const bool loaded = InputFormatTable[run.inputFormat].load(input, run.image);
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
  bool written = outputFormatRow(format).write(run);
  bool closed = run.outputFile.close();
  if (written && !closed) {
    say(run, "File Write Error.\n");
    sayFileDetail(run, run.outputName, run.outputFile.error());
    written = false;
  }
  return written ? SequenceResult::DONE : SequenceResult::FAILED;
}
