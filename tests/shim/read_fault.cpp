// Preloaded into a torvdis run to make the reading of one file go wrong. The
// file named by TORVDIS_FAULT_FILE (as the program names it)
// - with TORVDIS_FAULT_AFTER=N delivers its first N bytes and then fails with
//   EIO, as a disk with a bad block would;
// - with TORVDIS_SWAP_FILE=NAME turns into the file NAME when it is set back
//   after a read, as a file that another program rewrites meanwhile.
// The file named by TORVDIS_DENY_FILE cannot be opened for reading: the
// open fails with EACCES, as a file without read permission would (which
// the superuser, who runs the tests in CI, could read all the same).
// With TORVDIS_FAIL_RENAME set, every renaming (rename, renameat) fails with EIO, as on a file
// system that fails at the last step of an output.
// Every other file opens as usual.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstdarg>
#include <cstring>
#include <new>
#include <string>

namespace {
struct FaultyFile {
  std::FILE* real;
  long left;            // bytes still delivered before the failure
  const char* swap;     // the file it turns into, or nullptr
  bool read = false;    // a read has happened
};

ssize_t faultyRead(void* cookie, char* buffer, size_t size) {
  auto* f = static_cast<FaultyFile*>(cookie);
  if (f->left <= 0) {
    errno = EIO;
    return -1;
  }
  if (static_cast<long>(size) > f->left) size = static_cast<size_t>(f->left);
  size_t got = std::fread(buffer, 1, size, f->real);
  f->left -= static_cast<long>(got);
  f->read = true;
  return static_cast<ssize_t>(got);
}

int faultySeek(void* cookie, off64_t* offset, int whence) {
  auto* f = static_cast<FaultyFile*>(cookie);
  if (f->swap && f->read) {
    std::FILE* other = freopen(f->swap, "rb", f->real);
    if (!other) return -1;
    f->real = other;
    f->swap = nullptr;
  }
  if (fseeko(f->real, *offset, whence) != 0) return -1;
  *offset = ftello(f->real);
  return 0;
}

int faultyClose(void* cookie) {
  auto* f = static_cast<FaultyFile*>(cookie);
  int result = std::fclose(f->real);
  delete f;
  return result;
}

using OpenFunction = std::FILE* (*)(const char*, const char*);

std::FILE* openWithFault(const char* name, const char* mode, const char* realName) {
  auto realOpen = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, realName));
  const char* denied = std::getenv("TORVDIS_DENY_FILE");
  if (denied && mode[0] == 'r' && std::strcmp(name, denied) == 0) {
    errno = EACCES;
    return nullptr;
  }
  std::FILE* real = realOpen(name, mode);
  const char* target = std::getenv("TORVDIS_FAULT_FILE");
  const char* after = std::getenv("TORVDIS_FAULT_AFTER");
  const char* swap = std::getenv("TORVDIS_SWAP_FILE");
  if (!real || !target || (!after && !swap) || mode[0] != 'r' || std::strcmp(name, target) != 0) return real;
  auto* f = new (std::nothrow) FaultyFile{real, after ? std::atol(after) : LONG_MAX, swap};
  if (!f) return real;
  cookie_io_functions_t functions{faultyRead, nullptr, faultySeek, faultyClose};
  std::FILE* wrapped = fopencookie(f, mode, functions);
  if (!wrapped) {
    delete f;
    return real;
  }
  return wrapped;
}
}  // namespace

extern "C" std::FILE* fopen(const char* name, const char* mode) { return openWithFault(name, mode, "fopen"); }
extern "C" std::FILE* fopen64(const char* name, const char* mode) { return openWithFault(name, mode, "fopen64"); }

using RenameFunction = int (*)(const char*, const char*);

extern "C" int rename(const char* from, const char* to) {
  if (std::getenv("TORVDIS_FAIL_RENAME")) {
    errno = EIO;
    return -1;
  }
  return reinterpret_cast<RenameFunction>(dlsym(RTLD_NEXT, "rename"))(from, to);
}

