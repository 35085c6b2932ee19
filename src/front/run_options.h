#pragma once
// The options of one run as the command line set them; read-only once the
// command line has been parsed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "listing/source_syntax.h"
#include "trace/flow_trace.h"

enum InputFormat : std::uint32_t {
  INPUT_PBF = 0,
  INPUT_BASIC = 1,
  INPUT_PJ_HEX = 2,
  INPUT_BIN = 3,
  INPUT_HEX_TEXT = 4,
  INPUT_BMP = 5,
  INPUT_CMT = 6,
  INPUT_INTEL_HEX = 7,
  INPUT_FORMAT_COUNT,
};

// What the output is: the disassembly (listing, or source with /nc or /ac)
// or one of the conversions. The usage text names the conversions that skip
// the symbol file in the enum's order, and everything else about the formats
// in the order of the output-format table.
enum OutputFormat : std::uint32_t {
  OUTPUT_DISASSEMBLY = 0,
  OUTPUT_BIN = 1,
  OUTPUT_BMP = 2,
  OUTPUT_DB = 3,
  OUTPUT_PBF = 4,
  OUTPUT_BASIC = 5,
  OUTPUT_PJ_HEX = 6,
  OUTPUT_INTEL_HEX = 7,
  OUTPUT_CMT = 8,
  OUTPUT_SPLIT_CMT = 9,
  OUTPUT_FORMAT_COUNT,
};

// What the listing's character column is written in.
enum ListingCharacters : std::uint8_t {
  CHARACTERS_DEFAULT,  // UTF-8 on standard output, the machine's bytes in a file
  CHARACTERS_UTF8,     // --utf8
  CHARACTERS_MACHINE,  // --machine-bytes
};

// The input name that stands for the standard input.
inline constexpr const char* STANDARD_INPUT_NAME = "-";

// The output name that stands for the standard output.
inline constexpr const char* STANDARD_OUTPUT_NAME = "-";

// Instructions the emulated run may take over all its runs.
inline constexpr std::uint64_t DEFAULT_EMULATE_BUDGET = 10'000'000;
inline constexpr std::uint64_t MAX_EMULATE_BUDGET = 1'000'000'000'000;

struct RunOptions {
  std::string sourceName;
  std::vector<std::uint32_t> addresses;  // up to 6; [0] load, [1] execute
  std::vector<std::string> addressTexts;  // the /adr numbers as written
  OutputFormat outputFormat = OUTPUT_DISASSEMBLY;
  bool monoBmp = false;          // /mono: the bitmap in the display's colour
  std::uint32_t bmpAddress = 0;  // where the bitmap of /bmp and /mono starts
  std::uint32_t pixelOrder = 0;  // 1 /pb, 2 /p8
  std::uint32_t sourceMode = 0;  // 0 listing, 1 /nc, 2 /ac
  bool leadingData = false;
  bool overlapAsData = false;
  bool useTabs = true;
  bool comments = false;
  bool extractImages = false;
  bool traceFlow = false;     // /t: follow the program to tell code from data
  bool emulate = false;       // /em, --emulate: run the program on an emulated Z80 too (with /t)
  std::uint64_t emulateBudget = DEFAULT_EMULATE_BUDGET;  // --emulate-budget: instructions over all runs
  bool layersChosen = false;                      // --trace-layers given (it needs /t)
  std::uint8_t traceLayers = ALL_TRACE_LAYERS;  // --trace-layers: TraceLayer bits beyond the direct flow
  bool writeSymbols = false;  // /sym: write what the run knows as a symbol file
  SourceSyntax sourceSyntax = SYNTAX_PASMO;  // /zasm, /sdas
  bool signedDisplacements = false;  // /sd: index displacements as signed offsets, (IX-1)
  bool listReferences = false;  // /x: who refers to each label, under its line and in the map list
  bool writeHtml = false;       // /html: the listing also as a page NAME.html
  // -o/--output: the output's name instead of the derived one; "-" is the
  // standard output (text outputs only; the console then goes to standard error).
  std::string outputChoice;
  // --symbols: the symbol file instead of "symbol.h" (which then must exist);
  // --no-symbols clears readSymbols.
  std::string symbolFileChoice;
  bool readSymbols = true;
  // --utf8: the listing's character column and text areas in UTF-8 rather
  // than the machine's single bytes (source keeps its bytes). Resolved from
  // listingCharacters once the command line is read: a listing on standard
  // output is UTF-8 unless --machine-bytes asks for the bytes.
  bool utf8Listing = false;
  ListingCharacters listingCharacters = CHARACTERS_DEFAULT;
  // --format: the input format instead of the one FILE's extension names.
  bool formatChosen = false;
  InputFormat inputFormatChoice = INPUT_BIN;
  // --from, --to: the part of the image the listing or the source shows;
  // the analysis still covers the whole image.
  std::optional<std::uint32_t> rangeFrom;
  std::optional<std::uint32_t> rangeTo;
  // Every FILE of the command line, in its order; sourceName is the one of
  // this run. -j: how many of them run at once.
  std::vector<std::string> inputNames;
  // "-" as FILE: the input is the standard input, and sourceName the name of
  // --input-name, else "-".
  bool fromStandardInput = false;
  std::string inputNameChoice;
  std::uint32_t jobs = 1;
  // --output naming a directory: each output goes there under the name it
  // would get beside its input.
  std::string outputDirectory;
  // Set by an option that could not take what it needs; the command line
  // refuses the run with it as the detail line.
  std::string refusal;

  std::uint32_t address(std::size_t i) const { return i < addresses.size() ? addresses[i] : 0; }
  void clearOutputFormats();
};
