#include "common/file_identity.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

bool sameExistingFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

std::FILE* openFileForReading(const std::string& name) {
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) {
    errno = EISDIR;
    return nullptr;
  }
  errno = 0;
  return std::fopen(name.c_str(), "rb");
}
