// Decoding, listing, source and DB output of an arbitrary image, with
// arbitrary options, data areas and labels, through the whole run: the image
// is "input.bin", the areas and labels are "symbol.h".
//
// Input layout: an option byte (bits 0-1 listing, /nc, /ac or /db; bit 2 /s;
// bit 3 /d; bit 4 /ntab; bit 5 /c; bit 6 /img; bit 7 an execute address),
// the load address, the execute address when bit 7 asks for it, a byte of
// the number of data areas (bits 0-2) and more options (bit 3 /t, bit 4 /x,
// bit 5 /sym, bit 6 /html, bit 7 a symbol file written as a person would:
// values as expressions, comments, an #IF section and the labels in an
// included file), for each data area its kind, start, length and size
// (0: none), the number of labels (modulo 8) and for each its address; the
// rest is the image.
#include <sstream>
#include <string>

#include "common/text_format.h"
#include "front/disassembler.h"
#include "front/run.h"
#include "fuzz_input.h"
#include "labels/data_area_kind.h"
#include "scratch_directory.h"

namespace {
std::string symbolFileFor(FuzzInput& in, RunOptions& o) {
  std::string text;
  const std::uint8_t areaByte = in.byte();
  const unsigned areas = areaByte % 8u;
  o.traceFlow = (areaByte >> 3) & 1;
  o.listReferences = (areaByte >> 4) & 1;
  o.writeSymbols = (areaByte >> 5) & 1;
  o.writeHtml = (areaByte >> 6) & 1;
  const bool written = (areaByte >> 7) & 1;
  std::string included;
  if (written) text += "; areas of the image\nBASE EQU 0\n#INCLUDE(names.h)\n#IF BASE=0\n";
  for (unsigned i = 0; i < areas; ++i) {
    const char* keyword = DATA_AREA_KINDS[in.byte() % AREA_KIND_COUNT].keyword;
    const std::uint32_t start = in.word();
    const std::uint32_t end = start + in.word() % 0x400u;
    const unsigned columns = in.byte();
    if (written) {
      // The same values as sums, products and shifts of smaller ones.
      text += format("AREA%u: %s BASE+(0%XH<<8)+0%XH, 0%XH*2/2+BASE", i, keyword, start >> 8, start & 0xFF, end);
    } else {
      text += format("AREA%u: %s 0%XH,0%XH", i, keyword, start, end);
    }
    text += columns != 0 ? format(",%u\n", columns) : "\n";
  }
  if (written) text += "#ELSE\nNEVER EQU 1\n#ENDIF\n";
  const unsigned labels = in.byte() % 8u;
  std::string& names = written ? included : text;
  for (unsigned i = 0; i < labels; ++i) names += format("NAME%u EQU 0%XH ; name %u\n", i, in.word(), i);
  if (written) ScratchDirectory::writeFile("names.h", included);
  return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ScratchDirectory::Visit visit = ScratchDirectory::enter();
  FuzzInput in(data, size);
  Run run;
  std::ostringstream console;
  run.console = Console(console);
  RunOptions& o = run.options;
  const std::uint8_t flags = in.byte();
  switch (flags & 3) {
    case 1: o.sourceMode = 1; break;
    case 2: o.sourceMode = 2; break;
    case 3: o.outputFormat = OUTPUT_DB; break;
    default: break;
  }
  o.leadingData = (flags >> 2) & 1;
  o.overlapAsData = (flags >> 3) & 1;
  o.useTabs = !((flags >> 4) & 1);
  o.comments = (flags >> 5) & 1;
  o.extractImages = (flags >> 6) & 1;
  o.addresses.push_back(in.word());
  if (flags & 0x80) o.addresses.push_back(in.word());
  o.sourceName = "input.bin";

  ScratchDirectory::writeFile("symbol.h", symbolFileFor(in, o));
  ScratchDirectory::writeFile(o.sourceName, in.rest());
  disassemble(run);
  // Listings, sources, pages and bitmaps of one input are no business of the next.
  visit.directory().clear();
  return 0;
}
