/*
 * OutputFile writes into a temporary file beside its target, and the target keeps its old content
 * until close puts the new text in its place. A discard, or an OutputFile destroyed without close,
 * leaves the old file alone. These tests also check which targets open refuses and what error()
 * then gives, and that a scratch file can be read back and is removed. Each test gets a fresh
 * directory from SetUp, and names() lists that directory, so every test can check that no
 * temporary file was left behind.
 */
#include "common/output_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/file_identity.h"

namespace fs = std::filesystem;

namespace {
class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "torvdis-output-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so it needs the string's own writable buffer; a null
    // return stops the test before dir_ is set.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    name_ = (dir_ / "out.lst").string();
  }
  // remove_all also takes away any temporary file that a failing test left behind.
  void TearDown() override { fs::remove_all(dir_); }

  void put(const std::string& text) { std::ofstream(name_, std::ios::binary) << text; }
  std::string content() {
    std::ifstream in(name_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::set<std::string> names() {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) found.insert(entry.path().filename().string());
    return found;
  }

  fs::path dir_;
  std::string name_;
};

TEST_F(OutputFileTest, OldContentStaysUntilTheClose) {
  put("old");
  OutputFile out;
  ASSERT_TRUE(out.open(name_));
  out.write("new text");
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(content(), "old");
  // A flush sends the text to the temporary file only; the output is still the old file.
  EXPECT_EQ(names().size(), 2u) << "the temporary file sits beside the output";
  ASSERT_TRUE(out.close());
  EXPECT_EQ(content(), "new text");
  EXPECT_EQ(names(), std::set<std::string>{"out.lst"});
}

TEST_F(OutputFileTest, DiscardedOrAbandonedOutputLeavesTheOldFile) {
  put("old");
  {
    OutputFile out;
    ASSERT_TRUE(out.open(name_));
    out.write("half");
    // The first block discards before destruction; the second is destroyed with neither close nor
    // discard, and neither may touch out.lst.
    out.discard();
  }
  {
    OutputFile out;
    ASSERT_TRUE(out.open(name_));
    out.write("half");
  }
  EXPECT_EQ(content(), "old");
  EXPECT_EQ(names(), std::set<std::string>{"out.lst"});
}

TEST_F(OutputFileTest, DirectoryOrMissingDirectoryCannotBeOpened) {
  OutputFile out;
  fs::create_directory(dir_ / "sub");
  EXPECT_FALSE(out.open((dir_ / "sub").string()));
  EXPECT_FALSE(out.open((dir_ / "none" / "x.lst").string()));
  // Neither failed open may leave a file behind, so only "sub" is listed.
  EXPECT_EQ(names(), std::set<std::string>{"sub"});
}

TEST_F(OutputFileTest, FileThatMayNotBeWrittenIsNotReplaced) {
  // The superuser passes permission checks, so this refusal cannot be provoked.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  put("old");
  fs::permissions(name_, fs::perms::owner_read);
  OutputFile out;
  EXPECT_FALSE(out.open(name_));
  EXPECT_EQ(content(), "old");
  EXPECT_EQ(names(), std::set<std::string>{"out.lst"});
}

// The same refusal for everyone, the superuser too: a program that is
// running may not be written (ETXTBSY), whatever the permission bits say.
TEST_F(OutputFileTest, FileThatIsARunningProgramIsNotReplaced) {
  const char* program = "/bin/sleep";
  // A private copy of sleep, made executable, so the test can run it and owns the file it then
  // tries to replace.
  fs::copy_file(program, name_);
  fs::permissions(name_, fs::perms::owner_all);
  const std::string old = content();
  ASSERT_FALSE(old.empty());
  char* const argv[] = {name_.data(), const_cast<char*>("30"), nullptr};
  pid_t running = 0;
  // posix_spawn returns once the program runs, so its file is busy from here on.
  ASSERT_EQ(posix_spawn(&running, name_.c_str(), nullptr, nullptr, argv, environ), 0);
  // If a plain write open succeeds, the premise does not hold; the child is killed and reaped
  // before skipping so it cannot outlive the test.
  const int probe = ::open(name_.c_str(), O_WRONLY | O_APPEND);
  if (probe >= 0) {
    ::close(probe);
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
    GTEST_SKIP() << "this kernel lets a running program be written";
  }
  OutputFile out;
  EXPECT_FALSE(out.open(name_));
  EXPECT_EQ(out.error(), ETXTBSY);
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  EXPECT_EQ(content(), old);
  EXPECT_EQ(names(), std::set<std::string>{"out.lst"});
}

TEST_F(OutputFileTest, ScratchFileIsReadBackAndLeavesNothing) {
  {
    OutputFile scratch;
    ASSERT_TRUE(scratch.openScratch(name_));
    scratch.write("body text");
    std::FILE* back = scratch.readBack();
    ASSERT_NE(back, nullptr);
    char text[16] = {};
    // The buffer is zeroed and larger than the 9 bytes of "body text", so the text stays
    // NUL-terminated for EXPECT_STREQ.
    EXPECT_EQ(std::fread(text, 1, sizeof text, back), 9u);
    EXPECT_STREQ(text, "body text");
    EXPECT_EQ(names().size(), 1u) << "the scratch file sits beside the output";
  }
  // Once the scratch OutputFile is destroyed, its file is gone, and no out.lst was ever made from
  // it.
  EXPECT_TRUE(names().empty());
}

TEST_F(OutputFileTest, FifoOrDeviceOtherThanNullAndFullIsRefused) {
  ASSERT_EQ(mkfifo(name_.c_str(), 0600), 0);
  OutputFile out;
  EXPECT_FALSE(out.open(name_));
  EXPECT_EQ(out.error(), NOT_A_REGULAR_FILE);
  fs::remove(name_);
  // The same OutputFile is reused after each refusal: /dev/zero is refused like the FIFO, while
  // /dev/null opens and closes with success.
  fs::create_symlink("/dev/zero", name_);
  EXPECT_FALSE(out.open(name_));
  fs::remove(name_);
  fs::create_symlink("/dev/null", name_);
  EXPECT_TRUE(out.open(name_));
  out.write("gone");
  EXPECT_TRUE(out.close());
  EXPECT_EQ(names(), std::set<std::string>{"out.lst"});
}

TEST_F(OutputFileTest, FailedWriteToADeviceKeepsTheLink) {
  fs::create_symlink("/dev/full", name_);
  OutputFile out;
  ASSERT_TRUE(out.open(name_));
  out.write("bytes");
  // Writes to /dev/full fail, which shows in close's result; the link must stay a symlink rather
  // than being replaced by a regular file.
  EXPECT_FALSE(out.close());
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(name_)));
  EXPECT_EQ(names(), std::set<std::string>{"out.lst"});
}
}  // namespace
