// The README's set-up commands are the whole set-up of a bare Debian 12
// machine: every program the build and the tests run comes from a package
// that one of its install lines names (or from one such a package depends on
// directly, or from the base system every Debian machine has).
#include <fstream>
#include <map>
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

// The package that owns each program where Debian puts it, asked of dpkg by
// the name and, for a link (an alternative, a versioned name), by what it
// links to; none when no package does. dpkg is asked once: it is slow to start.
std::map<std::string, std::string> owners() {
  std::string script;
  for (const char* program : PROGRAMS) {
    script += std::string("for d in /usr/bin /bin /usr/sbin /sbin; do p=$d/") + program +
              "; [ -e $p ] && echo " + program + " $p \"$(readlink -f $p)\" && break; done\n";
  }
  const RunResult places = runShell("/", script);
  std::map<std::string, std::vector<std::string>> pathsOf;
  std::string paths;
  std::istringstream lines(places.output);
  // dpkg knows a file of the merged /usr by the name its package gave it.
  const auto otherName = [](const std::string& path) {
    return path.rfind("/usr", 0) == 0 ? path.substr(4) : "/usr" + path;
  };
  for (std::string program, path, target; lines >> program >> path >> target;) {
    pathsOf[program] = {path, otherName(path), target, otherName(target)};
    for (const std::string& name : pathsOf[program]) paths += " " + shellWord(name);
  }
  const RunResult asked = runShell("/", "dpkg -S" + paths + " 2>/dev/null");
  std::map<std::string, std::string> ownerOf;  // path -> package
  std::istringstream answers(asked.output);
  for (std::string line; std::getline(answers, line);) {
    const std::size_t colon = line.find(": ");
    if (line.rfind("diversion", 0) == 0 || colon == std::string::npos) continue;
    ownerOf[line.substr(colon + 2)] = line.substr(0, std::min(line.find(':'), colon));
  }
  std::map<std::string, std::string> found;
  for (const auto& [program, candidates] : pathsOf) {
    for (const std::string& name : candidates) {
      if (const auto it = ownerOf.find(name); it != ownerOf.end() && found.count(program) == 0) {
        found[program] = it->second;
      }
    }
  }
  return found;
}

TEST(Packages, EveryProgramComesFromAPackageTheReadmeInstalls) {
  const std::set<std::string> named = readmePackages();
  ASSERT_TRUE(named.count("g++") && named.count("cmake") && named.count("make")) << "the build's own tools";
  // What the named packages depend on directly comes with them.
  std::string list;
  for (const std::string& package : named) list += " " + shellWord(package);
  const RunResult depends = runShell("/", "dpkg-query -W -f='${Depends}, ${Pre-Depends}\\n'" + list +
                                              " | tr ',|' '\\n\\n' | sed 's/(.*//; s/:any//; s/ //g'");
  ASSERT_EQ(depends.status, 0) << "not every package the README names is installed";
  std::set<std::string> brought = named;
  std::istringstream lines(depends.output);
  for (std::string dependency; std::getline(lines, dependency);) brought.insert(dependency);
  const std::map<std::string, std::string> owner = owners();
  for (const char* program : PROGRAMS) {
    const auto found = owner.find(program);
    ASSERT_NE(found, owner.end()) << program << ": no installed Debian package provides it";
    const std::string& package = found->second;
    ASSERT_FALSE(package.empty()) << program << ": no installed Debian package provides it";
    if (brought.count(package) != 0) continue;
    // The base system: essential and required packages are on every machine.
    const RunResult base = runShell("/", "dpkg-query -W -f='${Essential} ${Priority}' " + shellWord(package));
    EXPECT_TRUE(base.output == "yes required" || base.output.find("required") != std::string::npos)
        << program << " comes from " << package << ", which the README's install lines do not name";
  }
}
}  // namespace
