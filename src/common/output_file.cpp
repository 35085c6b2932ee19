#include "common/output_file.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "common/file_identity.h"
#include "common/temporary_files.h"

namespace {
// More links than this in a row are a loop; the name is then taken as it is.
constexpr int LINK_LIMIT = 40;
// What a replaced file passes on to its replacement (see the header).
constexpr mode_t KEPT_PERMISSIONS = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

// A path as its directory ("." when it names none) and its last part.
void splitPath(const std::string& path, std::string& directory, std::string& base) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    directory = ".";
    base = path;
    return;
  }
  directory = slash == 0 ? "/" : path.substr(0, slash);
  base = path.substr(slash + 1);
}

// A directory held for *at calls only: no right to read it is needed.
int openDirectory(int at, const std::string& directory) {
  return ::openat(at, directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// One of the devices that take any bytes and keep none: written in place.
bool isDeviceThatKeepsNothing(const struct stat& status) {
  if (!S_ISCHR(status.st_mode)) return false;
  struct stat known {};
  for (const char* keeper : {"/dev/null", "/dev/full"}) {
    if (::stat(keeper, &known) == 0 && S_ISCHR(known.st_mode) && known.st_rdev == status.st_rdev) return true;
  }
  return false;
}
}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& name) { return openAs(name, false); }

bool OutputFile::openScratch(const std::string& name) { return openAs(name, true); }

bool OutputFile::openAs(const std::string& name, bool scratch) {
  discard();
  name_ = name;
  failed_ = false;
  error_ = 0;
  errno = 0;
  // Room for a whole block at once: grown step by step, the buffer would be
  // copied and fresh memory touched on every step.
  buffer_.reserve(FLUSH_THRESHOLD + FLUSH_THRESHOLD / 16);
  const bool opened = openTemporary(name, scratch);
  if (!opened) {
    fail();
    closeDirectory();
  }
  return opened;
}

void OutputFile::openInMemory(const std::string& name) {
  discard();
  name_ = name;
  failed_ = false;
  error_ = 0;
  memory_ = true;
}

bool OutputFile::openStandardOutput(const std::string& name, bool available) {
  discard();
  name_ = name;
  failed_ = false;
  error_ = 0;
  if (!available) {
    errno = EBADF;
    fail();
    return false;
  }
  buffer_.reserve(FLUSH_THRESHOLD + FLUSH_THRESHOLD / 16);
  file_ = stdout;
  standardOutput_ = true;
  return true;
}

void OutputFile::fail() {
  if (!failed_) error_ = errno;
  failed_ = true;
}

void OutputFile::closeDirectory() {
  if (directory_ >= 0) ::close(directory_);
  directory_ = -1;
}

// Opens the directory the name leads to, through its links, once; the last
// part of the name there goes to finalName_.
bool OutputFile::findPlace(const std::string& name) {
  std::string directory;
  std::string base;
  splitPath(name, directory, base);
  if (base.empty()) {
    errno = EISDIR;
    return false;
  }
  directory_ = openDirectory(AT_FDCWD, directory);
  if (directory_ < 0) return false;
  for (int i = 0; i < LINK_LIMIT; ++i) {
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(directory_, base.c_str(), target, sizeof target);
    if (length < 0 || static_cast<std::size_t>(length) == sizeof target) break;
    std::string nextBase;
    splitPath(std::string(target, static_cast<std::size_t>(length)), directory, nextBase);
    if (nextBase.empty()) break;
    // A relative link goes on from the directory it is in.
    const int next = openDirectory(directory_, directory);
    if (next < 0) return false;
    ::close(directory_);
    directory_ = next;
    base = nextBase;
  }
  finalName_ = base;
  return true;
}

// Whether the file the output's name leads to now is one the run read;
// false with errno set when that cannot be told.
bool OutputFile::isFileRead(bool& read) {
  read = false;
  struct stat status {};
  if (::fstatat(directory_, finalName_.c_str(), &status, 0) != 0) return errno == ENOENT;
  read = guard_ != nullptr &&
         fileReadWithIdentity(status.st_dev, status.st_ino, *guard_) != nullptr;
  return true;
}

