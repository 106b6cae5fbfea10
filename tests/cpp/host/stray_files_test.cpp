// The start-up sweep: temporaries of writers that are gone and patches left
// in the package caches are removed; everything else stays.
#include "host/stray_files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempRoot;

// A process id no process has: past the largest the system hands out.
std::string gone_pid() {
  long largest = 0;
  std::ifstream("/proc/sys/kernel/pid_max") >> largest;
  return std::to_string(std::max(largest, 4194304L) + 1);
}

TEST(StrayFiles, TheSweepRemovesWhatAGoneWriterLeftAndNothingElse) {
  const std::string gone = gone_pid();
  const std::string live = std::to_string(::getpid());
  struct Case {
    std::string path;
    bool removed;
  };
  const std::vector<Case> cases = {
      // Written beside their place by a process that is gone.
      {"User/.user_info.json." + gone + "-0.tmp", true},
      {"Update/e.example/.VERSION.JSON." + gone + "-12.tmp", true},
      {"Update/e.example/cache/maps/appui/.2.zip." + gone + "-3.tmp", true},
      {"Update/e.example/cache/maps/appui/2.zip." + gone + "-1.part", true},
      {"User/.x.99999999999999999999999-1.tmp", true},  // no process has such an id
      // A patch whose merge was cut short.
      {"Update/e.example/cache/maps/appui/1-2.patch", true},
      {"Update/e.example/cache_server/maps/srv/3-4.patch", true},
      // A writer that still runs (this process), and names of other forms.
      {"User/.user_info.json." + live + "-0.tmp", false},
      {"Update/e.example/cache/maps/appui/2.zip." + live + "-1.part", false},
      {"User/user_info.json." + gone + "-0.tmp", false},  // not hidden
      {"User/.x." + gone + ".tmp", false},
      {"User/.x.a-1.tmp", false},
      {"User/.." + gone + "-1.tmp", false},
      {"User/x.part", false},
      {"Update/e.example/cache/maps/appui/2.zip", false},
      {"Update/e.example/cache/maps/appui/1-2.patch.keep", false},
      {"User/maps/m/1-2.patch", false},  // not a package cache
      {"Update/e.example/cache/1-2.patch", false},
  };
  TempRoot root;
  for (const auto& c : cases) root.write(c.path, "x");
  // A folder named like a temporary (a folder moved aside) stays, and so
  // does what a link leads to.
  fs::create_directories(root.path / ("Update/.Res." + gone + "-2.tmp/inner"));
  TempRoot outside;
  outside.write("cache/maps/p/9-9.patch", "x");
  fs::create_directory_symlink(outside.path / "cache", root.path / "Update/link");

  const auto removed = host::sweep_stray_files(root.path);
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(root.path / c.path), !c.removed) << c.path;
    EXPECT_EQ(std::count(removed.begin(), removed.end(), fs::path(c.path)), c.removed ? 1 : 0) << c.path;
  }
  EXPECT_TRUE(fs::is_directory(root.path / ("Update/.Res." + gone + "-2.tmp/inner")));
  EXPECT_TRUE(fs::exists(outside.path / "cache/maps/p/9-9.patch"));
}

}  // namespace
