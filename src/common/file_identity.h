#pragma once
// Questions about files by name that more than one stage asks before it
// writes or reads.
#include <cstdio>
#include <string>

// True when both names lead to one existing file (another spelling, a path
// through another directory, a link). No output may be written over an input.
bool sameExistingFile(const std::string& a, const std::string& b);

// Opens a file for reading as bytes; nullptr when it cannot be opened. A
// directory opens like a file on some systems and then reads as nothing, so
// it counts as a file that cannot be opened. errno tells why.
std::FILE* openFileForReading(const std::string& name);
