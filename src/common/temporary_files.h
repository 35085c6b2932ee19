#pragma once
// Temporary files of a run: created new and exclusively under short names of
// their own in a directory the run holds open, known to the process until
// they are renamed or removed, so that a run ended by any signal that ends a
// process by default (SIGKILL aside, which cannot be caught) or by
// std::terminate removes them before it dies.
//
// Every step is taken relative to the directory's descriptor, opened once
// per output: a directory that is moved or replaced by a link while the run
// goes on neither receives an output it was not asked for nor keeps a
// temporary (the output lands where it was begun).
//
// The signal handler can reach nothing but state of the process; the
// descriptors and names of the files being written are that state, held in a
// fixed table that the handler reads without allocating. Every change of the
// table happens with those signals blocked, so the handler never sees a
// half-entered name and a file is never created or renamed without the table
// knowing.
#include <string>

// A name of a temporary file for the given attempt: short enough for any
// file system, and one of the process's own.
std::string temporaryFileName(unsigned attempt);

// Creates a new file in the directory `directory` (a descriptor; O_EXCL,
// never through a link) with the access rights `mode` (less the umask) and
// enters it in the table; returns its descriptor, and its name within the
// directory in `temporaryName`, or -1 with errno set. The directory's
// descriptor must stay open until the file is renamed or removed.
int createTemporaryFile(int directory, unsigned mode, std::string& temporaryName);

// Gives the temporary file the name `finalName` in the same directory and
// leaves the table; false with errno set when the renaming failed (the file
// is then still entered).
bool renameTemporaryFile(int directory, const std::string& temporaryName, const std::string& finalName);

// Removes the temporary file and its entry.
void removeTemporaryFile(int directory, const std::string& temporaryName);

// Installs what removes the entered files when the process is ended: a
// handler for every signal that ends a process by default and can be
// caught, which then lets the signal end the process as it would have, and
// a std::terminate handler. A signal the process was started with ignored
// stays ignored. SIGXFSZ is ignored: a write past the file size limit then
// fails as any other write does, and the run says so.
void removeTemporariesOnExit();
