#pragma once
// An output file that remembers whether every write reached the disk, so that
// no caller reports a file as created after a failed write or close.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/hex_text.h"

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates (truncates) the file; false when it cannot be created.
  bool open(const std::string& name);
  bool isOpen() const { return file_ != nullptr; }

  // Inline: the listing writes a dozen fragments per line.
  void write(std::string_view text) {
    if (!writable()) return;
    buffer_.append(text);
    flushWhenFull();
  }
  void write(const void* bytes, std::size_t count) {
    write(std::string_view(static_cast<const char*>(bytes), count));
  }
  void put(std::uint8_t byte) {
    if (!writable()) return;
    buffer_.push_back(static_cast<char>(byte));
    flushWhenFull();
  }
  // "%02X" and "%04X" written straight into the buffer.
  void writeHexByte(std::uint8_t value) {
    if (!writable()) return;
    appendHexByte(buffer_, value);
    flushWhenFull();
  }
  void writeHexWord(std::uint32_t value) {
    if (!writable()) return;
    appendHexWord(buffer_, value);
    flushWhenFull();
  }

  // Pushes everything written so far to the file; false when any write failed.
  bool flush();
  // Flushes and closes; false when any write or the close failed.
  // Closing a file that is not open succeeds.
  bool close();
  // Closes without caring about errors (used on paths that already failed).
  void discard();

  bool failed() const { return failed_; }
  const std::string& name() const { return name_; }
  // The errno of the first failure of open, write or close; 0 when unknown.
  int error() const { return error_; }

 private:
  static constexpr std::size_t FLUSH_THRESHOLD = 1 << 16;
  bool writable() {
    if (!file_) failed_ = true;
    return file_ != nullptr;
  }
  void flushWhenFull() {
    if (buffer_.size() >= FLUSH_THRESHOLD) flush();
  }
  void fail();

  std::FILE* file_ = nullptr;
  std::string name_;
  int error_ = 0;
  std::string buffer_;
  bool failed_ = false;
};
