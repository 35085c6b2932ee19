/*
 * Gives every stage small helpers over the shared Run: messages go to run.console, the output is
 * opened by name or on the standard output, and the inputs of decoding, the final pass and the
 * text layout are assembled from the run's tables and options. Each bundle is built afresh per
 * call.
 */
#include "front/run.h"

#include <cstdarg>

#include "z80/decoder.h"

void say(Run& run, const char* fmt, ...) {
  // The variable arguments are passed on as a va_list, the form the console's formatter takes.
  va_list args;
  va_start(args, fmt);
  sayArguments(run.console, fmt, args);
  va_end(args);
}

void sayText(Run& run, const std::string& text) { sayText(run.console, text); }

void sayDetail(Run& run, const std::string& text) { sayDetail(run.console, text); }

void sayFileDetail(Run& run, const std::string& name, int error) { sayFileDetail(run.console, name, error); }

bool writesToStandardOutput(const Run& run) { return run.options.outputChoice == STANDARD_OUTPUT_NAME; }

bool openRunOutput(Run& run) {
  // Standard output is chosen by --output -, not by outputName, which is then not opened.
  if (writesToStandardOutput(run)) {
    return run.outputFile.openStandardOutput("standard output", run.standardOutputAvailable);
  }
  return run.outputFile.open(run.outputName);
}

Naming namingOf(Run& run, NamingMode mode) {
  return Naming{run.labels,  run.dataAreas,       run.image.start,    run.image.end, mode,
                run.console, &run.image.loaded, &run.operandNotes};
}

DecodedLine decodeLine(Run& run, std::uint32_t address, NamingMode mode) {
  const Naming naming = namingOf(run, mode);
  const RunOptions& o = run.options;
  return decodeLine(LineDecoding{run.image, naming, run.line, o.comments, o.overlapAsData,
                                 o.signedDisplacements ? DISPLACEMENT_SIGNED : DISPLACEMENT_UNSIGNED},
                    address);
}

FinalPassInput finalPassInputOf(Run& run) {
  const RunOptions& o = run.options;
  FinalPassOptions options;
  // The final pass learns only whether source is written; /ac versus /nc reaches the writers
  // through textLayoutOf.
  options.source = o.sourceMode != 0;
  options.syntax = o.sourceSyntax;
  options.comments = o.comments;
  options.overlapAsData = o.overlapAsData;
  options.signedDisplacements = o.signedDisplacements;
  options.extractImages = o.extractImages;
  options.references = o.listReferences;
  options.shownFirst = run.shownFirst;
  options.shownLast = run.shownLast;
  // pass.currentAddress is where the analysis passes stopped, behind any leading data block.
  return FinalPassInput{run.image,   run.labels,    run.dataAreas, run.pass.currentAddress,
                        run.console, run.filesRead, run.outputs, options,
                        run.lineComments, &run.operandNotes};
}

TextLayout textLayoutOf(const Run& run) {
  const RunOptions& o = run.options;
  // sourceMode 0, 1 and 2 are cast straight to LineLayout, so their order must match that enum's.
  return TextLayout{static_cast<LineLayout>(o.sourceMode), o.useTabs, o.sourceSyntax, run.image.end,
                    o.utf8Listing};
}

bool showsPart(const Run& run) { return run.options.rangeFrom || run.options.rangeTo; }
