#include "common/file_identity.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

bool sameExistingFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

bool sameAsAnyFile(const std::string& name, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    if (sameExistingFile(name, file)) return true;
  }
  return false;
}

std::FILE* openFileForReading(const std::string& name) {
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) {
    errno = EISDIR;
    return nullptr;
  }
  if (!std::filesystem::is_regular_file(name, error)) {
    errno = error ? error.value() : EINVAL;
    return nullptr;
  }
  errno = 0;
  return std::fopen(name.c_str(), "rb");
}
