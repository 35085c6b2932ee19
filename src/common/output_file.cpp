#include "common/output_file.h"

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& name) {
  discard();
  file_ = std::fopen(name.c_str(), "wb");
  failed_ = false;
  buffer_.clear();
  return file_ != nullptr;
}

bool OutputFile::flush() {
  if (!file_) return !failed_;
  if (!buffer_.empty()) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  if (std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

bool OutputFile::close() {
  if (!file_) return !failed_;
  flush();
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

void OutputFile::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  buffer_.clear();
}
