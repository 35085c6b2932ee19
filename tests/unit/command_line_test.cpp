/*
 * Tests parseArguments on argument vectors, along with the run_sequence helpers that choose an
 * input format by extension, name the output and copy in upper case. The parse helper points the
 * Run's console at a string stream and returns the acceptance together with the console text. Each
 * refusal can therefore be compared as an exact message. Several tests reuse one Run across
 * parses. The expectations, such as an /adr list shrinking from three entries to none, show that
 * each parse starts from fresh options.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "front/run.h"
#include "front/command_line.h"
#include "front/output_formats.h"
#include "front/run_sequence.h"

namespace {
// The console text is kept so that refusals and notes can be compared word for word.
struct Parsed {
  bool accepted;
  std::string console;
};

Parsed parse(Run& run, const std::vector<std::string>& args) {
  std::ostringstream console;
  // The console is redirected before parsing, and its text is read before the local stream goes
  // away.
  run.console = Console(console);
  bool accepted = parseArguments(run, args);
  return {accepted, console.str()};
}

// Options are taken in order, so the later of two format options decides.
TEST(CommandLine, LastOutputFormatWins) {
  ::Run run;
  ASSERT_TRUE(parse(run, {"a.bin", "/b", "/hex"}).accepted);
  EXPECT_EQ(run.options.outputFormat, OUTPUT_INTEL_HEX);
  ASSERT_TRUE(parse(run, {"a.bin", "/hex", "/b"}).accepted);
  EXPECT_EQ(run.options.outputFormat, OUTPUT_BIN);
}

// The options a format row names (which the usage text prints) are the ones
// that choose it, in both spellings, after any other format.
TEST(CommandLine, EveryFormatRowsOptionChoosesItsFormat) {
  // Every non-null option of every format row is tried as written and in upper case. /b and /db
  // come first, so the row's option must override an earlier format.
  for (const OutputFormatRow& row : outputFormatTable()) {
    for (const char* option : row.options) {
      if (option == nullptr) continue;
      std::string upper = option;
      // The cast to unsigned char keeps toupper defined for bytes above 7FH.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (const std::string& spelling : {std::string(option), upper}) {
        ::Run run;
        ASSERT_TRUE(parse(run, {"a.bin", "/b", "/db", spelling}).accepted) << spelling;
        EXPECT_EQ(run.options.outputFormat, row.format) << spelling;
      }
    }
  }
  ::Run run;
  // /c alone leaves the disassembly format, and its row names no option of its own.
  ASSERT_TRUE(parse(run, {"a.bin", "/c"}).accepted);
  EXPECT_EQ(run.options.outputFormat, OUTPUT_DISASSEMBLY);
  EXPECT_EQ(outputFormatRow(OUTPUT_DISASSEMBLY).options[0], nullptr);
}

// /mono chooses the BMP format and sets monoBmp. A later /bmp chooses BMP again and clears it, so
// the two orders differ.
TEST(CommandLine, MonoAndBmpOrder) {
  ::Run run;
  ASSERT_TRUE(parse(run, {"a.bin", "/mono", "/bmp"}).accepted);
  EXPECT_EQ(run.options.outputFormat, OUTPUT_BMP);
  EXPECT_FALSE(run.options.monoBmp);
  ASSERT_TRUE(parse(run, {"a.bin", "/BMP", "/MONO"}).accepted);
  EXPECT_EQ(run.options.outputFormat, OUTPUT_BMP);
  EXPECT_TRUE(run.options.monoBmp);
}

// An address right after /bmp becomes bmpAddress. Another option there leaves 0 and is handled
// itself, as /c setting comments shows. A second bare /bmp keeps 7000H.
TEST(CommandLine, BmpAddressOperand) {
  ::Run run;
  ASSERT_TRUE(parse(run, {"a.bin", "/bmp", "7000H"}).accepted);
  EXPECT_EQ(run.options.bmpAddress, 0x7000u);
  ASSERT_TRUE(parse(run, {"a.bin", "/bmp", "/c"}).accepted);
  EXPECT_EQ(run.options.bmpAddress, 0u);
  EXPECT_TRUE(run.options.comments);
  ASSERT_TRUE(parse(run, {"a.bin", "/bmp", "7000H", "/bmp"}).accepted);
  EXPECT_EQ(run.options.bmpAddress, 0x7000u);
  // A quoted character past the 64 KB space is no address, so it is judged as an option.
  Parsed high = parse(run, {"a.bin", "/bmp", "\"\xC1\""});
  EXPECT_FALSE(high.accepted);
  EXPECT_EQ(high.console, "Invalid Parameters.\n  \"\xC1\": more than 65535\n");
}

// /adr collects numbers until the next option. 0X100 and 256 both give 256, and /s after the list
// is still read as an option. A repeated /ADR appends, and a bare /adr gives an empty list. 65536
// is refused because an address tops out at 65535.
TEST(CommandLine, AddressList) {
  ::Run run;
  ASSERT_TRUE(parse(run, {"a.bin", "/adr", "0X100", "256", "/s"}).accepted);
  ASSERT_EQ(run.options.addresses.size(), 2u);
  EXPECT_EQ(run.options.addresses[0], 0x100u);
  EXPECT_EQ(run.options.addresses[1], 256u);
  EXPECT_TRUE(run.options.leadingData);
  ASSERT_TRUE(parse(run, {"a.bin", "/adr", "1", "/c", "/ADR", "2", "3"}).accepted);
  EXPECT_EQ(run.options.addresses.size(), 3u);
  EXPECT_EQ(run.options.addresses[2], 3u);
  ASSERT_TRUE(parse(run, {"a.bin", "/adr"}).accepted);
  EXPECT_EQ(run.options.addresses.size(), 0u);
  Parsed over = parse(run, {"a.bin", "/adr", "65536"});
  EXPECT_FALSE(over.accepted);
  EXPECT_EQ(over.console, "Invalid Parameters.\n  65536: more than 65535\n");
}

// Defaults checked here include tabs on. /nc and /AC set sourceMode to 1 and 2, and /pb and /P8
// set pixelOrder to 1 and 2.
TEST(CommandLine, FlagsAndDefaults) {
  ::Run run;
  // A file whose name reads like an option follows --.
  ASSERT_TRUE(parse(run, {"--", "/name"}).accepted);
  EXPECT_EQ(run.options.sourceName, "/name");
  EXPECT_TRUE(run.options.useTabs);
  ASSERT_TRUE(parse(run, {"a", "/nc", "/b", "/ntab", "/d", "/img", "/pb"}).accepted);
  EXPECT_EQ(run.options.sourceMode, 1u);
  EXPECT_EQ(run.options.outputFormat, OUTPUT_BIN);
  EXPECT_FALSE(run.options.useTabs);
  EXPECT_TRUE(run.options.overlapAsData);
  EXPECT_TRUE(run.options.extractImages);
  EXPECT_EQ(run.options.pixelOrder, 1u);
  ASSERT_TRUE(parse(run, {"a", "/AC", "/P8", "/S", "/C"}).accepted);
  EXPECT_EQ(run.options.sourceMode, 2u);
  EXPECT_EQ(run.options.pixelOrder, 2u);
  // /S and /C must not turn on tracing, symbols or references.
  EXPECT_FALSE(run.options.traceFlow);
  EXPECT_FALSE(run.options.writeSymbols);
  EXPECT_FALSE(run.options.listReferences);
}

// /x sets listReferences without disturbing the sourceMode that /nc set.
TEST(CommandLine, CrossReferenceOption) {
  for (const char* spelling : {"/x", "/X"}) {
    ::Run run;
    ASSERT_TRUE(parse(run, {"a", "/nc", spelling}).accepted) << spelling;
    EXPECT_TRUE(run.options.listReferences) << spelling;
    EXPECT_EQ(run.options.sourceMode, 1u) << spelling;
  }
}

TEST(CommandLine, TraceAndSymbolOptions) {
  const struct {
    std::vector<std::string> args;
    bool trace;
    bool symbols;
  } cases[] = {
      {{"a", "/t"}, true, false},
      {{"a", "/T", "/nc"}, true, false},
      {{"a", "/sym"}, false, true},
      {{"a", "/SYM", "/t", "/s"}, true, true},
  };
  for (const auto& c : cases) {
    ::Run run;
    ASSERT_TRUE(parse(run, c.args).accepted) << c.args[1];
    EXPECT_EQ(run.options.traceFlow, c.trace) << c.args[1];
    EXPECT_EQ(run.options.writeSymbols, c.symbols) << c.args[1];
  }
  const struct {
    const char* arg;
    const char* console;
  } refused[] = {
      {"/Sym", "Invalid Parameters.\n  /Sym: options are all lower or all upper case; did you mean /sym (--write-symbols)?\n"},
      {"/sYM", "Invalid Parameters.\n  /sYM: options are all lower or all upper case; did you mean /sym (--write-symbols)?\n"},
      {"/ts", "Invalid Parameters.\n  /ts: no such option (torvdis --help lists them); did you mean /s (--leading-data)?\n"},
  };
  ::Run run;
  // Mixed-case spellings are refused with the matching option offered. /ts is not split into /t
  // and /s; it is refused as unknown, with the nearest option suggested.
  for (const auto& r : refused) {
    const Parsed parsed = parse(run, {"a", r.arg});
    EXPECT_FALSE(parsed.accepted) << r.arg;
    EXPECT_EQ(parsed.console, r.console) << r.arg;
  }
}

// The shell's limit is the only one.
TEST(CommandLine, ArgumentCount) {
  ::Run run;
  // 1000 alternating /c and /ntab are accepted, and the last of each still takes effect.
  std::vector<std::string> many{"a"};
  for (int i = 0; i < 1000; ++i) many.push_back(i % 2 == 0 ? "/c" : "/ntab");
  const Parsed parsed = parse(run, many);
  EXPECT_TRUE(parsed.accepted) << parsed.console;
  EXPECT_TRUE(run.options.comments);
  EXPECT_FALSE(run.options.useTabs);
  // With no arguments at all there is no source name, and the message says so.
  EXPECT_EQ(parse(run, {}).console, "Invalid Source File Name.\n");
}

// The word after -o or --output is taken verbatim, even /c. A later --no-symbols or --symbols
// overrides an earlier one, and readSymbols follows the last.
TEST(CommandLine, OutputAndSymbolFileChoices) {
  const struct {
    std::vector<std::string> args;
    const char* output;
    const char* symbols;
    bool readSymbols;
  } cases[] = {
      {{"a.bin", "-o", "b.lst"}, "b.lst", "", true},
      {{"a.bin", "--output", "-", "/c"}, "-", "", true},
      {{"a.bin", "--symbols", "my.h"}, "", "my.h", true},
      {{"a.bin", "--symbols", "my.h", "--no-symbols"}, "", "", false},
      {{"a.bin", "--no-symbols", "--symbols", "my.h"}, "", "my.h", true},
      // The word after the option is the name, whatever it looks like.
      {{"a.bin", "-o", "/c"}, "/c", "", true},
  };
  for (const auto& c : cases) {
    ::Run run;
    const Parsed parsed = parse(run, c.args);
    EXPECT_TRUE(parsed.accepted) << parsed.console;
    EXPECT_EQ(run.options.outputChoice, c.output);
    EXPECT_EQ(run.options.symbolFileChoice, c.symbols);
    EXPECT_EQ(run.options.readSymbols, c.readSymbols);
  }
  // Standard output, written as -, is refused when the format writes bytes or several files. An
  // empty name counts as a missing one.
  const struct {
    std::vector<std::string> args;
    const char* console;
  } refused[] = {
      {{"a.bin", "--output"}, "Invalid Parameters.\n  --output: a file name must follow\n"},
      {{"a.bin", "--symbols", ""}, "Invalid Parameters.\n  --symbols: a file name must follow\n"},
      {{"a.bin", "-o", "-", "/b"}, "Invalid Parameters.\n  --output -: standard output takes text only; /b writes bytes\n"},
      {{"a.bin", "/spl", "-o", "-"},
       "Invalid Parameters.\n  --output -: standard output takes text only; /spl writes several files\n"},
      {{"a.bin", "--OUTPUT", "x"},
       "Invalid Parameters.\n  --OUTPUT: options are all lower or all upper case; did you mean --output?\n"},
  };
  for (const auto& r : refused) {
    ::Run run;
    const Parsed parsed = parse(run, r.args);
    EXPECT_FALSE(parsed.accepted) << r.args[1];
    EXPECT_EQ(parsed.console, r.console) << r.args[1];
  }
}

// The decimal note is advice only, since every case is accepted. 7000 gives 1B58H, 0100 gives
// 0064H, 9999 gives 270FH, and the zero-padded 1234 gives 04D2H. 40960, 0009, 999 and $7000 give
// no note.
TEST(CommandLine, DecimalAddressNote) {
  const struct {
    std::vector<std::string> args;
    const char* console;
  } cases[] = {
      {{"a.bin", "/adr", "7000", "7000H"}, "  7000 is decimal (1B58H); write 7000H for hexadecimal\n"},
      {{"a.bin", "/adr", "40960"}, ""},  // 40960H is no address: meant as decimal
      {{"a.bin", "/adr", "0100"}, "  0100 is decimal (0064H); write 0100H for hexadecimal\n"},
      {{"a.bin", "/adr", "9999"}, "  9999 is decimal (270FH); write 9999H for hexadecimal\n"},
      {{"a.bin", "/adr", "0009", "999", "$7000"}, ""},
      {{"a.bin", "/adr", "00000000000000000000000000001234"},
       "  00000000000000000000000000001234 is decimal (04D2H); write 00000000000000000000000000001234H for "
       "hexadecimal\n"},
  };
  for (const auto& c : cases) {
    ::Run run;
    const Parsed parsed = parse(run, c.args);
    EXPECT_TRUE(parsed.accepted) << c.args[2];
    EXPECT_EQ(parsed.console, c.console) << c.args[2];
  }
}

// Extensions match case-insensitively and only in the last path component. A bare ".txt", a
// trailing dot or no extension means binary input.
TEST(RunSequence, InputFormatByExtension) {
  const struct {
    const char* name;
    InputFormat format;
  } cases[] = {
      {"a.txt", INPUT_HEX_TEXT}, {"a.TxT", INPUT_HEX_TEXT}, {"a.hex", INPUT_PJ_HEX}, {"a.DMP", INPUT_PJ_HEX},
      {"a.ihx", INPUT_INTEL_HEX}, {"a.pbf", INPUT_PBF},     {"a.Bas", INPUT_BASIC},  {"a.bmp", INPUT_BMP},
      {"a.cmt", INPUT_CMT},       {"a.xyz", INPUT_BIN},     {"a.", INPUT_BIN},       {"PROG", INPUT_BIN},
      {"dir.txt/prog", INPUT_BIN}, {"dir.cmt/prog.ihx", INPUT_INTEL_HEX}, {".txt", INPUT_BIN},
  };
  for (const auto& c : cases) EXPECT_EQ(inputFormatOf(c.name), c.format) << c.name;
}

// The output keeps the input's directory and stem and swaps only the last extension. /nc gives .s,
// and a name starting with a dot keeps it whole. Under /b the upper-case PROG.BIN becomes
// PROG.bin, and /spl gives the bare stem.
TEST(RunSequence, OutputNames) {
  const struct {
    std::vector<std::string> args;
    const char* output;
  } cases[] = {
      {{"prog.bin"}, "prog.lst"},
      {{"PROG"}, "PROG.lst"},
      // Only the file name has an extension; the output stays beside the input.
      {{"dir.old/prog"}, "dir.old/prog.lst"},
      {{"dir.old/prog.bin"}, "dir.old/prog.lst"},
      {{"./prog"}, "./prog.lst"},
      {{"../prog"}, "../prog.lst"},
      {{"../prog.bin", "/nc"}, "../prog.s"},
      {{".profile"}, ".profile.lst"},
      {{"dir/..prog"}, "dir/..prog.lst"},
      {{"prog."}, "prog.lst"},
      {{"a.b.bin"}, "a.b.lst"},
      {{"prog.bin", "/db"}, "prog.lst"},
      {{"prog.bin", "/db", "/nc"}, "prog.s"},
      {{"prog.bin", "/nc", "/b"}, "prog.s"},
      {{"PROG.BIN", "/b"}, "PROG.bin"},
      {{"tape.cmt", "/spl"}, "tape"},
      {{"a.bin", "/cmt"}, "a.cmt"},
      {{"a.bin", "/mono"}, "a.bmp"},
      {{"a.bin", "/p"}, "a.pbf"},
      {{"a.bin", "/bas"}, "a.bas"},
      {{"a.bin", "/pj"}, "a.hex"},
      {{"a.bin", "/hex"}, "a.ihx"},
  };
  for (const auto& c : cases) {
    ::Run run;
    std::ostringstream console;
    run.console = Console(console);
    ASSERT_TRUE(parseArguments(run, c.args));
    EXPECT_EQ(outputNameFor(run.options.outputFormat, run.options.sourceMode, run.options.sourceName), c.output) << c.args[0];
  }
}

// copyUpper replaces the old contents and returns the count copied. Only letters change, so "{"
// and "." stay as they are.
TEST(RunSequence, CopyUpper) {
  std::string out = "old";
  EXPECT_EQ(copyUpper(out, "ab.Cz{"), 6u);
  EXPECT_EQ(out, "AB.CZ{");
  EXPECT_EQ(copyUpper(out, ""), 0u);
  EXPECT_EQ(out, "");
}
}  // namespace

namespace {
// GNU order: FILEs among the options, "--" ending them, values attached.
TEST(CommandLine, GnuOrderAndValues) {
  // FILEs may stand anywhere among the options. Values attach as --name=value or -ovalue, or
  // follow as the next word, and the last --jobs wins. After -- every word is a FILE, even "--"
  // itself.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> files;
    const char* output;
    std::uint32_t jobs;
  } cases[] = {
      {{"/t", "a.bin", "/c"}, {"a.bin"}, "", 1},
      {{"--output=x.lst", "a.bin"}, {"a.bin"}, "x.lst", 1},
      {{"-ox.lst", "a.bin"}, {"a.bin"}, "x.lst", 1},
      {{"a.bin", "b.bin", "-j", "3"}, {"a.bin", "b.bin"}, "", 3},
      {{"-j2", "a.bin", "--jobs=4", "b"}, {"a.bin", "b"}, "", 4},
      {{"--", "/t", "-o", "--"}, {"/t", "-o", "--"}, "", 1},
      {{"/home/me/p.bin", "/p.bin", "-"}, {"/home/me/p.bin", "/p.bin", "-"}, "", 1},
  };
  for (const auto& c : cases) {
    ::Run run;
    const Parsed parsed = parse(run, c.args);
    // A case whose last FILE is - among others is expected to be refused rather than read.
    if (c.files.size() > 1 && c.files.back() == "-") {
      // The standard input only as the sole FILE.
      EXPECT_FALSE(parsed.accepted);
      EXPECT_EQ(parsed.console, "Invalid Parameters.\n  -: the standard input only as the sole FILE\n");
      continue;
    }
    ASSERT_TRUE(parsed.accepted) << c.args[0] << ": " << parsed.console;
    EXPECT_EQ(run.options.inputNames, c.files) << c.args[0];
    EXPECT_EQ(run.options.sourceName, c.files[0]) << c.args[0];
    EXPECT_EQ(run.options.outputChoice, c.output) << c.args[0];
    EXPECT_EQ(run.options.jobs, c.jobs) << c.args[0];
  }
}

TEST(CommandLine, LongNamesAndTheirBeginnings) {
  ::Run run;
  // --xr, --sym and --address are accepted as beginnings of longer names, and --address takes a
  // comma-separated list.
  ASSERT_TRUE(parse(run, {"a.bin", "--trace", "--xr", "--sym=my.h", "--address=7000H,7001H", "--source"}).accepted);
  EXPECT_TRUE(run.options.traceFlow);
  EXPECT_TRUE(run.options.listReferences);
  EXPECT_EQ(run.options.symbolFileChoice, "my.h");
  EXPECT_EQ(run.options.addresses, (std::vector<std::uint32_t>{0x7000, 0x7001}));
  // An exact name wins over the longer names it begins.
  EXPECT_EQ(run.options.sourceMode, 1u);
  ASSERT_TRUE(parse(run, {"a.bin", "--bitmap=7000H"}).accepted);
  EXPECT_EQ(run.options.bmpAddress, 0x7000u);
  ASSERT_TRUE(parse(run, {"a.bin", "--format", "IHX", "--from=100H", "--to", "200H"}).accepted);
  EXPECT_EQ(run.options.inputFormatChoice, INPUT_INTEL_HEX);
  EXPECT_EQ(run.options.rangeFrom, 0x100u);
  EXPECT_EQ(run.options.rangeTo, 0x200u);
  // Each refusal is compared after the shared "Invalid Parameters." line. An ambiguous beginning
  // such as --s lists every name it could begin.
  const struct {
    std::vector<std::string> args;
    const char* detail;
  } refused[] = {
      {{"a.bin", "--s"}, "--s: could be --split --source --source-addresses --sdas --signed-displacements --symbols"},
      {{"a.bin", "--format", "exe"}, "--format: bin, txt, ihx, hex, dmp, pbf, bas, cmt or bmp must follow"},
      {{"a.bin", "--jobs", "0"}, "--jobs: a number from 1 to 64 must follow"},
      {{"a.bin", "--from"}, "--from: an address must follow"},
      {{"a.bin", "--from", "2", "--to", "1"}, "--from 0002H --to 0001H: the range ends before it starts"},
      {{"a.bin", "--to", "1", "/hex"}, "--from/--to: only for a listing or a source, not for /hex"},
      {{"a.bin", "b.bin", "-o", "-"}, "--output -: with several FILEs, --output names a directory"},
      {{"a.bin", "--input-name", "x.ihx"}, "--input-name x.ihx: only with - (the standard input) as FILE"},
      {{"-", "/b"}, "-: /b of the standard input needs --output FILE"},
      {{"-", "/sym"}, "-: /sym of the standard input needs --output FILE or --input-name NAME to be named after"},
  };
  for (const auto& r : refused) {
    ::Run other;
    const Parsed parsed = parse(other, r.args);
    EXPECT_FALSE(parsed.accepted) << r.detail;
    EXPECT_EQ(parsed.console, std::string("Invalid Parameters.\n  ") + r.detail + "\n");
  }
}

// On standard output a listing is UTF-8 unless the machine's bytes are asked for.
TEST(CommandLine, ListingCharactersFollowWhereTheListingGoes) {
  // Writing to a file gives the machine's bytes unless --utf8 is set. -o - turns UTF-8 on unless
  // --machine-bytes is given, and --utf8 wins over --machine-bytes whatever the order. Reading -
  // with --format bin also gives UTF-8.
  const struct {
    std::vector<std::string> args;
    bool utf8;
  } cases[] = {
      {{"a.bin"}, false},
      {{"a.bin", "--utf8"}, true},
      {{"a.bin", "-o", "-"}, true},
      {{"a.bin", "-o", "-", "--machine-bytes"}, false},
      {{"a.bin", "--machine-bytes", "--utf8"}, true},
      {{"-", "--format", "bin"}, true},
  };
  for (const auto& c : cases) {
    ::Run run;
    ASSERT_TRUE(parse(run, c.args).accepted);
    EXPECT_EQ(run.options.utf8Listing, c.utf8) << c.args.back();
  }
}
}  // namespace
