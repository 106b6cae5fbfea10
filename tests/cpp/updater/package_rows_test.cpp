// Reading the package service's answers and building names and folders
// from its rows, hostile names and paths included.
#include "updater/service/package_rows.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using updater::split_update_info;

TEST(PackageRows, UpdateInfoAnswersSplitIntoHeadAndRows) {
  struct Case {
    const char* name;
    std::string body;
    bool ok;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"ending with CRLF", "v1\r\nb\r\n{\"a\":1}\r\n{\"b\":2}\r\n", true, {"{\"a\":1}", "{\"b\":2}"}},
      {"last row without CRLF", "v1\r\nb\r\n{\"a\":1}", true, {"{\"a\":1}"}},
      {"text after an empty line", "v1\r\nb\r\n{\"a\":1}\r\n\r\n{\"b\":2}", true, {"{\"a\":1}"}},
      {"only a version line", "v1\r\n", true, {}},
      {"no CRLF at all", "v1", false, {}},
      {"empty", "", false, {}},
      {"a bare LF is not a separator", "v1\nb\r\nbuf\r\n{\"a\":1}", true, {"{\"a\":1}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = split_update_info(c.body);
    ASSERT_EQ(lines.has_value(), c.ok);
    if (lines) {
      EXPECT_EQ(lines->rows, c.rows);
    }
  }
  EXPECT_EQ(split_update_info("v1\nb\r\nx")->version, "v1\nb");
}

TEST(PackageRows, PatchKeysMatchTheirRowWhateverTheCase) {
  EXPECT_EQ(updater::patch_key("AppUI", "_mob"), "AppUI_mob");
  EXPECT_EQ(updater::patch_key("AppUI", "client"), "AppUI");
  EXPECT_TRUE(updater::patch_key_names("AppUI_mob", "AppUI"));
  EXPECT_TRUE(updater::patch_key_names("appui", "AppUI"));
  EXPECT_TRUE(updater::patch_key_names("APPUI_mob", "appui"));
  EXPECT_FALSE(updater::patch_key_names("appui2", "appui"));
  EXPECT_FALSE(updater::patch_key_names("_mob", "appui"));
}

TEST(PackageRows, DigestsCompareWithoutRegardToCaseAndEmptyNeverMatches) {
  EXPECT_TRUE(updater::same_digest("0A1b", "0a1B"));
  EXPECT_FALSE(updater::same_digest("0a1b", "0a1c"));
  EXPECT_FALSE(updater::same_digest("", ""));
}

TEST(PackageRows, CacheNamesAndCandidates) {
  EXPECT_EQ(updater::cache_file_name("http://h/x/appui/3.zip"), "3.zip");
  EXPECT_EQ(updater::cache_file_name("http://h/x/appui/2-3.patch"), "appui-2-3.patch");
  EXPECT_EQ(updater::cache_file_name("http://h/x/appui/patch"), "patch");
  EXPECT_EQ(updater::candidates({"http://mirror/a", "", "http://cdn/a"}, "http://origin/a"),
            (std::vector<std::string>{"http://mirror/a", "http://cdn/a", "http://origin/a"}));
  EXPECT_EQ(updater::candidates({"http://origin/a", "http://origin/a"}, "http://origin/a"),
            (std::vector<std::string>{"http://origin/a"}));
}

TEST(PackageRows, FoldersAreBuiltOnlyFromSafeNamesAndPaths) {
  struct Case {
    const char* path;
    const char* name;
    bool server;
    const char* install;  // nullptr: refused
  };
  const std::string nul_name("ap\0pui", 6);
  const Case cases[] = {
      {"Res/maps", "appui", false, "Res/maps/appui"},
      {"Res", "hostmap", true, "HostRes/hostmap"},
      {"Res", "hostmap", false, "Res/hostmap"},
      {"Resources", "x", true, "Resources/x"},
      {"Res/maps", "..", false, nullptr},
      {"Res/maps", ".", false, nullptr},
      {"Res/maps", "a/b", false, nullptr},
      {"Res/maps", "a\\b", false, nullptr},
      {"Res/maps", "", false, nullptr},
      {"../Res", "appui", false, nullptr},
      {"Res/../..", "appui", false, nullptr},
      {"/etc", "appui", false, nullptr},
      {"C:/Res", "appui", false, nullptr},
      {"Res\\maps", "appui", false, nullptr},
      {"", "appui", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.name);
    const auto folders = updater::install_folders(c.path, c.name, 7, c.server);
    ASSERT_EQ(folders.has_value(), c.install != nullptr);
    if (!folders) continue;
    EXPECT_EQ(folders->install, c.install);
    EXPECT_EQ(folders->side, std::string(c.install) + "-7_new");
  }
  EXPECT_FALSE(updater::install_folders("Res/maps", nul_name, 1, false));
  EXPECT_FALSE(updater::install_folders(std::string("Res\0/x", 6), "appui", 1, false));
  EXPECT_EQ(updater::cache_folder("appui", false), "cache/maps/appui");
  EXPECT_EQ(updater::cache_folder("hostmap", true), "cache_server/maps/hostmap");
}

TEST(PackageRows, OnlyWholeCountsInRangeBecomeIntegers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    std::optional<long long> count;
  };
  const Case cases[] = {
      {0, 0},           {3, 3},       {9007199254740992.0, 9007199254740992LL},
      {nan, {}},        {inf, {}},    {-inf, {}},
      {1e300, {}},      {-1, {}},     {2.5, {}},
      {9007199254740994.0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(updater::row_count(c.value), c.count);
  }
}

}  // namespace
