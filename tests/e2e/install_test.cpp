// `cmake --install` of this build into a fresh prefix: the program without
// its debugging symbols, the manual page and the README.
#include <filesystem>

#include "e2e_support.h"

namespace fs = std::filesystem;

TEST(Install, StrippedProgramManualPageAndReadme) {
  ScratchDir dir;
  const fs::path prefix = dir.path() / "prefix";
  const RunResult install = runShell(dir.path(), "cmake --install " + shellWord(TORVDIS_BUILD_DIR) + " --prefix " +
                                                     shellWord(prefix.string()) + " 2>&1");
  ASSERT_EQ(install.status, 0) << install.output;
  const fs::path program = prefix / "bin" / "torvdis";
  ASSERT_TRUE(fs::exists(program)) << install.output;
  EXPECT_TRUE(fs::exists(prefix / "share" / "man" / "man1" / "torvdis.1")) << install.output;
  ASSERT_TRUE(fs::exists(prefix / "share" / "doc" / "torvdis" / "README.md")) << install.output;
  EXPECT_EQ(fs::file_size(prefix / "share" / "doc" / "torvdis" / "README.md"),
            fs::file_size(fs::path(TORVDIS_SOURCE_DIR) / "README.md"));
  // The installed program runs.
  const RunResult version = runShell(dir.path(), shellWord(program.string()) + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, BANNER);
  if (TORVDIS_STRIPPED_INSTALL == 0) GTEST_SKIP() << "a sanitizer or fuzz build installs its program as built";
  // No symbol table left: readelf lists no .symtab section, and the program
  // is far smaller than the one the build keeps.
  const RunResult sections = runShell(dir.path(), "readelf -S " + shellWord(program.string()));
  ASSERT_EQ(sections.status, 0) << sections.output;
  EXPECT_NE(sections.output.find(".text"), std::string::npos) << sections.output;
  EXPECT_EQ(sections.output.find(".symtab"), std::string::npos) << sections.output;
  EXPECT_EQ(sections.output.find(".debug_info"), std::string::npos) << sections.output;
  EXPECT_LT(fs::file_size(program), fs::file_size(TORVDIS_BINARY));
}
