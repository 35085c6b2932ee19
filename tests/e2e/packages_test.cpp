// The README's set-up commands are the whole set-up of a bare Debian 12
// machine: every program the build and the tests run comes from a package
// that one of its install lines names (or from one such a package depends on
// directly, or from the base system every Debian machine has).
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {
// What the build and the tests call by name (the shell's builtins aside).
const char* const PROGRAMS[] = {
    // the build
    "cmake", "ctest", "make", "c++",
    // the tests and the README's tested blocks
    "sh", "bash", "git", "groff", "col", "ldd", "readelf", "awk", "timeout", "iconv", "cmp", "mktemp", "tr", "head",
    "tail", "sort", "pasmo", "z80asm", "sdasz80", "sdldz80", "makebin", "z80-unknown-coff-objdump",
    "z80-unknown-coff-objcopy", "srec_cat", "srec_cmp", "convert", "identify", "tidy", "chromium", "dz80"};

// The packages the README's apt-get lines install.
std::set<std::string> readmePackages() {
  std::ifstream in(std::string(TORVDIS_SOURCE_DIR) + "/README.md");
  std::set<std::string> packages;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t at = line.find("apt-get install -y ");
    if (at == std::string::npos) continue;
    std::istringstream words(line.substr(at + 19));
    std::string word;
    while (words >> word && word != "&&") packages.insert(word);
  }
  return packages;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The package that owns the program where Debian puts it, asked of dpkg by
// the name and, for a link (an alternative, a versioned name), by what it
// links to; empty when none does.
std::string owner(const std::string& program) {
  for (const char* directory : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"}) {
    const std::string path = directory + program;
    const RunResult found = runShell("/", "test -e " + shellWord(path));
    if (found.status != 0) continue;
    for (const std::string& name : {path, std::string("\"$(readlink -f ") + shellWord(path) + ")\""}) {
      const RunResult asked = runShell("/", "dpkg -S " + name + " 2>/dev/null | grep -v '^diversion'");
      if (asked.status == 0 && !asked.output.empty()) return firstLine(asked.output).substr(0, asked.output.find(':'));
    }
  }
  return "";
}

TEST(Packages, EveryProgramComesFromAPackageTheReadmeInstalls) {
  const std::set<std::string> named = readmePackages();
  ASSERT_TRUE(named.count("g++") && named.count("cmake") && named.count("make")) << "the build's own tools";
  // What the named packages depend on directly comes with them.
  std::set<std::string> brought = named;
  for (const std::string& package : named) {
    const RunResult depends = runShell("/", "dpkg-query -W -f='${Depends}, ${Pre-Depends}' " + shellWord(package) +
                                                " | tr ',|' '\\n\\n' | sed 's/(.*//; s/:any//; s/ //g'");
    ASSERT_EQ(depends.status, 0) << package << " is not installed";
    std::istringstream lines(depends.output);
    for (std::string dependency; std::getline(lines, dependency);) brought.insert(dependency);
  }
  for (const char* program : PROGRAMS) {
    const std::string package = owner(program);
    ASSERT_FALSE(package.empty()) << program << ": no installed Debian package provides it";
    if (brought.count(package) != 0) continue;
    // The base system: essential and required packages are on every machine.
    const RunResult base = runShell("/", "dpkg-query -W -f='${Essential} ${Priority}' " + shellWord(package));
    EXPECT_TRUE(base.output == "yes required" || base.output.find("required") != std::string::npos)
        << program << " comes from " << package << ", which the README's install lines do not name";
  }
}
}  // namespace
