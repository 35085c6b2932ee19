/*
 * Keeps one table tying each output format to the options that choose it, whether it reads the
 * symbol file, its extension, its medium and its writer. It also proves at compile time that no
 * format is missing or doubled. The lookups scan this table, and each writer hands run.image and
 * run.outputFile to the image or listing writer for its format.
 */
#include "front/output_formats.h"

#include <iterator>

#include "front/run.h"
#include "front/run_sequence.h"
#include "image/basic_data.h"
#include "image/bitmap.h"
#include "image/cassette.h"
#include "image/intel_hex.h"
#include "image/pbf.h"
#include "image/pj_hex.h"
#include "image/raw.h"
#include "listing/data_output.h"

namespace {
using enum OutputMedium;

// Rows follow the usage text's order, not the enum's; the disassembly row comes first and is the
// one outputFormatRow falls back to.
constexpr OutputFormatRow OUTPUT_FORMATS[] = {
    {OUTPUT_DISASSEMBLY, {}, true, ".lst", TEXT, nullptr},
    {OUTPUT_BIN, {"/b"}, false, ".bin", BYTES,
     [](Run& run) { return writeBinary(run.image, run.outputFile, run.console); }},
    {OUTPUT_INTEL_HEX, {"/hex"}, false, ".ihx", TEXT,
     [](Run& run) { return writeIntelHex(run.image, run.outputFile, run.console); }},
    {OUTPUT_PJ_HEX, {"/pj"}, false, ".hex", TEXT,
     [](Run& run) { return writePjHex(run.image, run.outputFile, run.console); }},
    {OUTPUT_PBF, {"/p"}, false, ".pbf", TEXT,
     [](Run& run) {
       // The header names the program after its file; the standard output has no name of its own.
       const std::string named = writesToStandardOutput(run) ? outputNameFor(OUTPUT_PBF, 0, run.options.sourceName)
                                                             : run.outputName;
       return writePbf(run.image, run.outputFile, run.console, named);
     }},
    {OUTPUT_BASIC, {"/bas"}, false, ".bas", TEXT,
     [](Run& run) { return writeBasicData(run.image, run.outputFile, run.console); }},
    {OUTPUT_CMT, {"/cmt"}, true, ".cmt", BYTES,
     [](Run& run) { return writeCmt(run.image, run.outputFile, run.console); }},
    {OUTPUT_SPLIT_CMT, {"/spl"}, true, "", SEVERAL_FILES, nullptr},
    {OUTPUT_DB, {"/db"}, false, ".lst", TEXT,
     [](Run& run) { return writeDbFormat(finalPassInputOf(run), run.outputFile, textLayoutOf(run)); }},
    {OUTPUT_BMP, {"/bmp", "/mono"}, false, ".bmp", BYTES,
     [](Run& run) {
       return writeBmp(run.image, run.outputFile, run.console, run.options.bmpAddress, run.options.monoBmp);
     }},
};

// Counts the rows of every format value below OUTPUT_FORMAT_COUNT, so a second OUTPUT_BMP row
// gives 2 and fails the build. The final size check then also rules out a row whose format lies
// beyond the count.
constexpr bool oneRowPerFormat() {
  for (std::uint32_t format = 0; format < OUTPUT_FORMAT_COUNT; ++format) {
    std::size_t rows = 0;
    for (const OutputFormatRow& row : OUTPUT_FORMATS) rows += row.format == format ? 1 : 0;
    if (rows != 1) return false;
  }
  return std::size(OUTPUT_FORMATS) == OUTPUT_FORMAT_COUNT;
}
static_assert(oneRowPerFormat(), "one row per format");
}  // namespace

std::span<const OutputFormatRow> outputFormatTable() { return OUTPUT_FORMATS; }

const OutputFormatRow& outputFormatRow(OutputFormat format) {
  for (const OutputFormatRow& row : OUTPUT_FORMATS) {
    if (row.format == format) return row;
  }
  return OUTPUT_FORMATS[0];  // not reached: every format has its row
}
