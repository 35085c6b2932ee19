#include "front/run.h"

#include <cstdarg>

#include "z80/decoder.h"

void say(Run& run, const char* fmt, ...) {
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
  if (writesToStandardOutput(run)) return run.outputFile.openStandardOutput("standard output");
  return run.outputFile.open(run.outputName);
}

Naming namingOf(Run& run) {
  return Naming{run.labels, run.dataAreas, run.image.start, run.image.end, run.pass, run.console, &run.image.loaded};
}

int decodeLine(Run& run) {
  const Naming naming = namingOf(run);
  return decodeLine(LineDecoding{run.image, naming, run.line, run.options.comments != 0,
                                 run.options.overlapAsData != 0,
                                 run.options.signedDisplacements != 0 ? DISPLACEMENT_SIGNED : DISPLACEMENT_UNSIGNED});
}

FinalPassInput finalPassInputOf(Run& run) {
  const RunOptions& o = run.options;
  FinalPassOptions options;
  options.source = o.sourceMode != 0;
  options.syntax = o.sourceSyntax;
  options.comments = o.comments != 0;
  options.overlapAsData = o.overlapAsData != 0;
  options.signedDisplacements = o.signedDisplacements != 0;
  options.extractImages = o.extractImages != 0;
  options.references = o.listReferences != 0;
  return FinalPassInput{run.image, run.labels, run.dataAreas, run.pass, run.console, run.filesRead, options};
}

TextLayout textLayoutOf(const Run& run) {
  const RunOptions& o = run.options;
  return TextLayout{static_cast<LineLayout>(o.sourceMode), o.useTabs != 0, o.sourceSyntax, run.image.end,
                    o.utf8Listing != 0};
}
