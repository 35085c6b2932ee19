#pragma once
struct Run;
// The driver of a run: run sequencing, then the passes and the listing or
// source. Returns the exit status: 0 success, 1 failure.
int disassemble(Run& run);

// The body of assembler source is written here first, in the current directory.
inline constexpr const char* SOURCE_TEMPORARY_NAME = "_torv_nc.tmp";
