#pragma once
struct Run;
// Writes run.line to run.outputFile in the layout of run.options.sourceMode.
void writeLine(Run& run);
