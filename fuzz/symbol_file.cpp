// The symbol-file reader on arbitrary "symbol.h" files and up to three
// include files. The input is cut at lines "@@": the first piece is
// "symbol.h", the next ones "a.h", "b.h" and "c.h" (the last one keeps any
// further cuts). An include file without a piece does not exist.
#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "scratch_directory.h"
#include "symbols/symbol_file.h"

namespace {
constexpr std::string_view CUT = "\n@@\n";
constexpr std::array<const char*, 4> FILE_NAMES = {"symbol.h", "a.h", "b.h", "c.h"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ScratchDirectory::Visit visit = ScratchDirectory::enter();
  const std::string text = FuzzInput(data, size).rest();
  std::size_t from = 0;
  for (std::size_t i = 0; i < FILE_NAMES.size(); ++i) {
    if (from > text.size()) {
      std::remove(FILE_NAMES[i]);
      continue;
    }
    std::size_t cut = i + 1 < FILE_NAMES.size() ? text.find(CUT, from) : std::string::npos;
    if (cut == std::string::npos) cut = text.size();
    ScratchDirectory::writeFile(FILE_NAMES[i], std::string_view(text).substr(from, cut - from));
    from = cut + CUT.size();
  }
  SymbolReaderState state;
  LabelTable labels;
  DataAreaList areas;
  std::vector<FileRead> filesRead;
  std::ostringstream out;
  Console console(out);
  LineComments comments;
  SymbolReading reading{state, labels, areas, filesRead, console, comments};
  readSymbolFile(reading);
  return 0;
}
