// An out-of-date installer: the page a phone opens, and which launcher
// names a desktop takes.
#include "updater/entry/installer.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace in = updater::installer;
using namespace std::string_literals;

TEST(Installer, APhoneOpensItsAppsStorePageOrTheDownloadPage) {
  const std::string download = in::page(false, "", "10.1.2.3:81");
  ASSERT_TRUE(download.ends_with("?10.1.2.3:81")) << download;
  std::set<std::string> stores;
  for (const char* app : {"Maltrune", "Drovask", "Kelvaro", "Fenwhist"}) {
    const std::string store = in::page(false, app, "10.1.2.3:81");
    EXPECT_EQ(store.find("10.1.2.3"), std::string::npos) << app << ": " << store;
    stores.insert(store);
    // iOS always opens the download page.
    EXPECT_EQ(in::page(true, app, "10.1.2.3:81"), download) << app;
  }
  EXPECT_EQ(stores.size(), 4u);
  for (const char* other : {"drovask", "Drovask ", "vorn", "Drovask?x"}) {
    EXPECT_EQ(in::page(false, other, "10.1.2.3:81"), download) << other;
  }
}

TEST(Installer, OnlyABareFileNameNamesTheLauncher) {
  for (const std::string& name : {"launcher.exe"s, "Update Tool.exe"s, "a.b.c"s}) {
    EXPECT_TRUE(in::bare_file_name(name)) << name;
  }
  for (const std::string& name : {""s, "."s, ".."s, "../launcher.exe"s, "x..exe"s, "bin/launcher.exe"s,
                                 "bin\\launcher.exe"s, "/launcher.exe"s, "\\\\server\\l.exe"s, "C:launcher.exe"s,
                                 "C:\\launcher.exe"s, "launcher.exe:stream"s, "launcher\0.exe"s}) {
    EXPECT_FALSE(in::bare_file_name(name)) << name;
  }
}

}  // namespace
