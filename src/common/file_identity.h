#pragma once
// Questions about files by name that more than one stage asks before it
// writes or reads.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// True when both names lead to one existing file (another spelling, a path
// through another directory, a link). No output may be written over an input.
bool sameExistingFile(const std::string& a, const std::string& b);

// Which file a name led to when it was opened: its device and inode. A
// file keeps them whatever names lead to it later.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool known = false;
};

// The identity of an open file; not known when it cannot be asked.
FileIdentity identityOf(std::FILE* file);

// A file the run read, with what it was to the run ("the input file"), so a
// refusal to write over it can say which one stands in the way; and which
// file it was, so that no output replaces it under whatever name.
struct FileRead {
  std::string name;
  std::string role;
  FileIdentity identity = {};
};

// The first of the files read that is the file of that device and inode;
// nullptr when none is.
const FileRead* fileReadWithIdentity(std::uint64_t device, std::uint64_t inode, const std::vector<FileRead>& files);

// The first of the files that the name leads to (see sameExistingFile);
// nullptr when it leads to none of them.
const FileRead* fileReadAt(const std::string& name, const std::vector<FileRead>& files);

// The reason openFileForReading gives for a name that leads to something
// other than a regular file or a directory.
constexpr int NOT_A_REGULAR_FILE = -1;
// The reason an output gives when the file its name leads to, as it is
// opened or as it takes its name, is one the run read.
constexpr int IS_A_FILE_READ = -2;

// Opens a regular file for reading as bytes; nullptr when it cannot be
// opened, with `error` set to the errno or NOT_A_REGULAR_FILE. Anything but a
// regular file counts as a file that cannot be opened: a directory reads as
// nothing, a FIFO blocks the open until a writer comes, and a device may
// never end.
std::FILE* openFileForReading(const std::string& name, int& error);

// The words for a reason openFileForReading gave (or IS_A_FILE_READ).
std::string readOpenFailureText(int error);

// Whether `name` may be written as an output: 0 when it does not exist, is a
// regular file, or is one of the devices that take any bytes and keep none
// (/dev/null, /dev/full); EISDIR for a directory; NOT_A_REGULAR_FILE for
// anything else (a FIFO would block the run until a reader came, a socket
// cannot be opened, a disk or terminal is no place for an output). Links
// are followed.
int outputTypeError(const std::string& name);
