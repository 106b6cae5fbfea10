// The first-run extractor on a phone: the packages of the app's "Res.pak"
// copied into the update folder and unpacked there, the version file and
// the tag only after every package, and each way a run does nothing.
#include <filesystem>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "archive_maker.hpp"
#include "lobby/ip/ip_binding.hpp"
#include "pump_until.hpp"
#include "startup/extractor/cache_entries.hpp"
#include "temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Entry;
using testing_support::TempRoot;

constexpr const char* kAddress = "10.1.2.3";

// The bytes of a zip archive of the entries.
std::string zip_of(const TempRoot& root, const std::vector<Entry>& entries) {
  const fs::path file = root.path / "made.zip";
  testing_support::make_archive(file, entries);
  std::string bytes = testing_support::read_file(file);
  fs::remove(file);
  return bytes;
}

// A startup state on a platform, its app folder the test's root, where the
// test puts "Res.pak".
struct Extraction : testing_support::TestState {
  Extraction(const TempRoot& temp, std::string platform = "Android", std::string server = kAddress)
      : TestState(setup(temp, std::move(platform), std::move(server))) {
    stand_ins.programs.folder = temp.path.string() + "/";
    start_up();
    // The overlay's bar, each value written.
    run("bar = {}\n"
        "local bind = require('base.progress').ProgressBind.new().bind\n"
        "local mt = getmetatable(bind)\n"
        "local write = mt.__newindex\n"
        "mt.__newindex = function(t, k, v) if k == 'progress' then bar[#bar + 1] = v end write(t, k, v) end");
  }

  static testing_support::Setup setup(const TempRoot& temp, std::string platform, std::string server) {
    auto s = testing_support::app_setup(std::move(platform), {{"server", std::move(server)}});
    s.root = temp.path;
    return s;
  }

  // One run of a new extractor, to its end.
  void extract() {
    logs.clear();
    run("done = false\n"
        "require('Res/script/common/base/co').async(function()\n"
        "  require('Res/startup/application/entrance/extractor')():run()\n"
        "  done = true\n"
        "end)");
    ASSERT_TRUE(testing_support::frames_until(*driver, [&] { return eval("tostring(done)") == "true"; }));
  }

  std::string update(const std::string& relative) const {
    return testing_support::read_file(root / "Update" / kAddress / relative);
  }
  bool has(const std::string& relative) const { return fs::exists(root / "Update" / kAddress / relative); }
  std::vector<std::string> warnings() const { return lines(host::Level::warn); }
};

std::string at(const std::string& relative) { return std::string(kAddress) + "/" + relative; }

// The archive of four listed packages, two of them in it: "Lobby" (two
// caches, the later one wins) and "Two" (its entry spelled in capitals).
void four_packages(const TempRoot& root) {
  testing_support::make_archive(
      root.path / "Res.pak",
      {{at("VERSION.JSON"), R"({"lobby":{"client":12}})"},
       {at("MAP_PATH.JSON"), R"({"Lobby":"Res/maps","Two":"Res/maps","gone":"Res/maps","away":"Res/maps"})"},
       {at("cache/maps/lobby/11.zip"), zip_of(root, {{"main.lua", "old"}})},
       {"pack/" + at("cache/maps/lobby/12.zip"), zip_of(root, {{"main.lua", "new"}})},
       {at("cache/maps/TWO/3.zip"), zip_of(root, {{"two.lua", "2"}})},
       {"readme.txt", "not a package"}});
}

TEST(Extractor, AFirstRunUnpacksWhatTheArchiveHolds) {
  TempRoot root;
  four_packages(root);
  Extraction t(root);
  t.extract();
  EXPECT_EQ(t.update("Res/maps/lobby/main.lua"), "new");
  EXPECT_EQ(t.update("cache/maps/Lobby/12.zip").empty(), false);
  EXPECT_FALSE(t.has("cache/maps/Lobby/11.zip"));
  EXPECT_EQ(t.update("Res/maps/two/two.lua"), "2");
  EXPECT_TRUE(t.has("cache/maps/Two/3.zip"));
  EXPECT_EQ(t.update("VERSION.JSON"), R"({"lobby":{"client":12}})");
  EXPECT_EQ(t.update("EXATRACT_TAG.JSON"), "extracted");
  EXPECT_FALSE(t.has("VERSION.JSON.extracting"));
  // Two of four packages: a quarter of the half per copy and per unpack.
  EXPECT_EQ(t.eval("table.concat(bar, ' ')"), "0.0 0.125 0.25 0.375 0.5 1.0");
  EXPECT_EQ(t.eval("tostring(require('base.progress').ProgressBind.new().bind.show)"), "false");
  EXPECT_TRUE(t.warnings().empty());
  const auto info = t.lines(host::Level::info);
  EXPECT_TRUE(testing_support::in_order(
      info, {"====================== 释放文件开始 ========================",
             "释放文件 " + at("VERSION.JSON") + " => Update/" + at("VERSION.JSON") + " ... ", "释放路径 : ",
             "entry : readme.txt", "释放文件 pack/" + at("cache/maps/lobby/12.zip") + " => Update/" +
                                        at("cache/maps/Lobby/12.zip") + " ...",
             "解压文件 Update/" + at("cache/maps/Lobby/12.zip") + " => Update/" + at("Res/maps/lobby") + " ...",
             "====================== 释放文件完成 ========================"}));

  // The next start on this phone only says so.
  t.extract();
  EXPECT_EQ(t.lines(host::Level::info), std::vector<std::string>{"已经释放过 pak 里的资源了"});
}

