// Where a headless process finds a map the updater installed.
#include <gtest/gtest.h>

#include <string>

#include "host/headless/installed_map.hpp"
#include "temp_root.hpp"

namespace {

using testing_support::TempRoot;

// Runs a table of path files, addresses and map names through the folder lookup, each against its
// own temporary root, and compares the folder found, or none, with the expected one.
TEST(InstalledMap, TheFolderThePathFileNames) {
  struct Case {
    const char* name;
    const char* map_path;  // nullptr: no file
    const char* address;
    const char* map;
    const char* folder;  // below the root, "" for none
  };
  // Letter case is ignored when matching, and the result ends in the lower-case name whichever
  // side had the capital.
  const Case cases[] = {
      {"named", R"({"Lobby":"Res/maps"})", "1.2.3.4", "lobby", "Update/1.2.3.4/Res/maps/lobby"},
      {"named in other letters", R"({"lobby":"Res/maps"})", "1.2.3.4", "Lobby", "Update/1.2.3.4/Res/maps/lobby"},
      {"not named", R"({"other":"Res/maps"})", "1.2.3.4", "lobby", ""},
      {"no file", nullptr, "1.2.3.4", "lobby", ""},
      {"no object", "[1]", "1.2.3.4", "lobby", ""},
      {"a folder that climbs", R"({"lobby":"../../x"})", "1.2.3.4", "lobby", ""},
      {"an absolute folder", R"({"lobby":"/etc"})", "1.2.3.4", "lobby", ""},
      {"a map name that is a path", R"({"../x":"Res"})", "1.2.3.4", "../x", ""},
      {"an address that is a path", R"({"lobby":"Res"})", "..", "lobby", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root per case keeps "no file" from finding the file an earlier case wrote for the same
    // address.
    TempRoot root;
    // For the address "..", this resolves to the root itself, so a file does exist there and the
    // lookup must still return nothing.
    if (c.map_path) root.write(std::string("Update/") + c.address + "/MAP_PATH.JSON", c.map_path);
    const auto folder = host::installed_map_folder(root.path, c.address, c.map);
    EXPECT_EQ(folder ? folder->lexically_relative(root.path).generic_string() : "", c.folder);
  }
}

}  // namespace
