#include "front/run_sequence.h"

#include <cerrno>
#include <iterator>

#include "common/file_identity.h"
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
  RunOptions& o = run.options;
  o.currentAddress = 0;
  o.codeStart = 0xFFFF;
  o.labelCount = 0;
  run.labels.clear();
  run.dataAreas.clear();
  run.symbols.reset();
  run.filesRead.clear();
  run.succeeded = false;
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

using Loader = int (*)(Run&);
constexpr Loader LoaderTable[] = {
    loadPbf, loadBasicData, loadPjHex, loadBinary, loadHexText, loadBmp, loadCmt, loadIntelHex,
};
// Indexed by InputFormat: a format added to the enum needs its loader here.
static_assert(std::size(LoaderTable) == INPUT_INTEL_HEX + 1);

struct WriterRow {
  std::uint32_t RunOptions::*flag;
  int (*write)(Run&);
};
// Tried in this order; the first flag that is set chooses the writer.
constexpr WriterRow WriterTable[] = {
    {&RunOptions::toBin, writeBinary},     {&RunOptions::toBmp, writeBmp},
    {&RunOptions::toDb, writeDbFormat},    {&RunOptions::toPbf, writePbf},
    {&RunOptions::toBasic, writeBasicData}, {&RunOptions::toPjHex, writePjHex},
    {&RunOptions::toCmt, writeCmt},        {&RunOptions::toIntelHex, writeIntelHex},
};

struct OutputRow {
  std::uint32_t RunOptions::*flag;
  const char* extension;  // nullptr: the name is cut before its last "."
};
// Applied top to bottom; the last rule that applies wins.
constexpr OutputRow OutputTable[] = {
    {&RunOptions::splitCmt, nullptr}, {&RunOptions::toCmt, ".cmt"},     {&RunOptions::toBin, ".bin"},
    {&RunOptions::toBmp, ".bmp"},     {&RunOptions::toPbf, ".pbf"},     {&RunOptions::toBasic, ".bas"},
    {&RunOptions::toPjHex, ".hex"},   {&RunOptions::toIntelHex, ".ihx"}, {&RunOptions::sourceMode, ".s"},
};

bool skipsSymbolFile(const RunOptions& o) {
  return o.toBin || o.toBmp || o.toDb || o.toPbf || o.toBasic || o.toPjHex || o.toIntelHex;
}

bool isConversion(const RunOptions& o) {
  return o.toBin || o.toBmp || o.toPbf || o.toDb || o.toBasic || o.toPjHex || o.toIntelHex || o.toCmt;
}

std::string withExtension(const std::string& name, const char* extension) {
  std::size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  return extension ? stem + extension : stem;
}
}  // namespace

InputFormat inputFormatOf(const std::string& name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return INPUT_BIN;
  std::string extension;
  copyUpper(extension, name.substr(dot));
  for (const ExtensionRow& row : ExtensionTable) {
    if (extension == row.extension) return row.format;
  }
  return INPUT_BIN;
}

std::string outputNameFor(const RunOptions& o, const std::string& sourceName) {
  bool anyRule = o.toBin || o.toBmp || o.toPbf || o.toBasic || o.toPjHex || o.toIntelHex || o.toCmt ||
                 o.splitCmt || o.sourceMode != 0;
  if (!anyRule) return withExtension(sourceName, ".lst");
  std::string name = sourceName;
  for (const OutputRow& row : OutputTable) {
    if (o.*row.flag) name = withExtension(sourceName, row.extension);
  }
  return name;
}

std::string symbolOutputName(const std::string& sourceName) { return withExtension(sourceName, ".sym"); }

int runSequence(Run& run) {
  RunOptions& o = run.options;
  resetRunState(run);

  if (!skipsSymbolFile(o)) {
    const int symbols = readSymbolFile(run);
    if (symbols == SYMBOL_FILE_READ_ERROR) return 1;
    // The reader has reported the error; the run goes on with what it read
    // and says at its end that it failed.
    if (symbols != 1) run.symbolFileFailed = true;
  }

  o.inputFormat = inputFormatOf(o.sourceName);
  if (o.splitCmt && o.inputFormat != INPUT_CMT) o.splitCmt = 0;

  o.outputName = outputNameFor(o, o.sourceName);
  run.filesRead.push_back({o.sourceName, "the input file"});
  // Source is assembled through a temporary file in the current directory,
  // which would overwrite a file of that name before the run ends.
  const bool needsTemporary = o.sourceMode != 0 && !isConversion(o);
  const FileRead* underTemporary = needsTemporary ? fileReadAt(SOURCE_TEMPORARY_NAME, run.filesRead) : nullptr;
  if (needsTemporary && o.sourceName == SOURCE_TEMPORARY_NAME) underTemporary = &run.filesRead.back();
  const FileRead* underOutput =
      o.outputName == o.sourceName ? &run.filesRead.back() : fileReadAt(o.outputName, run.filesRead);
  if (underOutput || underTemporary) {
    say(run, "Invalid Source File Name.\n");
    sayDetail(run, (underTemporary ? std::string(SOURCE_TEMPORARY_NAME) : o.outputName) + ": the output would be " +
                       (underTemporary ? underTemporary : underOutput)->role);
    return 1;
  }

  say(run, "Input : %s \n", o.sourceName.c_str());
  int error = 0;
  run.inputFile = openFileForReading(o.sourceName, error);
  if (!run.inputFile) {
    say(run, "Invalid File Name.\n");
    sayDetail(run, o.sourceName + ": " + readOpenFailureText(error));
    return 1;
  }

  int result;
  if (o.inputFormat == INPUT_CMT && o.splitCmt) {
    result = splitCmtImage(run);
    std::fclose(run.inputFile);
    run.inputFile = nullptr;
    say(run, "Done.\n");
    run.succeeded = result == 0;
    return 1;
  }
  result = LoaderTable[o.inputFormat](run);
  std::fclose(run.inputFile);
  run.inputFile = nullptr;
  if (result != 0) return result;

  MemoryImage& image = run.image;
  // Records of no bytes can span a range without loading any of it.
  if (image.length == 0 || image.blocks().empty()) {
    say(run, "File no data.\n");
    return 1;
  }
  // An execute address between loaded blocks is as much outside the image
  // as one beyond its ends.
  if (image.exec != 0 && !image.isLoaded(image.exec)) image.exec = 0;

  if (!isConversion(o)) return 0;

  if (!run.outputFile.open(o.outputName)) {
    say(run, "File Create Error.\n");
    sayFileDetail(run, o.outputName, run.outputFile.error());
    return 1;
  }
  for (const WriterRow& row : WriterTable) {
    if (!(o.*row.flag)) continue;
    result = row.write(run);
    break;
  }
  bool closed = run.outputFile.close();
  if (result == 0 && !closed) {
    say(run, "File Write Error.\n");
    sayFileDetail(run, o.outputName, run.outputFile.error());
    result = 1;
  }
  run.succeeded = result == 0;
  return 1;
}
