#pragma once
// The standard input as FILE ("-"): read once, whole, into the run, and
// loaded from there like a file.
#include <cstdio>
#include <string>

#include "front/run_options.h"

struct Run;

// Reads the standard input to its end into run.standardInput; false
// (reported) when it could not be read.
bool readStandardInput(Run& run);

// The format of an input told by its content alone, where that is certain:
// Intel HEX when every line is a record whose count and checksum agree and
// the last is the end record; a display bitmap when it begins with BM and
// the size the header gives is the input's. False for anything else.
bool recogniseInputFormat(const std::string& bytes, InputFormat& format);

// A stream over run.standardInput for the loaders; null with `error` set
// when none could be opened.
std::FILE* openStandardInputCopy(Run& run, int& error);
