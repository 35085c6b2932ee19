#pragma once
// The frame the program puts around every disassembly: the console of the
// passes, the listing's header, closing lines, map list and address
// summary, and the source file's header. A case spells out only its body.
#include <cstdint>
#include <string>
#include <vector>

// What a run says besides the frame of its passes, each in its place.
struct ConsoleLines {
  std::string beforeInput;      // "Read Symbol file.\n", notes on the options
  std::string afterInput;       // what loading and tracing report ("TRACE: ...")
  std::string beforeFinalPass;  // what the analysis passes report
  std::string afterFinalPass;   // "Symbol File Created.\n"
  bool outputFailed = false;    // a bitmap file failed: the run ends without "DISASSEMBLY COMPLETE\n"
};

// The console of a disassembly of the input in so many passes, the last of
// them the one that writes: BANNER, "Input : NAME \n", " PASS 1 END \n" for
// each analysis pass, " PASS n END\n", "DISASSEMBLY COMPLETE\n".
std::string passConsole(const std::string& input, int passes = 2, const ConsoleLines& lines = {});

// The addresses the summary under a listing names.
struct ListingAddresses {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t exec = 0;
};

// A listing of the input: the header line, the body, the closing lines,
// the map list (empty when the run has no labels) and the address summary.
std::string listingFile(const std::string& input, const std::string& body, const ListingAddresses& addresses,
                        const std::string& map = "");

// A label as the map list names it; refs counts only under /x.
struct MapEntry {
  std::string name;
  std::uint32_t address = 0;
  std::size_t refs = 0;
};

// The map list of the input, two labels to a row.
std::string mapList(const std::string& input, const std::vector<MapEntry>& labels);
// The same with the number of references of each label (/x).
std::string referenceMapList(const std::string& input, const std::vector<MapEntry>& labels);

// What heads a source file besides the input's name.
struct SourceHead {
  std::uint32_t org = 0;
  bool start = false;   // ";START\tSTART\n;\n": the image has an execute address
  std::string equates;  // the EQU lines of labels no line defines
};

// A source file of the input: its header, then the body.
std::string sourceFile(const std::string& input, const SourceHead& head, const std::string& body);
