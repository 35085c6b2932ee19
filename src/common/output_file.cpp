#include "common/output_file.h"

namespace {
constexpr std::size_t FLUSH_THRESHOLD = 1 << 16;
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& name) {
  discard();
  file_ = std::fopen(name.c_str(), "wb");
  failed_ = false;
  buffer_.clear();
  return file_ != nullptr;
}

void OutputFile::write(std::string_view text) {
  if (!file_) {
    failed_ = true;
    return;
  }
  buffer_.append(text);
  if (buffer_.size() >= FLUSH_THRESHOLD) flush();
}

void OutputFile::write(const void* bytes, std::size_t count) {
  write(std::string_view(static_cast<const char*>(bytes), count));
}

void OutputFile::put(std::uint8_t byte) {
  char c = static_cast<char>(byte);
  write(std::string_view(&c, 1));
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
