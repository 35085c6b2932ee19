/*
 * Assembles the source file: the header that the sink writes now from the labels and frame goes
 * first, then the body that the final pass wrote, copied from memory or read back from a scratch
 * file. Every path discards the body, and a failure to read, open or copy is reported and returns
 * false.
 */
#include "listing/source_file.h"

#include <cstdio>
#include <vector>

#include "common/output_check.h"

namespace {
constexpr std::size_t COPY_BLOCK = 1 << 16;
}  // namespace

bool writeSourceFile(OutputFile& body, const SourceSink& sink, const LabelTable& labels, const OutputFrame& frame,
                     const SourceTarget& target, Console& console) {
  std::FILE* scratch = body.inMemory() ? nullptr : body.readBack();
  if (!scratch && !body.inMemory()) {
    say(console, "File Write Error.\n");
    sayFileDetail(console, target.name, body.error());
    body.discard();
    return false;
  }
  OutputFile source;
  if (target.filesRead != nullptr) source.guardAgainst(*target.filesRead);
  const bool opened = target.standardOutput ? source.openStandardOutput("standard output") : source.open(target.name);
  if (!opened) {
    say(console, "File Create Error.\n");
    sayFileDetail(console, target.name, source.error());
    body.discard();
    return false;
  }
  sink.writeHeader(source, labels, frame);
  bool copied = true;
  if (body.inMemory()) {
    source.write(body.heldText());
  } else {
    std::vector<char> block(COPY_BLOCK);
    for (;;) {
      // Each block is flushed as it is copied, so a write failure stops the copy at once; a short
      // read ends the loop, and ferror below tells a read error from end of file.
      std::size_t got = std::fread(block.data(), 1, block.size(), scratch);
      if (got == 0) break;
      source.write(block.data(), got);
      if (!source.flush()) {
        say(console, "List File Write Error.\n");
        sayFileDetail(console, source.name(), source.error());
        copied = false;
        break;
      }
      if (got < block.size()) break;
    }
    if (std::ferror(scratch)) {
      say(console, "File read error.\n");
      copied = false;
    }
  }
  body.discard();
  if (!copied) return false;
  // Only a complete copy reaches outputFinished, which gives the final result.
  const bool ok = outputFinished(source, console);
  source.discard();
  return ok;
}
