#pragma once
// Questions about files by name that more than one stage asks before it
// writes or reads.
#include <cstdio>
#include <string>
#include <vector>

// True when both names lead to one existing file (another spelling, a path
// through another directory, a link). No output may be written over an input.
bool sameExistingFile(const std::string& a, const std::string& b);

// True when the name leads to one of the files (see sameExistingFile).
bool sameAsAnyFile(const std::string& name, const std::vector<std::string>& files);

// Opens a regular file for reading as bytes; nullptr when it cannot be
// opened. Anything else counts as a file that cannot be opened: a directory
// reads as nothing, a FIFO blocks the open until a writer comes, and a device
// may never end. errno tells why.
std::FILE* openFileForReading(const std::string& name);
