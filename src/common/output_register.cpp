#include "common/output_register.h"

#include <filesystem>
#include <system_error>

#include "common/file_identity.h"

namespace fs = std::filesystem;

namespace {
// More links than this in a row are a loop; the name is then taken as it is.
constexpr int LINK_LIMIT = 40;

// The file a name leads to after following its links, as a path of its own.
std::string placeOf(const std::string& name) {
  fs::path path = name;
  std::error_code error;
  for (int i = 0; i < LINK_LIMIT && fs::is_symlink(path, error); ++i) {
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  const fs::path canonical = fs::weakly_canonical(path, error);
  return error ? fs::absolute(path, error).lexically_normal().string() : canonical.string();
}
}  // namespace

const OutputClaim* OutputRegister::claim(const std::string& name, const std::string& role) {
  const std::string place = placeOf(name);
  for (const OutputClaim& claim : claims_) {
    if (claim.name == name || claim.place == place || sameExistingFile(claim.name, name)) return &claim;
  }
  claims_.push_back({name, role, place});
  return nullptr;
}
