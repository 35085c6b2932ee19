#pragma once
// The program reads and writes files by name in the current directory
// ("symbol.h", includes, outputs). Every fuzzer process works in a directory
// of its own, so that runs side by side do not meet and nothing is left in
// the directory it was started from. The process stays in it only while one
// input runs: libFuzzer reads and writes its corpus by relative names.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

class ScratchDirectory {
 public:
  // Creates the directory on the first call and moves into it until the
  // returned visit ends.
  class Visit {
   public:
    explicit Visit(const ScratchDirectory& directory) : home_(open(".", O_RDONLY | O_DIRECTORY)) {
      if (home_ < 0 || chdir(directory.path_.c_str()) != 0) fail("scratch directory");
    }
    ~Visit() {
      if (fchdir(home_) != 0) fail("working directory");
      close(home_);
    }
    ScratchDirectory& directory() const { return ScratchDirectory::instance(); }
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;

   private:
    int home_;
  };
  static Visit enter() { return Visit(instance()); }

  // Writes a file in the directory; a fuzzer without its files would test
  // nothing, so a failure ends the process.
  static void writeFile(const std::string& name, std::string_view content) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok && !content.empty()) ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
      std::perror(name.c_str());
      std::abort();
    }
  }

  // Empties the directory, so that one input does not see another's files.
  void clear() const {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      std::filesystem::remove_all(entry.path());
    }
  }

  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

 private:
  static ScratchDirectory& instance() {
    static ScratchDirectory directory;
    return directory;
  }
  [[noreturn]] static void fail(const char* what) {
    std::perror(what);
    std::abort();
  }
  ScratchDirectory() {
    // In memory where the system has such a place: on a disk, every
    // rewritten file waits for its blocks, and that would be most of the run.
    std::error_code ignored;
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory, ignored) ? memory : std::filesystem::temp_directory_path();
    std::string pattern = (parent / "torvdis-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fail("scratch directory");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::filesystem::path path_;
};
