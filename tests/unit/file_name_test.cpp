#include "common/file_name.h"

#include <gtest/gtest.h>

#include "common/temporary_files.h"

namespace {
TEST(FileName, OnlyTheFileNameHasAnExtension) {
  const struct {
    const char* path;
    const char* extension;
    const char* withLst;
  } cases[] = {
      {"prog.bin", ".bin", "prog.lst"},
      {"prog", "", "prog.lst"},
      {"a.b.bin", ".bin", "a.b.lst"},
      {"prog.", ".", "prog.lst"},
      {"projects.old/rom", "", "projects.old/rom.lst"},
      {"projects.old/rom.bin", ".bin", "projects.old/rom.lst"},
      {"./prog", "", "./prog.lst"},
      {"../prog", "", "../prog.lst"},
      {".profile", "", ".profile.lst"},
      {"dir/..prog", "", "dir/..prog.lst"},
      {"dir/.hidden.bin", ".bin", "dir/.hidden.lst"},
      {"/abs/x.y/z.BIN", ".BIN", "/abs/x.y/z.lst"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extensionOf(c.path), c.extension) << c.path;
    EXPECT_EQ(withExtension(c.path, ".lst"), c.withLst) << c.path;
  }
  EXPECT_EQ(withExtension("tape.cmt", ""), "tape");
}

TEST(TemporaryFiles, NameIsShortAndBesideTheOutput) {
  const std::string longName(255, 'x');
  std::string inDirectory = "dir.d/";
  inDirectory += longName;
  for (const std::string& output : {longName, inDirectory, std::string("out.lst")}) {
    const std::string name = temporaryNameBeside(output, 999);
    const std::size_t slash = output.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : output.substr(0, slash + 1);
    EXPECT_EQ(name.substr(0, directory.size()), directory) << output;
    EXPECT_LE(name.size() - directory.size(), 32u) << name;
    EXPECT_NE(name, temporaryNameBeside(output, 998));
  }
}
}  // namespace
