#pragma once
// Temporary files of a run: created new and exclusively under short names of
// their own, known to the process until they are renamed or removed, so that
// a run ended by SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE removes them
// before it dies of the signal.
//
// The signal handler can reach nothing but state of the process; the names
// of the files being written are that state, held in a fixed table that the
// handler reads without allocating. Every change of the table happens with
// those signals blocked, so the handler never sees a half-entered name and a
// file is never created or renamed without the table knowing.
#include <string>

// The name of a file that `name` lives beside: its directory with a file
// name of its own, short enough for any file system whatever the length of
// `name`. Not created; see createTemporaryFile.
std::string temporaryNameBeside(const std::string& name, unsigned attempt);

// Creates a new file beside `name` (O_EXCL, never through a link) with the
// access rights `mode` (less the umask) and enters it in the table; returns
// its descriptor, and its name in `temporaryName`, or -1 with errno set.
int createTemporaryFile(const std::string& name, unsigned mode, std::string& temporaryName);

// Gives the temporary file its final name and leaves the table; false with
// errno set when the renaming failed (the file is then still entered).
bool renameTemporaryFile(const std::string& temporaryName, const std::string& finalName);

// Removes the temporary file and its entry.
void removeTemporaryFile(const std::string& temporaryName);

// Installs the handler that removes the entered files on the signals above
// and then lets the signal end the process as it would have. A signal the
// process was started with ignored stays ignored.
void removeTemporariesOnSignals();
