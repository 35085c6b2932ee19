#include "common/output_file.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/file_identity.h"
#include "common/temporary_files.h"

namespace fs = std::filesystem;

namespace {
// More links than this in a row are a loop; the name is then taken as it is.
constexpr int LINK_LIMIT = 40;
// What a replaced file passes on to its replacement (see the header).
constexpr mode_t KEPT_PERMISSIONS = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

// The file a name leads to after following its links.
fs::path linkTarget(const std::string& name) {
  fs::path path = name;
  std::error_code error;
  for (int i = 0; i < LINK_LIMIT && fs::is_symlink(path, error); ++i) {
    fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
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
  if (!opened) fail();
  return opened;
}

bool OutputFile::openStandardOutput(const std::string& name) {
  discard();
  name_ = name;
  failed_ = false;
  error_ = 0;
  buffer_.reserve(FLUSH_THRESHOLD + FLUSH_THRESHOLD / 16);
  file_ = stdout;
  standardOutput_ = true;
  return true;
}

void OutputFile::fail() {
  if (!failed_) error_ = errno;
  failed_ = true;
}

bool OutputFile::openTemporary(const std::string& name, bool scratch) {
  const std::string target = linkTarget(name).string();
  if (!scratch) {
    if (const int refused = outputTypeError(target)) {
      errno = refused;
      return false;
    }
  }
  struct stat old {};
  const bool exists = !scratch && ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    // One of the devices that keep nothing: written in place.
    file_ = std::fopen(target.c_str(), "wb");
    return file_ != nullptr;
  }
  if (exists) {
    // A file that may not be written is not replaced either; opening it to
    // append changes nothing in it.
    const int probe = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (probe < 0) return false;
    ::close(probe);
  }
  const mode_t mode = exists ? old.st_mode & KEPT_PERMISSIONS : KEPT_PERMISSIONS;
  const int fd = createTemporaryFile(target, mode, temporaryName_);
  if (fd < 0) return false;
  // Gives the temporary up and keeps the errno of the step that failed.
  const auto abandon = [&] {
    const int error = errno;
    ::close(fd);
    removeTemporaryFile(temporaryName_);
    temporaryName_.clear();
    errno = error;
    return false;
  };
  // The umask had its say in the creation; a replacement keeps the old bits.
  if (exists && fchmod(fd, mode) != 0) return abandon();
  file_ = fdopen(fd, scratch ? "w+b" : "wb");
  if (!file_) return abandon();
  scratch_ = scratch;
  finalName_ = target;
  return true;
}

bool OutputFile::flush() {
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
  if (!file_) return !failed_;
  flush();
  errno = 0;
  if (!standardOutput_ && std::fclose(file_) != 0) fail();
  file_ = nullptr;
  standardOutput_ = false;
  if (!temporaryName_.empty()) {
    if (scratch_) {
      removeTemporaryFile(temporaryName_);
    } else {
      if (!failed_ && !renameTemporaryFile(temporaryName_, finalName_)) fail();
      if (failed_) removeTemporaryFile(temporaryName_);
    }
    temporaryName_.clear();
  }
  scratch_ = false;
  return !failed_;
}

void OutputFile::discard() {
  if (file_ && !standardOutput_) std::fclose(file_);
  if (file_ && standardOutput_) std::fflush(file_);
  file_ = nullptr;
  standardOutput_ = false;
  buffer_.clear();
  if (!temporaryName_.empty()) removeTemporaryFile(temporaryName_);
  temporaryName_.clear();
  scratch_ = false;
}
