// Includes point down the house: a room may use the rooms below it and
// never one above it or beside it, so each room can be built and tested with
// only what lies under it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace {
// Floors, lowest first; rooms on one floor do not use each other.
const std::map<std::string, int> FLOOR = {
    {"common", 0}, {"image", 1}, {"labels", 2}, {"z80", 3}, {"symbols", 3}, {"trace", 4}, {"listing", 5}, {"front", 6},
};

bool mayInclude(const std::string& room, const std::string& target) {
  if (room == target) return true;
  return FLOOR.at(target) < FLOOR.at(room);
}

TEST(IncludeOrder, RoomsTableAllowsOnlyArrowsThatPointDown) {
  EXPECT_TRUE(mayInclude("front", "listing"));
  EXPECT_TRUE(mayInclude("listing", "z80"));
  EXPECT_TRUE(mayInclude("listing", "trace"));
  EXPECT_TRUE(mayInclude("trace", "z80"));
  EXPECT_FALSE(mayInclude("trace", "listing"));
  EXPECT_TRUE(mayInclude("symbols", "labels"));
  EXPECT_TRUE(mayInclude("front", "trace"));
  EXPECT_FALSE(mayInclude("z80", "trace"));
  EXPECT_FALSE(mayInclude("listing", "front"));
  EXPECT_FALSE(mayInclude("z80", "symbols"));
  EXPECT_FALSE(mayInclude("common", "image"));
}

TEST(IncludeOrder, NoRoomIncludesARoomAboveOrBesideIt) {
  const std::filesystem::path src = std::filesystem::path(TORVDIS_SOURCE_DIR) / "src";
  const std::regex include(R"re(^\s*#\s*include\s*"([a-z0-9_]+)/)re");
  int filesRead = 0;
  for (const auto& [room, floor] : FLOOR) {
    (void)floor;
    ASSERT_TRUE(std::filesystem::is_directory(src / room)) << room;
    for (const auto& entry : std::filesystem::directory_iterator(src / room)) {
      std::ifstream in(entry.path());
      ASSERT_TRUE(in) << entry.path();
      ++filesRead;
      std::string line;
      int number = 0;
      while (std::getline(in, line)) {
        ++number;
        std::smatch match;
        if (!std::regex_search(line, match, include)) continue;
        const std::string target = match[1];
        ASSERT_TRUE(FLOOR.count(target) != 0) << entry.path() << ":" << number << " includes unknown room " << target;
        EXPECT_TRUE(mayInclude(room, target)) << entry.path() << ":" << number << ": " << room << " includes " << target;
      }
    }
  }
  EXPECT_GT(filesRead, 0);
}
}  // namespace
