/*
 * Tests that openFileForReading opens only regular files, and links that lead to one, and reports
 * an error code with readable text for everything else. It also tests that fileReadAt matches a
 * name to a FileRead by the file the name leads to rather than by its spelling. The fixture builds
 * a fresh temporary directory holding a plain file, a directory, a FIFO, a link to a device and a
 * link to the plain file, and TearDown removes it all.
 */
#include "common/file_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
class FileIdentityTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must stay a writable buffer
    // ending in exactly those six characters.
    std::string pattern = (fs::temp_directory_path() / "torvdis-identity-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(path("plain.h")) << "A EQU 1\n";
    fs::create_directory(path("dir"));
    // The FIFO and the link to /dev/zero are two non-regular kinds that must both come back as
    // NOT_A_REGULAR_FILE.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", path("device"));
    // The relative target resolves against the link's own directory, so link.h leads to plain.h.
    fs::create_symlink("plain.h", path("link.h"));
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(FileIdentityTest, OpensOnlyRegularFilesAndSaysWhy) {
  struct Case {
    std::string name;
    int error;  // 0 when the file opens
    std::string text;
  };
  const Case cases[] = {
      {"plain.h", 0, ""},
      {"link.h", 0, ""},
      {"dir", EISDIR, "Is a directory"},
      {"fifo", NOT_A_REGULAR_FILE, "not a regular file"},
      {"device", NOT_A_REGULAR_FILE, "not a regular file"},
      {"none.h", ENOENT, "No such file or directory"},
  };
  for (const Case& c : cases) {
    // -2 matches no expected value, so the check on error proves the call wrote it, including 0 on
    // success.
    int error = -2;
    std::FILE* file = openFileForReading(path(c.name), error);
    EXPECT_EQ(file != nullptr, c.error == 0) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    if (file) {
      // 'A' is the first byte SetUp wrote to plain.h, so reading it proves both names reached that
      // file.
      EXPECT_EQ(std::fgetc(file), 'A') << c.name;
      std::fclose(file);
    } else {
      EXPECT_EQ(readOpenFailureText(error), c.text) << c.name;
    }
  }
}

TEST_F(FileIdentityTest, FileReadAtNamesTheFirstFileTheNameLeadsTo) {
  const std::vector<FileRead> files = {{path("plain.h"), "the symbol file"}, {path("link.h"), "the included file"}};
  struct Case {
    std::string name;
    const FileRead* found;
  };
  const Case cases[] = {
      {path("plain.h"), &files[0]},
      {path("link.h"), &files[0]},                    // a link leads to the file itself
      {(dir_ / "dir" / ".." / "plain.h").string(), &files[0]},  // another spelling
      {path("none.h"), nullptr},
      {path("fifo"), nullptr},
  };
  // The result is compared as a pointer, so the check confirms which element of files was
  // returned.
  for (const Case& c : cases) EXPECT_EQ(fileReadAt(c.name, files), c.found) << c.name;
}
}  // namespace
