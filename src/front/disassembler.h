#pragma once
struct Run;
// The driver of a run: run sequencing, then the passes and the listing or
// source. Returns the exit status: 0 success, 1 failure.
int disassemble(Run& run);
