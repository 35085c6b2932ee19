// Preloaded into a torvdis run to make the reading of one file go wrong. The
// file named by TORVDIS_FAULT_FILE (as the program names it)
// - with TORVDIS_FAULT_AFTER=N delivers its first N bytes and then fails with
//   EIO, as a disk with a bad block would;
// - with TORVDIS_SWAP_FILE=NAME turns into the file NAME when it is set back
//   after a read, as a file that another program rewrites meanwhile.
// The file named by TORVDIS_DENY_FILE cannot be opened for reading: the
// open fails with EACCES, as a file without read permission would (which
// the superuser, who runs the tests in CI, could read all the same).
// With TORVDIS_FAIL_RENAME set, every renaming fails with EIO, as on a file
// system that fails at the last step of an output.
// Every other file opens as usual.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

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
