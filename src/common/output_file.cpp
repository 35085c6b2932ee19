#include "common/output_file.h"

#include <cerrno>

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& name) {
  discard();
  name_ = name;
  failed_ = false;
  error_ = 0;
  buffer_.clear();
  errno = 0;
  file_ = std::fopen(name.c_str(), "wb");
  if (!file_) fail();
  return file_ != nullptr;
}

void OutputFile::fail() {
  if (!failed_) error_ = errno;
  failed_ = true;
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
  if (std::fclose(file_) != 0) fail();
  file_ = nullptr;
  return !failed_;
}

void OutputFile::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  buffer_.clear();
}
