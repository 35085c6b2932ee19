#include "common/output_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// More links than this in a row are a loop; the name is then taken as it is.
constexpr int LINK_LIMIT = 40;
// Tries of temporary names before giving up; each try is exclusive, so a
// name another process holds is passed over, never opened.
constexpr int TEMPORARY_TRIES = 1000;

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

bool OutputFile::open(const std::string& name) {
  discard();
  name_ = name;
  failed_ = false;
  error_ = 0;
  errno = 0;
  // Room for a whole block at once: grown step by step, the buffer would be
  // copied and fresh memory touched on every step.
  buffer_.reserve(FLUSH_THRESHOLD + FLUSH_THRESHOLD / 16);
  const bool opened = openTemporary(name);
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

bool OutputFile::openTemporary(const std::string& name) {
  const fs::path target = linkTarget(name);
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    if (fs::is_directory(status)) {
      errno = EISDIR;
      return false;
    }
    file_ = std::fopen(target.c_str(), "wb");
    return file_ != nullptr;
  }
  if (fs::is_regular_file(status)) {
    // A file that may not be written is not replaced either; opening it to
    // append changes nothing in it.
    std::FILE* probe = std::fopen(target.c_str(), "ab");
    if (!probe) return false;
    std::fclose(probe);
  }
  for (int i = 0; i < TEMPORARY_TRIES && !file_; ++i) {
    const std::string candidate = target.string() + ".~" + std::to_string(i);
    // "x": created here and now, never an existing file or a link.
    file_ = std::fopen(candidate.c_str(), "wbx");
    if (file_) temporaryName_ = candidate;
    else if (errno != EEXIST) break;
  }
  if (!file_) return false;
  finalName_ = target.string();
  if (fs::is_regular_file(status)) {
    // The replacement keeps the access rights of the file it replaces.
    fs::permissions(temporaryName_, status.permissions(), error);
  }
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

bool OutputFile::close() {
  if (!file_) return !failed_;
  flush();
  errno = 0;
  if (!standardOutput_ && std::fclose(file_) != 0) fail();
  file_ = nullptr;
  standardOutput_ = false;
  if (!temporaryName_.empty()) {
    if (!failed_ && std::rename(temporaryName_.c_str(), finalName_.c_str()) != 0) fail();
    if (failed_) std::remove(temporaryName_.c_str());
    temporaryName_.clear();
  }
  return !failed_;
}

void OutputFile::discard() {
  if (file_ && !standardOutput_) std::fclose(file_);
  if (file_ && standardOutput_) std::fflush(file_);
  file_ = nullptr;
  standardOutput_ = false;
  buffer_.clear();
  if (!temporaryName_.empty()) std::remove(temporaryName_.c_str());
  temporaryName_.clear();
}