bool OutputFile::openTemporary(const std::string& name, bool scratch) {
  if (!findPlace(name)) return false;
  struct stat old {};
  bool exists = false;
  if (!scratch) {
    if (::fstatat(directory_, finalName_.c_str(), &old, 0) == 0) {
      exists = true;
    } else if (errno != ENOENT) {
      return false;
    }
  }
  if (exists && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (exists && guard_ != nullptr && fileReadWithIdentity(old.st_dev, old.st_ino, *guard_) != nullptr) {
    errno = IS_A_FILE_READ;
    return false;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    if (!isDeviceThatKeepsNothing(old)) {
      errno = NOT_A_REGULAR_FILE;
      return false;
    }
    const int device = ::openat(directory_, finalName_.c_str(), O_WRONLY | O_CLOEXEC);
    if (device < 0) return false;
    file_ = fdopen(device, "wb");
    if (!file_) ::close(device);
    closeDirectory();
    return file_ != nullptr;
  }
  if (exists) {
    // A file that may not be written is not replaced either; opening it to
    // append changes nothing in it.
    const int probe = ::openat(directory_, finalName_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (probe < 0) return false;
    ::close(probe);
  }
  const mode_t mode = exists ? old.st_mode & KEPT_PERMISSIONS : KEPT_PERMISSIONS;
  const int fd = createTemporaryFile(directory_, mode, temporaryName_);
  if (fd < 0) return false;
  // Gives the temporary up and keeps the errno of the step that failed.
  const auto abandon = [&] {
    const int error = errno;
    ::close(fd);
    removeTemporaryFile(directory_, temporaryName_);
    temporaryName_.clear();
    errno = error;
    return false;
  };
  // The umask had its say in the creation; a replacement keeps the old bits.
  if (exists && fchmod(fd, mode) != 0) return abandon();
  file_ = fdopen(fd, scratch ? "w+b" : "wb");
  if (!file_) return abandon();
  scratch_ = scratch;
  return true;
}

bool OutputFile::flush() {
  if (memory_) return !failed_;
  if (!file_) return !failed_;
  if (!buffer_.empty()) {
    errno = 0;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) fail();
    buffer_.clear();
  }
  errno = 0;
  if (std::fflush(file_) != 0) fail();
  return !failed_;
}

std::FILE* OutputFile::readBack() {
  if (!scratch_ || !flush()) return nullptr;
  errno = 0;
  if (std::fseek(file_, 0, SEEK_SET) != 0) {
    fail();
    return nullptr;
  }
  return file_;
}

bool OutputFile::close() {
  if (memory_) {
    memory_ = false;
    buffer_.clear();
    return !failed_;
  }
  if (!file_) return !failed_;
  flush();
  errno = 0;
  if (!standardOutput_ && std::fclose(file_) != 0) fail();
  file_ = nullptr;
  standardOutput_ = false;
  if (!temporaryName_.empty()) {
    if (scratch_) {
      removeTemporaryFile(directory_, temporaryName_);
    } else {
      // The name may lead elsewhere by now: never to a file the run read.
      bool read = false;
      if (!failed_ && !isFileRead(read)) fail();
      if (!failed_ && read) {
        errno = IS_A_FILE_READ;
        fail();
      }
      if (!failed_ && !renameTemporaryFile(directory_, temporaryName_, finalName_)) fail();
      if (failed_) removeTemporaryFile(directory_, temporaryName_);
    }
    temporaryName_.clear();
  }
  closeDirectory();
  scratch_ = false;
  return !failed_;
}

void OutputFile::discard() {
  if (file_ && !standardOutput_) std::fclose(file_);
  if (file_ && standardOutput_) std::fflush(file_);
  file_ = nullptr;
  standardOutput_ = false;
  memory_ = false;
  buffer_.clear();
  if (!temporaryName_.empty()) removeTemporaryFile(directory_, temporaryName_);
  temporaryName_.clear();
  closeDirectory();
  scratch_ = false;
}
