/*
 * Builds the command-line option table and the helpers its rows call to take the arguments that
 * follow an option. Each row's apply sets fields of RunOptions and moves `next` past what it
 * consumed. A helper that finds its argument missing or malformed writes RunOptions::refusal and
 * leaves `next` where it was. parseOperand reads one number below 10000H and serves every option
 * that takes an address or a count, and the table is a function-local static, built on first call
 * and returned by reference after that.
 */
#include "front/option_table.h"

#include <algorithm>
#include <optional>

#include "common/numbers.h"
#include "front/command_line.h"
#include "front/run_sequence.h"
#include "symbols/status.h"

namespace {
// /adr takes at most six numbers; a seventh stays for whatever follows on the command line.
constexpr std::size_t MAX_ADDRESSES = 6;
// One past the highest address of the 64 KB space, 10000H.
constexpr std::uint32_t VALUE_LIMIT = 0x10000;

// The address is optional: when the next argument is no number, it is left for the caller and the
// bitmap starts at 0, so "/bmp prog.bin" keeps prog.bin as the file.
void takeBmpAddress(RunOptions& o, const std::vector<std::string>& args, std::size_t& next) {
  o.outputFormat = OUTPUT_BMP;
  if (next >= args.size()) return;
  std::uint32_t value = 0;
  int status = 0;
  // The status is discarded here, since a failed parse just means no address was given.
  if (parseOperand(args[next], value, status)) {
    o.bmpAddress = value;
    ++next;
  } else {
    o.bmpAddress = 0;
  }
}

// Takes numbers until one fails to parse, the arguments run out or six are taken; for "/adr 1000
// 1200 prog.bin" it takes two and stops at prog.bin. Each text is kept as written beside its
// value.
void takeAddresses(RunOptions& o, const std::vector<std::string>& args, std::size_t& next) {
  std::uint32_t value = 0;
  int status = 0;
  while (next < args.size() && o.addresses.size() < MAX_ADDRESSES && parseOperand(args[next], value, status)) {
    o.addresses.push_back(value);
    o.addressTexts.push_back(args[next]);
    ++next;
  }
}

// The argument after a long option that names a file; the option is refused
// when there is none.
void takeFileName(std::string& name, const char* option, const std::vector<std::string>& args, std::size_t& next,
                  std::string& refusal) {
  // An empty argument is refused like a missing one, so --output "" names no file.
  if (next >= args.size() || args[next].empty()) {
    refusal = std::string(option) + ": a file name must follow";
    return;
  }
  // The name is consumed only on success.
  name = args[next++];
}

// The instruction budget after --emulate-budget: decimal digits, 1 up to
// the largest budget; the option is refused without one.
void takeBudget(RunOptions& o, const std::vector<std::string>& args, std::size_t& next) {
  // This is set before the number is checked, so a refused budget still leaves emulate on; the
  // refusal ends the run regardless.
  o.emulate = true;
  const std::string text = next < args.size() ? args[next] : "";
  std::uint64_t value = 0;
  // Thirteen digits hold 1000000000000, the largest budget, and no 13-digit number can overflow 64
  // bits, so value is exact when the range check reads it.
  bool digits = !text.empty() && text.size() <= 13;
  for (char c : text) {
    digits = digits && c >= '0' && c <= '9';
    // Once a non-digit is seen, digits stays false and value stops growing; "12a" is refused.
    if (digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (!digits || value == 0 || value > MAX_EMULATE_BUDGET) {
    o.refusal = "--emulate-budget: a number of instructions from 1 to 1000000000000 must follow";
    return;
  }
  o.emulateBudget = value;
  // The number is consumed only when accepted; on refusal `next` stays on it.
  ++next;
}

// The layers after --trace-layers: a comma-separated list of their names,
// the direct flow always among them, since every other layer builds on it.
struct LayerName {
  const char* name;
  std::uint8_t bit;  // 0 for the direct flow, which is always followed
};
// These are the names --trace-layers accepts; a name is matched whole, and a repeated one adds
// nothing.
constexpr LayerName LAYER_NAMES[] = {{"flow", 0}, {"idioms", LAYER_IDIOMS}, {"model", LAYER_MODEL}};

void takeLayers(RunOptions& o, const std::vector<std::string>& args, std::size_t& next) {
  // Marked as given even when the list is refused.
  o.layersChosen = true;
  const std::string text = next < args.size() ? args[next] : "";
  std::uint8_t layers = 0;
  bool flow = false;
  bool known = !text.empty();
  // The bound includes text.size(), so a trailing comma yields one more, empty, name, which is
  // unknown: "flow,model" splits into flow and model, but "flow," is refused.
  for (std::size_t from = 0; known && from <= text.size();) {
    // find returns npos when no comma remains; the min turns that into the end of the text.
    const std::size_t comma = std::min(text.find(',', from), text.size());
    const std::string name = text.substr(from, comma - from);
    known = false;
    for (const LayerName& layer : LAYER_NAMES) {
      if (name != layer.name) continue;
      known = true;
      // The direct flow has bit 0, so it cannot show in layers and is tracked on its own; "idioms"
      // alone is refused.
      flow = flow || layer.bit == 0;
      layers |= layer.bit;
    }
    from = comma + 1;
  }
  if (!known || !flow) {
    o.refusal = "--trace-layers: a comma-separated list of flow, idioms and model, flow among them, must follow";
    return;
  }
  // Only the bits beyond the direct flow are stored: "flow,model" gives LAYER_MODEL.
  o.traceLayers = layers;
  ++next;
}

// An end of the address range: the number after the option.
void takeRangeEnd(std::optional<std::uint32_t>& end, const char* option, const std::vector<std::string>& args,
                  std::size_t& next, std::string& refusal) {
  std::uint32_t value = 0;
  int status = 0;
  // This shares parseOperand with /adr, so 0x prefixes work and values from 10000H up are refused.
  if (next >= args.size() || !parseOperand(args[next], value, status)) {
    refusal = std::string(option) + ": an address must follow";
    return;
  }
  end = value;
  ++next;
}

// Runs at once beyond the cores of any machine this is for gain nothing;
// the table of temporary files holds what this many runs need.
constexpr std::uint32_t MAX_JOBS = 64;

using Args = const std::vector<std::string>&;
}  // namespace

bool parseOperand(const std::string& argument, std::uint32_t& value, int& status) {
  // Arguments are cut to 255 characters before parsing.
  std::string work = argument.substr(0, 255);
  // "0x1F" becomes "$01F": the prefix turns into the parser's $ form plus a leading zero, which
  // keeps both the length and the value.
  if (work.size() >= 2 && work[0] == '0' && (work[1] == 'x' || work[1] == 'X')) {
    work[0] = '$';
    work[1] = '0';
  }
  std::uint32_t parsed = 0;
  status = parseNumber(work, parsed);
  // On a failure `value` is left untouched and `status` says why.
  if (status != STATUS_OK) return false;
  // A quoted character can exceed the 64 KB space; no address can.
  if (parsed >= VALUE_LIMIT) {
    // For example, "0x10000" parses to 65536 and is refused here with this status.
    status = STATUS_OPERAND_RANGE_OVER;
    return false;
  }
  value = parsed;
  return true;
}

const std::vector<OptionRow>& optionTable() {
  // Rows are tried in this order; clearsFormats is true on the rows that choose an output format,
  // /mono and /bmp included.
  static const std::vector<OptionRow> table = {
      {"/cmt", "/CMT", "--cassette", "", "write a cassette image (.cmt)", true,
       [](RunOptions& o, Args, std::size_t&) { o.outputFormat = OUTPUT_CMT; }},
      {"/spl", "/SPL", "--split", "", "split a cassette image into one file per program", true,
       [](RunOptions& o, Args, std::size_t&) { o.outputFormat = OUTPUT_SPLIT_CMT; }},
      {"/hex", "/HEX", "--intel-hex", "", "write Intel HEX (.ihx)", true,
       [](RunOptions& o, Args, std::size_t&) { o.outputFormat = OUTPUT_INTEL_HEX; }},
      {"/pj", "/PJ", "--pj-hex", "", "write a PJ HEX dump (.hex)", true,
       [](RunOptions& o, Args, std::size_t&) { o.outputFormat = OUTPUT_PJ_HEX; }},
      {"/db", "/DB", "--db-source", "", "write DB-statement source (.lst, or .s with /nc or /ac)", true,
       [](RunOptions& o, Args, std::size_t&) { o.outputFormat = OUTPUT_DB; }},
      {"/bas", "/BAS", "--basic", "", "write BASIC DATA lines (.bas)", true,
       [](RunOptions& o, Args, std::size_t&) { o.outputFormat = OUTPUT_BASIC; }},
      {"/p", "/P", "--pbf", "", "write a PBF file (.pbf)", true, [](RunOptions& o, Args, std::size_t&) { o.outputFormat = OUTPUT_PBF; }},
      {"/b", "/B", "--binary", "", "write a raw binary file (.bin)", true,
       [](RunOptions& o, Args, std::size_t&) { o.outputFormat = OUTPUT_BIN; }},
      {"/mono", "/MONO", "--mono", "[ADDRESS]", "as /bmp, light pixels in the display colour", true,
       [](RunOptions& o, Args args, std::size_t& next) {
         // monoBmp is set first; takeBmpAddress then selects the BMP format, so /mono writes the
         // same .bmp output with the colour flag on.
         o.monoBmp = true;
         takeBmpAddress(o, args, next);
       }},
      {"/pb", "/PB", "--top-bit7", "", "bitmap input: the top pixel of a band is bit 7", false,
       [](RunOptions& o, Args, std::size_t&) { o.pixelOrder = 1; }},
      {"/p8", "/P8", "--four-pixel-columns", "", "bitmap input: two 4-pixel columns per byte", false,
       [](RunOptions& o, Args, std::size_t&) { o.pixelOrder = 2; }},
      {"/bmp", "/BMP", "--bitmap", "[ADDRESS]", "write a 192-pixel-wide display bitmap (.bmp) from ADDRESS", true,
       [](RunOptions& o, Args args, std::size_t& next) { takeBmpAddress(o, args, next); }},
      {"/adr", "/ADR", "--address", "LOAD [EXEC]", "load address and execute address", false, takeAddresses},
      {"/nc", "/NC", "--source", "", "write assembler source (.s) instead of a listing", false,
       [](RunOptions& o, Args, std::size_t&) { o.sourceMode = 1; }},
      {"/ac", "/AC", "--source-addresses", "", "assembler source with an address comment on every line (.s)", false,
       [](RunOptions& o, Args, std::size_t&) { o.sourceMode = 2; }},
      {"/s", "/S", "--leading-data", "", "bytes before the first code address are written as data", false,
       [](RunOptions& o, Args, std::size_t&) { o.leadingData = true; }},
      {"/d", "/D", "--overlap-data", "", "an instruction something jumps into is written as data", false,
       [](RunOptions& o, Args, std::size_t&) { o.overlapAsData = true; }},
      {"/ntab", "/NTAB", "--no-tabs", "", "blanks instead of tabs between the columns of a line", false,
       [](RunOptions& o, Args, std::size_t&) { o.useTabs = false; }},
      {"/c", "/C", "--comments", "", "a plain-language comment on every instruction", false,
       [](RunOptions& o, Args, std::size_t&) { o.comments = true; }},
      {"/img", "/IMG", "--images", "", "bit-pattern data areas become bitmap files", false,
       [](RunOptions& o, Args, std::size_t&) { o.extractImages = true; }},
      {"/t", "/T", "--trace", "", "follow the program: only reached instructions are code, the rest data", false,
       [](RunOptions& o, Args, std::size_t&) { o.traceFlow = true; }},
      {"/em", "/EM", "--emulate", "", "with /t: run the program on an emulated Z80 too; what it runs is code", false,
       [](RunOptions& o, Args, std::size_t&) { o.emulate = true; }},
      {"--emulate-budget", "--emulate-budget", "--emulate-budget", "N",
       "as /em, running at most N instructions in all (10000000)", false, takeBudget},
      {"--trace-layers", "--trace-layers", "--trace-layers", "LIST",
       "with /t: only these of flow,idioms,model (flow always; all by default)", false, takeLayers},
      {"/sym", "/SYM", "--write-symbols", "", "also write the labels and data areas as a symbol file (.sym)", false,
       [](RunOptions& o, Args, std::size_t&) { o.writeSymbols = true; }},
      {"/zasm", "/ZASM", "--z80asm", "", "source for Debian's z80asm (NAME: EQU, undocumented forms as DB)", false,
       [](RunOptions& o, Args, std::size_t&) { o.sourceSyntax = SYNTAX_Z80ASM; }},
      {"/sdas", "/SDAS", "--sdas", "", "source for sdcc's sdasz80 (.org, .db, #immediates, 0x numbers, d(IX))", false,
       [](RunOptions& o, Args, std::size_t&) { o.sourceSyntax = SYNTAX_SDAS; }},
      {"/sd", "/SD", "--signed-displacements", "", "index displacements as signed offsets: (IX-1) for the byte FFH", false,
       [](RunOptions& o, Args, std::size_t&) { o.signedDisplacements = true; }},
      {"/x", "/X", "--xref", "", "list who refers to each label (listing and source)", false,
       [](RunOptions& o, Args, std::size_t&) { o.listReferences = true; }},
      {"/html", "/HTML", "--html", "", "also write the listing as one browsable page (.html)", false,
       [](RunOptions& o, Args, std::size_t&) { o.writeHtml = true; }},
      {"--output", "-o", "--output", "FILE", "write the output to FILE (- for standard output) (also -o)", false,
       [](RunOptions& o, Args args, std::size_t& next) {
         // -o and --output share this row; "-" names the standard output.
         takeFileName(o.outputChoice, "--output", args, next, o.refusal);
       }},
      {"--symbols", "--symbols", "--symbols", "FILE", "read the symbol file FILE instead of symbol.h", false,
       [](RunOptions& o, Args args, std::size_t& next) {
         takeFileName(o.symbolFileChoice, "--symbols", args, next, o.refusal);
         // readSymbols is turned on even when the file name is refused.
         o.readSymbols = true;
       }},
      {"--no-symbols", "--no-symbols", "--no-symbols", "", "read no symbol file", false,
       [](RunOptions& o, Args, std::size_t&) {
         o.readSymbols = false;
         // Options apply in command-line order, so --no-symbols undoes an earlier --symbols, and a
         // later --symbols turns reading back on.
         o.symbolFileChoice.clear();
       }},
      {"--utf8", "--utf8", "--utf8", "", "listing characters as UTF-8 (katakana U+FF61-U+FF9F)", false,
       [](RunOptions& o, Args, std::size_t&) { o.listingCharacters = CHARACTERS_UTF8; }},
      {"--machine-bytes", "--machine-bytes", "--machine-bytes", "",
       "listing characters as the machine's bytes, also on standard output", false,
       [](RunOptions& o, Args, std::size_t&) { o.listingCharacters = CHARACTERS_MACHINE; }},
      {"--format", "--format", "--format", "NAME", "read FILE as NAME: bin txt ihx hex pbf bas cmt bmp", false,
       [](RunOptions& o, Args args, std::size_t& next) {
         // inputFormatNamed fills inputFormatChoice; formatChosen is set, overriding the
         // extension, only when a name was accepted.
         if (next >= args.size() || !inputFormatNamed(args[next], o.inputFormatChoice)) {
           o.refusal = "--format: bin, txt, ihx, hex, dmp, pbf, bas, cmt or bmp must follow";
           return;
         }
         o.formatChosen = true;
         ++next;
       }},
      {"--input-name", "--input-name", "--input-name", "NAME",
       "with - as FILE: the name the input goes by (and its format by extension)", false,
       [](RunOptions& o, Args args, std::size_t& next) {
         takeFileName(o.inputNameChoice, "--input-name", args, next, o.refusal);
       }},
      {"--from", "--from", "--from", "ADDRESS", "list or write source only from ADDRESS on", false,
       [](RunOptions& o, Args args, std::size_t& next) { takeRangeEnd(o.rangeFrom, "--from", args, next, o.refusal); }},
      {"--to", "--to", "--to", "ADDRESS", "list or write source only up to ADDRESS (included)", false,
       [](RunOptions& o, Args args, std::size_t& next) { takeRangeEnd(o.rangeTo, "--to", args, next, o.refusal); }},
      {"--jobs", "-j", "--jobs", "N", "with several FILEs, run N of them at once (also -j)", false,
       [](RunOptions& o, Args args, std::size_t& next) {
         std::uint32_t jobs = 0;
         int status = 0;
         // The count goes through parseOperand, so "0x10" gives 16; 0 and anything above 64 are
         // refused.
         if (next >= args.size() || !parseOperand(args[next], jobs, status) || jobs < 1 || jobs > MAX_JOBS) {
           o.refusal = "--jobs: a number from 1 to " + std::to_string(MAX_JOBS) + " must follow";
           return;
         }
         o.jobs = jobs;
         ++next;
       }},
  };
  return table;
}
