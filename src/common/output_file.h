#pragma once
// An output file that is written whole or not at all. The bytes go to a
// temporary file beside the final name (created new, under a name of its
// own: see common/temporary_files.h), which takes that name only after
// every write and the close succeeded; until then a file of that name stays
// as it was, and a failed or abandoned output leaves nothing behind, nor
// does a run ended by an interrupt or termination signal.
//
// The output is placed by a descriptor of its directory, opened once when
// the output is opened: the temporary is created, renamed and removed there,
// so that a directory moved meanwhile keeps nothing behind. Given the files
// the run read (guardAgainst), the output refuses to replace any of them,
// asked as it is opened and again just before it takes its name, by the
// file's device and inode, whatever links lead there by then.
//
// A replaced file passes on its read and write permissions and nothing
// else: no set-user-ID, set-group-ID or sticky bit, and no execute bit (an
// output is data, never a program to run); a new file gets read and write
// permission as the umask allows.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_identity.h"
#include "common/hex_text.h"

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates the temporary file for `name`; false when it cannot be created.
  // A name that is a symbolic link is written through to the file the link
  // leads to. /dev/null and /dev/full are written in place: there is no
  // content there to keep. Any other name that is not a regular file is
  // refused (error() EISDIR or NOT_A_REGULAR_FILE).
  bool open(const std::string& name);
  // The files the run read, which this output never replaces (error()
  // IS_A_FILE_READ); kept by reference for every later open and close.
  void guardAgainst(const std::vector<FileRead>& files) { guard_ = &files; }
  // Creates a scratch file beside `name` that never takes a name of its
  // own: written, read back with readBack, removed by discard, close or the
  // end of the object.
  bool openScratch(const std::string& name);
  // The scratch file from its start, for reading what was written; nullptr
  // when a write failed.
  std::FILE* readBack();
  // Keeps everything written in memory (heldText), for a text that is put
  // together before it goes anywhere; `name` is for the messages.
  void openInMemory(const std::string& name);
  bool inMemory() const { return memory_; }
  const std::string& heldText() const { return buffer_; }
  // Writes to the standard output instead of a file, under `name` for the
  // messages; closing it flushes it and leaves it open. `available` false
  // (the program was started with standard output closed) fails the open
  // with EBADF.
  bool openStandardOutput(const std::string& name, bool available = true);
  bool isOpen() const { return file_ != nullptr || memory_; }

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
  // Flushes, closes and puts the file in place under its final name; false
  // when any write, the close or the renaming failed (nothing is then left
  // under either name). Closing a file that is not open succeeds.
  bool close();
  // Drops the output without caring about errors (used on paths that already
  // failed); the final name keeps whatever it held before.
  void discard();

  bool failed() const { return failed_; }
  const std::string& name() const { return name_; }
  // The errno of the first failure of open, write or close; 0 when unknown.
  int error() const { return error_; }

 private:
  static constexpr std::size_t FLUSH_THRESHOLD = 1 << 16;
  bool writable() {
    if (!file_ && !memory_) failed_ = true;
    return file_ != nullptr || memory_;
  }
  void flushWhenFull() {
    if (buffer_.size() >= FLUSH_THRESHOLD && !memory_) flush();
  }
  void fail();
  bool openAs(const std::string& name, bool scratch);
  bool openTemporary(const std::string& name, bool scratch);
  bool findPlace(const std::string& name);
  bool isFileRead(bool& read);
  void closeDirectory();

  std::FILE* file_ = nullptr;
  std::string name_;
  int error_ = 0;
  std::string buffer_;
  int directory_ = -1;         // where the output goes, held open
  std::string finalName_;      // its name in that directory
  std::string temporaryName_;  // empty when the output is written in place
  const std::vector<FileRead>* guard_ = nullptr;
  bool memory_ = false;        // kept in buffer_, never written
  bool scratch_ = false;       // a scratch file: removed, never renamed
  bool standardOutput_ = false;
  bool failed_ = false;
};
