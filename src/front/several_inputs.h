#pragma once
// Several FILEs in one call: each is a run of its own, with its own
// context, outputs and messages, as if torvdis had been called once for
// each; -j runs some of them at once.
struct Run;

// Checks what several FILEs allow and notes where their outputs go: --output
// then has to name a directory, and the standard input cannot be one of
// them. False (reported) when the command line is refused. Also lets
// --output name a directory for a single FILE.
bool severalInputsAllowed(Run& run);

// Runs every FILE of run.options.inputNames with the options of `run`, each
// on a context of its own; prints each run's messages whole, in the order of
// the FILEs, under a line naming the FILE. 1 when any run failed, else 0.
int runSeveralInputs(Run& run);