extern "C" int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  if (std::getenv("TORVDIS_FAIL_RENAME")) {
    errno = EIO;
    return -1;
  }
  using RenameAtFunction = int (*)(int, const char*, int, const char*);
  return reinterpret_cast<RenameAtFunction>(dlsym(RTLD_NEXT, "renameat"))(fromDirectory, from, toDirectory, to);
}

// ---------------------------------------------------------------------------
// Events at a known point of a run instead of at a moment: when the run has
// created its Nth temporary file (TORVDIS_AT_TEMPORARY=N, counted from 1),
// - TORVDIS_THEN_MOVE=FROM:TO renames FROM to TO;
// - TORVDIS_THEN_LINK=NAME:TARGET makes NAME a symbolic link to TARGET,
//   replacing whatever NAME was;
// - TORVDIS_THEN_RAISE=N sends the run the signal number N;
// - TORVDIS_THEN_FAIL_ALLOCATION=K makes the Kth allocation after it fail
//   (once), as memory that runs out at that point would.
// With TORVDIS_DENY_CREATE set, no file can be created anywhere, as in a
// directory on a read-only file system.
namespace {
int temporariesCreated = 0;
long allocationsToFailure = -1;

// "A:B" split at its first colon; false when there is none.
bool splitPair(const char* text, std::string& first, std::string& second) {
  const char* colon = std::strchr(text, ':');
  if (!colon) return false;
  first.assign(text, static_cast<std::size_t>(colon - text));
  second.assign(colon + 1);
  return true;
}

void temporaryCreated() {
  const char* at = std::getenv("TORVDIS_AT_TEMPORARY");
  if (!at || ++temporariesCreated != std::atoi(at)) return;
  std::string first;
  std::string second;
  if (const char* move = std::getenv("TORVDIS_THEN_MOVE"); move && splitPair(move, first, second)) {
    ::rename(first.c_str(), second.c_str());
  }
  if (const char* link = std::getenv("TORVDIS_THEN_LINK"); link && splitPair(link, first, second)) {
    const std::string fresh = first + ".shim-link";
    if (symlink(second.c_str(), fresh.c_str()) == 0) ::rename(fresh.c_str(), first.c_str());
  }
  if (const char* fail = std::getenv("TORVDIS_THEN_FAIL_ALLOCATION")) allocationsToFailure = std::atol(fail);
  if (const char* raised = std::getenv("TORVDIS_THEN_RAISE")) raise(std::atoi(raised));
}

// A temporary of the run: created new under its hidden name.
bool isTemporaryCreation(const char* path, int flags) {
  const char* slash = std::strrchr(path, '/');
  const char* base = slash ? slash + 1 : path;
  return (flags & O_CREAT) && (flags & O_EXCL) && std::strncmp(base, ".torv", 5) == 0;
}

using OpenAtFunction = int (*)(int, const char*, int, ...);

int openAtWithEvents(const char* realName, int directory, const char* path, int flags, mode_t mode) {
  if ((flags & O_CREAT) && std::getenv("TORVDIS_DENY_CREATE")) {
    errno = EROFS;
    return -1;
  }
  const int fd = reinterpret_cast<OpenAtFunction>(dlsym(RTLD_NEXT, realName))(directory, path, flags, mode);
  if (fd >= 0 && isTemporaryCreation(path, flags)) temporaryCreated();
  return fd;
}

mode_t modeArgument(int flags, va_list arguments) {
  return (flags & O_CREAT) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}
}  // namespace

extern "C" int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openAtWithEvents("openat", directory, path, flags, mode);
}

extern "C" int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openAtWithEvents("openat64", directory, path, flags, mode);
}

extern "C" int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openAtWithEvents("openat", AT_FDCWD, path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openAtWithEvents("openat64", AT_FDCWD, path, flags, mode);
}

// glibc's own allocator behind the counted one.
extern "C" void* __libc_malloc(size_t size);

extern "C" void* malloc(size_t size) {
  if (allocationsToFailure > 0 && --allocationsToFailure == 0) {
    allocationsToFailure = -1;
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}
