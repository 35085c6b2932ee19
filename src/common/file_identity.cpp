/*
 * Answers questions about files through std::filesystem and stat: whether two names reach one
 * file, which device and inode an open file has, and which of the run's read files a name or
 * identity matches. It also decides whether a name may be opened for reading or written as an
 * output. Failures come back as errno values or the negative reasons NOT_A_REGULAR_FILE and
 * IS_A_FILE_READ.
 */
#include "common/file_identity.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

bool sameExistingFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // The error_code form does not throw; any error, such as a name that does not exist, gives
  // false.
  return std::filesystem::equivalent(a, b, error) && !error;
}

FileIdentity identityOf(std::FILE* file) {
  struct stat status {};
  // With no file or a failed fstat, the identity stays unknown, and fileReadWithIdentity never
  // matches an unknown one.
  if (file == nullptr || ::fstat(fileno(file), &status) != 0) return {};
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), true};
}

const FileRead* fileReadWithIdentity(std::uint64_t device, std::uint64_t inode, const std::vector<FileRead>& files) {
  for (const FileRead& file : files) {
    if (file.identity.known && file.identity.device == device && file.identity.inode == inode) return &file;
  }
  return nullptr;
}

const FileRead* fileReadAt(const std::string& name, const std::vector<FileRead>& files) {
  for (const FileRead& file : files) {
    // The same name also when the file is not there (yet).
    if (name == file.name || sameExistingFile(name, file.name)) return &file;
  }
  return nullptr;
}

std::FILE* openFileForReading(const std::string& name, int& error) {
  std::error_code status;
  const std::filesystem::file_type type = std::filesystem::status(name, status).type();
  if (type == std::filesystem::file_type::directory) {
    error = EISDIR;
    return nullptr;
  }
  // A missing file is left to the open, which names the cause.
  if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) {
    // A failed status reports its errno; a FIFO, socket or device has none and gets
    // NOT_A_REGULAR_FILE.
    error = status ? status.value() : NOT_A_REGULAR_FILE;
    return nullptr;
  }
  // Cleared so that a failed fopen which sets no errno reports 0, which readOpenFailureText words
  // as "cannot be opened".
  errno = 0;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  error = file ? 0 : errno;
  return file;
}

std::string readOpenFailureText(int error) {
  if (error == NOT_A_REGULAR_FILE) return "not a regular file";
  if (error == IS_A_FILE_READ) return "a file the run read";
  return error != 0 ? std::strerror(error) : "cannot be opened";
}

int outputTypeError(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code status;
  const fs::file_type type = fs::status(name, status).type();
  // A name that does not exist yet may still be created as an output.
  if (type == fs::file_type::not_found || type == fs::file_type::regular) return 0;
  if (type == fs::file_type::directory) return EISDIR;
  if (type == fs::file_type::character) {
    // The device itself, by its number: a link or another node of it counts.
    struct stat device {};
    struct stat known {};
    if (::stat(name.c_str(), &device) == 0) {
      // A character device counts as /dev/null or /dev/full only when its device number st_rdev
      // equals theirs; any other device falls through to NOT_A_REGULAR_FILE.
      for (const char* keeper : {"/dev/null", "/dev/full"}) {
        if (::stat(keeper, &known) == 0 && S_ISCHR(known.st_mode) && known.st_rdev == device.st_rdev) return 0;
      }
    }
  }
  // A failed status gives its errno; FIFOs, sockets, block devices and other character devices
  // give NOT_A_REGULAR_FILE.
  return status ? status.value() : NOT_A_REGULAR_FILE;
}