TEST(Extractor, AFailureHalfWayLeavesNeitherTagNorVersionFile) {
  TempRoot root;
  testing_support::make_archive(root.path / "Res.pak",
                                {{at("VERSION.JSON"), "{}"},
                                 {at("MAP_PATH.JSON"), R"({"a":"Res/maps","b":"Res/maps"})"},
                                 {at("cache/maps/a/1.zip"), zip_of(root, {{"a.lua", "a"}})},
                                 {at("cache/maps/b/1.zip"), "no zip at all"}});
  Extraction t(root);
  t.extract();
  EXPECT_EQ(t.update("Res/maps/a/a.lua"), "a");
  EXPECT_FALSE(t.has("EXATRACT_TAG.JSON"));
  EXPECT_FALSE(t.has("VERSION.JSON"));
  EXPECT_FALSE(t.has("VERSION.JSON.extracting"));
  EXPECT_EQ(t.warnings(), std::vector<std::string>{"释放缓存失败"});
  EXPECT_EQ(t.lines(host::Level::error),
            std::vector<std::string>{"解压文件 Update/" + at("cache/maps/b/1.zip") + " 失败"});
  EXPECT_EQ(t.eval("tostring(require('base.progress').ProgressBind.new().bind.show)"), "false");

  // The next start does it all again.
  t.extract();
  EXPECT_EQ(t.lines(host::Level::info).front(), "====================== 释放文件开始 ========================");
}

// Each start that extracts nothing: what it logs, and that the update
// folder holds nothing after it.
TEST(Extractor, RunsThatExtractNothing) {
  struct Case {
    const char* name;
    const char* platform;
    const char* server;
    bool archive_copy;
    std::vector<Entry> archive;
    std::vector<std::string> warnings;
    std::string info_or_error;  // the first line of the log at that level
  };
  const std::string map_path = R"({"a":"Res/maps"})";
  const Case cases[] = {
      {"a desktop", "Windows", kAddress, true, {}, {}, "非移动平台，不需要释放文件"},
      {"an older host", "Android", kAddress, false, {}, {}, "旧版本，不支持释放 pak 资源"},
      {"an empty address", "iOS", "", true, {}, {"没有可用的服务器地址, 不释放 pak 资源"}, ""},
      {"no archive", "Android", kAddress, true, {}, {"释放 " + at("VERSION.JSON") + " 失败", "释放版本信息失败"}, ""},
      {"no version file for the address",
       "Android",
       kAddress,
       true,
       {{"10.9.9.9/VERSION.JSON", "{}"}},
       {"释放 " + at("VERSION.JSON") + " 失败", "释放版本信息失败"},
       ""},
      {"a path file that is no object",
       "Android",
       kAddress,
       true,
       {{at("VERSION.JSON"), "{}"}, {at("MAP_PATH.JSON"), "[1]"}},
       {"释放 MAP_PATH.JSON 失败", "释放缓存失败"},
       ""},
      {"an unsafe install folder",
       "Android",
       kAddress,
       true,
       {{at("VERSION.JSON"), "{}"},
        {at("MAP_PATH.JSON"), R"({"a":"../../x"})"},
        {at("cache/maps/a/1.zip"), "zip"}},
       {"释放缓存失败"},
       "MAP_PATH.JSON names an unsafe package or folder: a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    if (!c.archive.empty()) testing_support::make_archive(root.path / "Res.pak", c.archive);
    Extraction t(root, c.platform, c.server);
    t.files.set_archive_copy(c.archive_copy);
    t.extract();
    EXPECT_EQ(t.warnings(), c.warnings);
    if (!c.info_or_error.empty()) {
      const auto info = t.lines(host::Level::info);
      const auto errors = t.lines(host::Level::error);
      const bool logged = (!info.empty() && info.front() == c.info_or_error) ||
                          (!errors.empty() && errors.front() == c.info_or_error);
      EXPECT_TRUE(logged) << c.info_or_error;
    }
    EXPECT_FALSE(fs::exists(root.path / "Update" / kAddress / "EXATRACT_TAG.JSON"));
    EXPECT_FALSE(fs::exists(root.path / "Update" / kAddress / "VERSION.JSON"));
    EXPECT_FALSE(fs::exists(root.path / "Update" / kAddress / "Res"));
    EXPECT_FALSE(fs::exists(root.path / "x"));
  }
}

TEST(Extractor, WhichEntriesArePackageCaches) {
  using startup::extractor::package_cache;
  struct Case {
    const char* entry;
    const char* package;  // "" for none
    const char* version;
  };
  const Case cases[] = {
      {"1.2.3.4/cache/maps/lobby/12.zip", "lobby", "12.zip"},
      {"pre/1.2.3.4/cache/maps/Lobby/7.zip.bak", "Lobby", "7.zip"},
      {"1.2.3.4/cache/maps/lobby/12.7z", "", ""},
      {"1.2.3.4/cache/maps/lobby/v12.zip", "", ""},
      {"1.2.3.4/cache/maps//12.zip", "", ""},
      {"1x2x3x4/cache/maps/lobby/12.zip", "", ""},
      {"1.2.3.4/cache/maps/a/b/12.zip", "", ""},
      {"1.2.3.4/cache/maps/x/1.2.3.4/cache/maps/y/3.zip", "y", "3.zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const auto found = package_cache(c.entry, "1.2.3.4");
    EXPECT_EQ(found ? found->package : "", c.package);
    EXPECT_EQ(found ? found->version : "", c.version);
  }
  const auto index = startup::extractor::cache_index(
      {"1.2.3.4/cache/maps/Lobby/1.zip", "1.2.3.4/cache/maps/lobby/2.zip"}, "1.2.3.4");
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index.at("lobby").version, "2.zip");
}

}  // namespace
