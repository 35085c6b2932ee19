// Runs go side by side (-j), each on its own context: nothing a run changes
// may live outside it. The one exception is the table of temporary files
// that the signal handler reads, which holds its own lock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {
const char* const SHARED_ON_PURPOSE = "common/temporary_files.cpp";

// Variables defined at namespace scope (a line that starts with a type and
// a name and ends in a ';' or an initialiser) and static locals, neither
// const nor constexpr.
std::vector<std::string> mutableStatics(const std::filesystem::path& file) {
  static const std::regex namespaceScope(R"(^(static\s+)?[A-Za-z_][\w:<>, ]*[\s*&]+[A-Za-z_]\w*(\[[^\]]*\])*\s*(=[^(]*|\{[^}]*\})?;)");
  // Declarations of types: no state.
  static const std::regex declaration(R"(^\s*(enum|struct|class|union|return|typedef|friend)\b)");
  // A static member function (a parameter list closed before any '=' and
  // followed by its body) holds no state.
  static const std::regex staticLocal(R"(^\s+static\s+(?!const|constexpr|_)(?![^=]*\)\s*(\{|$))\S)");
  std::vector<std::string> found;
  std::ifstream in(file);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.find("const") != std::string::npos || line.rfind("namespace", 0) == 0 || line.rfind("using", 0) == 0 ||
        std::regex_search(line, declaration)) {
      continue;
    }
    if (std::regex_search(line, namespaceScope) || std::regex_search(line, staticLocal)) {
      found.push_back(file.filename().string() + ":" + std::to_string(number) + ": " + line);
    }
  }
  return found;
}

TEST(SharedState, NoMutableStateOutsideARun) {
  const std::filesystem::path src = std::filesystem::path(TORVDIS_SOURCE_DIR) / "src";
  std::vector<std::string> found;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    ++files;
    if (entry.path().generic_string().find(SHARED_ON_PURPOSE) != std::string::npos) continue;
    const std::vector<std::string> here = mutableStatics(entry.path());
    found.insert(found.end(), here.begin(), here.end());
  }
  EXPECT_GT(files, 50u);
  EXPECT_EQ(found, std::vector<std::string>{});
  // The check itself sees such a variable where there is one.
  EXPECT_EQ(mutableStatics(src / SHARED_ON_PURPOSE).size(), 2u);
}
}  // namespace
