#pragma once
// Questions about files by name that more than one stage asks before it
// writes or reads.
#include <cstdio>
#include <string>
#include <vector>

// True when both names lead to one existing file (another spelling, a path
// through another directory, a link). No output may be written over an input.
bool sameExistingFile(const std::string& a, const std::string& b);

// A file the run read, with what it was to the run ("the input file"), so a
// refusal to write over it can say which one stands in the way.
struct FileRead {
  std::string name;
  std::string role;
};

// The first of the files that the name leads to (see sameExistingFile);
// nullptr when it leads to none of them.
const FileRead* fileReadAt(const std::string& name, const std::vector<FileRead>& files);

// The reason openFileForReading gives for a name that leads to something
// other than a regular file or a directory.
constexpr int NOT_A_REGULAR_FILE = -1;

// Opens a regular file for reading as bytes; nullptr when it cannot be
// opened, with `error` set to the errno or NOT_A_REGULAR_FILE. Anything but a
// regular file counts as a file that cannot be opened: a directory reads as
// nothing, a FIFO blocks the open until a writer comes, and a device may
// never end.
std::FILE* openFileForReading(const std::string& name, int& error);

// The words for a reason openFileForReading gave.
std::string readOpenFailureText(int error);

// Whether `name` may be written as an output: 0 when it does not exist, is a
// regular file, or is one of the devices that take any bytes and keep none
// (/dev/null, /dev/full); EISDIR for a directory; NOT_A_REGULAR_FILE for
// anything else (a FIFO would block the run until a reader came, a socket
// cannot be opened, a disk or terminal is no place for an output). Links
// are followed.
int outputTypeError(const std::string& name);
