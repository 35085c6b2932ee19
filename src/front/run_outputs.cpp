#include "front/run_outputs.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/banner.h"
#include "common/file_name.h"
#include "common/output_check.h"
#include "common/text_format.h"
#include "front/run_sequence.h"
#include "front/trace_setup.h"
#include "listing/final_pass.h"
#include "listing/html_sink.h"
#include "listing/listing_sink.h"
#include "listing/reference_collector.h"
#include "listing/source_file.h"
#include "listing/source_sink.h"
#include "symbols/note_statements.h"
#include "symbols/comment_statements.h"
#include "symbols/symbol_file_writer.h"

namespace {
// Flushes and closes an output; false (reported) when anything failed.
bool finishOutput(Run& run, OutputFile& out) {
  const bool ok = outputFinished(out, run.console);
  out.discard();
  return ok;
}

// What the listing's header and trailer name: the input's name with its
// control characters escaped (they could start lines of their own in the
// text), and the whole image, whose labels the map list shows even when only
// part of it is listed.
OutputFrame frameOf(const Run& run) {
  return OutputFrame{escapedName(run.options.sourceName), run.image.start, run.image.end, run.image.exec};
}

// What the source's header and the page name: the part they show.
OutputFrame shownFrameOf(const Run& run) {
  return OutputFrame{escapedName(run.options.sourceName), run.shownFirst, run.shownLast, run.image.exec};
}

// NAME.sym (checked before the run began); false (reported) when it could not be written.
bool writeSymbolOutput(Run& run) {
  const std::string name = symbolOutputNameOf(run);
  OutputFile out;
  out.guardAgainst(run.filesRead);
  if (!out.open(name)) {
    say(run, "File Create Error.\n");
    sayFileDetail(run, name, out.error());
    return false;
  }
  // A run that knows only START writes no label: read back, START would
  // count as a symbol label and bring a map list of its own.
  const LabelTable none;
  const LabelTable& labels = run.labels.labelCount != 0 ? run.labels : none;
  out.write(symbolFileText(labels, run.dataAreas,
                           bannerLead() + format("SYMBOLS OF [%s]", escapedName(run.options.sourceName).c_str())));
  out.write(commentStatementsText(run.lineComments));
  out.write(noteStatementsText(run.labels, run.operandNotes, run.flowNotes));
  if (!out.close()) {
    say(run, "File Write Error.\n");
    sayFileDetail(run, name, out.error());
    return false;
  }
  say(run, "Symbol File Created.\n");
  return true;
}

// The lines of the final pass to `sink` and, with /html, to the page as
// well; through the reference collector first when either shows who refers
// to a label, so that each finds every list complete at its end.
void walkInto(Run& run, LineSink& whole, LineSink* wholePage) {
  // Only part shown: the outputs see its lines; who refers to what is still
  // collected from all of them.
  std::optional<ShownPartSink> part;
  std::optional<ShownPartSink> pagePart;
  LineSink& sink = showsPart(run) ? part.emplace(whole, run.shownFirst, run.shownLast) : whole;
  LineSink* page = wholePage;
  if (wholePage != nullptr && showsPart(run)) page = &pagePart.emplace(*wholePage, run.shownFirst, run.shownLast);
  if (!run.options.listReferences && page == nullptr) {
    walkFinalPass(finalPassInputOf(run), sink);
    return;
  }
  ReferenceCollector collector(run.references, run.labels);
  std::vector<LineSink*> sinks{&collector, &sink};
  if (page != nullptr) sinks.push_back(page);
  SinkList all(sinks);
  walkFinalPass(finalPassInputOf(run), all);
}

const CrossReference* referencesOf(const Run& run) {
  return run.options.listReferences ? &run.references : nullptr;
}

// The listing into run.outputFile; false (reported) when it was not written.
bool writeListing(Run& run, int passes, LineSink* page) {
  ListingSink listing(run.outputFile, run.options.useTabs, frameOf(run), run.labels, referencesOf(run),
                      run.options.utf8Listing);
  walkInto(run, listing, page);
  say(run, " PASS %d END\n", passes + 1);
  return finishOutput(run, run.outputFile);
}

// The source: its body into the scratch file run.outputFile, then the
// header and the body together under the output's name.
bool writeSource(Run& run, int passes, LineSink* page) {
  SourceSink source(run.outputFile, textLayoutOf(run), referencesOf(run));
  walkInto(run, source, page);
  say(run, " PASS %d END\n", passes + 1);
  return writeSourceFile(run.outputFile, source, run.labels, shownFrameOf(run),
                         SourceTarget{run.outputName, writesToStandardOutput(run), &run.filesRead}, run.console);
}

// NAME.html (checked before the run began), opened before the final pass
// that writes it; false (reported) when it could not be created.
bool openHtmlOutput(Run& run, OutputFile& page) {
  const std::string name = htmlOutputNameOf(run);
  page.guardAgainst(run.filesRead);
  if (page.open(name)) return true;
  say(run, "File Create Error.\n");
  sayFileDetail(run, name, page.error());
  return false;
}
}  // namespace

bool writeRunOutputs(Run& run, int passes) {
  const RunOptions& o = run.options;
  const bool source = o.sourceMode != 0;
  // Source is written in two steps: its body first, to a scratch file
  // beside the output (kept in memory when the output is standard output,
  // which needs no directory at all), then the header and the body together.
  bool opened = true;
  if (source && writesToStandardOutput(run)) {
    run.outputFile.openInMemory(run.outputName);
  } else {
    opened = source ? run.outputFile.openScratch(run.outputName) : openRunOutput(run);
  }
  if (!opened) {
    say(run, "File Create Error.\n");
    sayFileDetail(run, run.outputFile.name(), run.outputFile.error());
    return false;
  }
  // The page lists who refers to each label whether or not the text does.
  OutputFile page;
  std::unique_ptr<HtmlSink> html;
  if (o.writeHtml) {
    if (!openHtmlOutput(run, page)) {
      run.outputFile.discard();
      return false;
    }
    html = std::make_unique<HtmlSink>(page, shownFrameOf(run), run.image, run.labels, run.dataAreas, &run.references,
                                      foundEntryMarks(run));
  }
  const bool written = source ? writeSource(run, passes, html.get()) : writeListing(run, passes, html.get());
  if (!written) return false;
  if (o.writeSymbols && !writeSymbolOutput(run)) return false;
  if (html) {
    if (!finishOutput(run, page)) return false;
    say(run, "HTML File Created.\n");
  }
  return true;
}
