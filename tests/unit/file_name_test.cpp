/*
 * Tests extensionOf and withExtension on paths where dots sit in directory names, lead the file
 * name or end it. It also checks the shape of names from temporaryFileName and how escapedName
 * rewrites control bytes.
 */
#include "common/file_name.h"

#include <gtest/gtest.h>

#include "common/temporary_files.h"

namespace {
TEST(FileName, OnlyTheFileNameHasAnExtension) {
  // A leading dot of the file name (.profile, ..prog) starts no extension, and a dot in a
  // directory never does.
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
  // An empty extension only strips the old one.
  EXPECT_EQ(withExtension("tape.cmt", ""), "tape");
}

TEST(TemporaryFiles, NameIsShortHiddenAndOneOfItsOwn) {
  const std::string name = temporaryFileName(999);
  EXPECT_EQ(name.rfind(".torv", 0), 0u) << name;
  EXPECT_EQ(name.find('/'), std::string::npos) << name;
  EXPECT_LE(name.size(), 32u) << name;
  // Different arguments must give different names.
  EXPECT_NE(name, temporaryFileName(998));
}

TEST(FileName, ControlCharactersAreEscaped) {
  EXPECT_EQ(escapedName("x\n\tDB\t0FFH\n;.bin"), "x\\x0A\\tDB\\t0FFH\\x0A;.bin");
  // 0x7F and control bytes without a short form become \x with two uppercase hex digits, so \r is
  // \x0D.
  EXPECT_EQ(escapedName(std::string("a\x7F\x01\r", 4)), "a\\x7F\\x01\\x0D");
  // Bytes from 0x80 up pass unchanged, so UTF-8 letters survive.
  EXPECT_EQ(escapedName("caf\xC3\xA9 [1].bin"), "caf\xC3\xA9 [1].bin");
}
}  // namespace
