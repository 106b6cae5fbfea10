// The version manager over the update folder's version file (legacy and
// record forms, answers and records, the marker of every package, the
// resource archive's copy, corrupt files, failed writes, the folder rule of
// game states), the client suffix, the install-folder record, the
// environment name and the status steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive_maker.hpp"
#include "temp_root.hpp"
#include "test_state.hpp"
#include "updater/local_version/local_version.hpp"
#include "updater/status/status_steps.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Setup;
using testing_support::TempRoot;
using testing_support::TestState;

constexpr const char* kFolder = "Update/10.0.0.1";

struct VersionState : TestState {
  // Setup is filled by position here: state info, launch arguments, an empty third member, file
  // root, services callback. A change in the order of its members has to be followed here.
  explicit VersionState(const TempRoot& temp, host::StateKind kind = host::StateKind::application,
                        std::string platform = "Windows",
                        std::vector<std::pair<std::string, std::string>> launch = {},
                        std::optional<std::string> environment = std::nullopt)
      : TestState(Setup{{.kind = kind, .main_map_name = "common", .platform = std::move(platform)},
                        std::move(launch),
                        {},
                        temp.path,
                        [environment](host::Services& s) {
                          if (environment) dynamic_cast<host::MemoryEnvironment&>(s.environment).text = environment;
                        }}) {
    // `vm` and `path` are globals because the helpers and tests below name them in their own
    // scripts.
    run("vm = require 'update.core.local_version'; path = require 'Res/script/common/base/path'");
  }

  void load() { run(std::string("vm:load(path('") + kFolder + "'))"); }
  // get's two answers as "version suffix".
  std::string get(const std::string& name, bool server = false) {
    // `math.type` puts "integer" or "float" in front, so a 7 that came back as 7.0 would fail the
    // comparison.
    return eval("(function() local v, s = vm:get('" + name + "', " + (server ? "true" : "false") +
                ") return math.type(v) .. ' ' .. v .. ' ' .. s end)()");
  }
  std::string flag(const std::string& name) const {
    // A failed read gives "(none)", which keeps a missing marker apart from one with any other
    // content.
    const auto read = files.read_flagged(name);
    return read.code == 0 ? read.content : "(none)";
  }
};

// Reads the disk directly and not through the manager, so it shows what `save` really wrote.
std::string file_at(const TempRoot& temp) {
  return testing_support::read_file(temp.path / kFolder / "VERSION.JSON");
}

TEST(VersionFile, AnswersFromLegacyAndRecordFormsAndMarksEveryPackage) {
  TempRoot temp;
  temp.write(std::string(kFolder) + "/VERSION.JSON",
             R"({"appui": 7, "lobby": {"_mob": 12, "server": 3}, "tool": {"server": 4}})");
  VersionState state(temp);
  state.load();
  struct Case {
    const char* name;
    bool server;
    const char* expected;
  };
  // A plain number is the legacy form and counts as the client's version: "appui" gives 7 for the
  // client and 0 for the server. "lobby" answers with the suffix it was stored under, `_mob`.
  // "tool" has a server entry alone, so its client answer falls back to 0 with the state's own
  // suffix.
  const Case cases[] = {
      {"appui", false, "integer 7 client"}, {"appui", true, "integer 0 server"},
      {"lobby", false, "integer 12 _mob"},  {"lobby", true, "integer 3 server"},
      {"tool", false, "integer 0 client"},  {"tool", true, "integer 4 server"},
      {"absent", false, "integer 0 client"}, {"absent", true, "integer 0 server"},
  };
  for (const Case& c : cases) EXPECT_EQ(state.get(c.name, c.server), c.expected) << c.name << c.server;
  // Loading has turned the plain 7 into a record with both entries, so later code meets one form.
  EXPECT_EQ(state.eval("vm.table.appui.client .. ',' .. vm.table.appui.server"), "7,0");
  for (const char* name : {"appui", "lobby", "tool"}) EXPECT_EQ(state.flag(name), "0") << name;
  // Asking for a package that is not listed gives version 0 but leaves no marker behind.
  EXPECT_EQ(state.flag("absent"), "(none)");
  EXPECT_EQ(state.eval("tostring(vm:path())"), std::string(kFolder) + "/VERSION.JSON");
}

TEST(VersionFile, RecordsReplaceTheClientEntryKeepTheServerOneAndRoundTrip) {
  TempRoot temp;
  temp.write(std::string(kFolder) + "/VERSION.JSON", R"({"lobby": {"_mob": 12, "server": 3}})");
  VersionState state(temp);
  state.load();
  state.run("vm:set('lobby', 5, 'client')");
  EXPECT_EQ(state.get("lobby"), "integer 5 client");
  // A package has one client entry: recording 5 under `client` removes the 12 under `_mob`. Were
  // both kept, `get` would have two client versions to choose from.
  EXPECT_EQ(state.eval("vm.table.lobby._mob"), "nil");
  state.run("vm:set('lobby', 9, 'server')");
  // A record for the server leaves the client's entry alone, just as the client record before it
  // kept the server's.
  EXPECT_EQ(state.get("lobby"), "integer 5 client");
  EXPECT_EQ(state.get("lobby", true), "integer 9 server");
  // The fraction is cut off, not rounded: 4.8 is stored as 4.
  state.run("vm:set('fresh', 4.8, '_mob')");
  EXPECT_EQ(state.get("fresh"), "integer 4 _mob");
  EXPECT_EQ(state.flag("fresh"), "0");
  state.run("vm:save()");
  // Compared byte for byte: tabs, a space on both sides of the colon, no newline at the end.
  // "fresh" stands before "lobby" although it was recorded later, so the order is not that of the
  // calls.
  EXPECT_EQ(file_at(temp),
            "{\n\t\"fresh\" : {\n\t\t\"_mob\" : 4\n\t},\n\t\"lobby\" : {\n\t\t\"client\" : 5,\n\t\t\"server\" : 9\n\t}\n}");

  // Empties the set in memory, so the answers below can come from the saved file alone.
  state.run("vm.table = {}");
  state.load();
  EXPECT_EQ(state.get("lobby", true), "integer 9 server");
  EXPECT_EQ(state.get("fresh"), "integer 4 _mob");
}

TEST(VersionFile, AnEmptySetIsWrittenAsAnEmptyArrayAndReadsBackEmpty) {
  TempRoot temp;
  VersionState state(temp);
  state.load();
  // No file and no archive exist here; loading still succeeds and leaves an empty set that can be
  // saved.
  EXPECT_EQ(state.eval("next(vm.table) == nil"), "true");
  state.run("vm:save()");
  // An empty Lua table does not show whether it is a list or a map, and it is written as a list.
  // `load` therefore has to take an array as an empty set.
  EXPECT_EQ(file_at(temp), "[\n]");
  state.load();
  EXPECT_EQ(state.eval("next(vm.table) == nil"), "true");
}

TEST(VersionFile, TheResourceArchiveCopyServesWhenTheFileIsMissingOutsideGameStates) {
  struct Case {
    const char* label;
    host::StateKind kind;
    const char* environment;  // the host's environment string; no two slashes: no address
    const char* entry;       // the archive's copy; none: no archive
    const char* expected;    // get of "appui"
    bool warned;
  };
  const Case cases[] = {
      {"startup state", host::StateKind::application, "x/10.0.0.1/", R"({"appui": {"client": 6}})",
       "integer 6 client", false},
      {"no address", host::StateKind::application, "no address", R"({"appui": {"client": 6}})", "integer 0 client",
       false},
      {"game state", host::StateKind::game, "x/10.0.0.1/", R"({"appui": {"client": 6}})", "integer 0 client",
       false},
      {"corrupt copy", host::StateKind::application, "x/10.0.0.1/", R"({"appui": )", "integer 0 client", true},
      {"no archive", host::StateKind::application, "x/10.0.0.1/", nullptr, "integer 0 client", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempRoot temp;
    // No version file is written to the disk in these cases, so `load` finds none and turns to the
    // archive where the state allows it.
    if (c.entry) testing_support::make_archive(temp.path / "Res.pak", {{"10.0.0.1-VERSION.JSON", c.entry}});
    VersionState state(temp, c.kind, "Windows", {}, c.environment);
    state.load();
    EXPECT_EQ(state.get("appui"), c.expected);
    const auto warnings = state.lines(host::Level::warn);
    // The text says that reading version.json failed and the resources are downloaded again. It is
    // expected for the corrupt copy alone; a missing copy is no error.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "解析 version.json 失败，重新下载资源"), c.warned ? 1 : 0);
    const auto infos = state.lines(host::Level::info);
    // The note that the archive holds no version file is expected where no archive was made. The
    // game state and the one without an address do not log it.
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "pak里不存在版本信息文件"), c.entry ? 0 : 1);
  }
}

TEST(VersionFile, ACorruptFileStartsFromAnEmptySetWithAWarning) {
  // The first text breaks off, the next two are valid JSON but no set of packages, and the last
  // has text after a complete object. That last file is dropped whole: its 3 is not kept.
  for (const char* text : {"{\"appui\": ", "7", "\"text\"", "{\"appui\": 3} trailing"}) {
    SCOPED_TRACE(text);
    TempRoot temp;
    temp.write(std::string(kFolder) + "/VERSION.JSON", text);
    // A good copy in the archive is not consulted for a file that exists.
    testing_support::make_archive(temp.path / "Res.pak", {{"10.0.0.1-VERSION.JSON", R"({"appui": 6})"}});
    VersionState state(temp, host::StateKind::application, "Windows", {{"server", "10.0.0.1"}});
    state.load();
    EXPECT_EQ(state.eval("next(vm.table) == nil"), "true");
    // The whole list is compared, so a second warning of any kind would fail as well.
    EXPECT_EQ(state.lines(host::Level::warn), std::vector<std::string>{"解析 version.json 失败，重新下载资源"});
  }
}

TEST(VersionFile, TheInstallerPackageAnswersTheAppsOwnVersion) {
  struct Case {
    const char* platform;
    const char* expected;  // get of "win"
  };
  // The file lists the installer with another number; only where there is
  // an installer ("Win" on Windows) is the app's version the answer.
  const Case cases[] = {{"Windows", "integer 3 client"}, {"Web", "integer 9 client"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    TempRoot temp;
    temp.write(std::string(kFolder) + "/VERSION.JSON", R"({"win": {"client": 9}})");
    VersionState state(temp, host::StateKind::application, c.platform);
    // On Windows the app's 3.7 is cut to 3 and wins over the 9 in the file; on the web platform
    // the 9 stands.
    state.stand_ins.app.version_number = 3.7;
    state.load();
    EXPECT_EQ(state.get("win"), c.expected);
  }
}

TEST(VersionFile, FailuresRaiseWithTheirMessages) {
  TempRoot temp;
  VersionState state(temp);
  for (const char* call : {"vm:path()", "vm:save()"}) {
    // `run_string` hands back the outcome, so the error's text can be checked. Both calls need the
    // folder that `load` records.
    auto outcome = state.state->run_string(call);
    EXPECT_FALSE(outcome.ok) << call;
    EXPECT_NE(outcome.error.find("before load"), std::string::npos) << outcome.error;
  }
  // A folder where the file should be: the write fails and says what it wrote.
  fs::create_directories(temp.path / kFolder / "VERSION.JSON");
  state.load();
  state.run("vm:set('appui', 2, 'client')");
  auto outcome = state.state->run_string("vm:save()");
  ASSERT_FALSE(outcome.ok);
  // The message carries the path and the full text that was to be written, so the lost records can
  // be read from the error.
  EXPECT_NE(outcome.error.find(std::string("write local_version failed. path[") + kFolder +
                               "/VERSION.JSON], data[{\n\t\"appui\" : {\n\t\t\"client\" : 2\n\t}\n}]"),
            std::string::npos)
      << outcome.error;
}

TEST(VersionFile, AGameStateReachesOnlyTheUpdateFolder) {
  TempRoot temp;
  VersionState state(temp, host::StateKind::game);
  // "Update/../User" starts in the right folder but leads out of it, and "Updates/x" merely shares
  // its first letters. A plain comparison of prefixes would let both through.
  for (const char* folder : {"User", "Update/../User", "/etc", "Updates/x"}) {
    auto outcome = state.state->run_string(std::string("vm:load('") + folder + "')");
    EXPECT_FALSE(outcome.ok) << folder;
    EXPECT_NE(outcome.error.find("is outside the update folder"), std::string::npos) << outcome.error;
  }
  // A folder below `Update` is accepted, and the game state may write there as well as read.
  state.load();
  state.run("vm:set('appui', 1, 'client'); vm:save()");
  EXPECT_EQ(file_at(temp), "{\n\t\"appui\" : {\n\t\t\"client\" : 1\n\t}\n}");
  // Takes an absolute path too, and the folder need not exist: nothing here has created
  // `Update/a`.
  EXPECT_TRUE(updater::local_version::inside_update_folder(temp.path, (temp.path / "Update/a").string()));
}

TEST(VersionFile, TheClientSuffixFollowsTheDeviceAndThePacketSuffixArgument) {
  struct Case {
    const char* platform;
    std::vector<std::pair<std::string, std::string>> args;
    const char* expected;
  };
  // The mobile platforms give `_mob` and the others `client`. The `android` launch argument turns
  // a Windows state into a mobile one, and `packet_suffix` wins over the platform: Android with
  // "_hd" gives "_hd".
  const Case cases[] = {{"Windows", {}, "client"},
                        {"Android", {}, "_mob"},
                        {"iOS", {}, "_mob"},
                        {"Web", {}, "client"},
                        {"Windows", {{"android", ""}}, "_mob"},
                        {"Android", {{"packet_suffix", "_hd"}}, "_hd"}};
  for (const Case& c : cases) {
    TempRoot temp;
    VersionState state(temp, host::StateKind::application, c.platform, c.args);
    EXPECT_EQ(state.eval("vm.global_client_suffix"), c.expected) << c.platform;
    const auto infos = state.lines(host::Level::info);
    EXPECT_NE(std::find(infos.begin(), infos.end(), std::string("global_client_suffix: ") + c.expected),
              infos.end());
    // One object per state.
    EXPECT_EQ(state.eval("require 'update.core.local_version' == vm"), "true");
  }
}

TEST(InstallFolders, TheRecordWritesItsEntriesAlone) {
  TempRoot temp;
  VersionState state(temp);
  // One package is named `set`, like the method that records it. It is set last, as the entry may
  // hide the method from later calls.
  state.run("mp = require 'update.core.map_path'; mp:set('lobby', 'Res/maps'); mp:set('set', 'Res/x')");
  EXPECT_EQ(state.eval("mp.name()"), "MAP_PATH.JSON");
  EXPECT_EQ(state.eval("mp.lobby"), "Res/maps");
  state.run(std::string("mp:save(path('") + kFolder + "'))");
  // The methods are reached through the same object as the entries, yet the file lists the two
  // packages and nothing else.
  EXPECT_EQ(testing_support::read_file(temp.path / kFolder / "MAP_PATH.JSON"),
            "{\n\t\"lobby\" : \"Res/maps\",\n\t\"set\" : \"Res/x\"\n}");
}

TEST(UpdateEnvironment, IsTestUntilSet) {
  TestState state;
  state.run("env = require 'update.core.env'");
  EXPECT_EQ(state.eval("env.get()"), "test");
  state.run("env.set('formal')");
  // Requires the module again instead of using `env`: the name is kept for the whole state, not in
  // one caller's copy.
  EXPECT_EQ(state.eval("require('update.core.env').get()"), "formal");
}

TEST(StatusSteps, ProgressWeighsTheStepsBeforeAndTheFractionOfTheCurrentOne) {
  struct Case {
    int step;
    double fraction;
    double expected;
  };
  // The steps weigh 0.1, 0.6, 0.3 and 0. Step 2 at half way gives 0.1 + 0.6 * 0.5 = 0.4, and at
  // its end 0.7. The last step has no weight, so its fraction of 0.7 changes nothing and the
  // result stays 1.0.
  const Case cases[] = {{1, 0, 0.0}, {1, 1, 0.1}, {2, 0.5, 0.4}, {2, 1, 0.7}, {3, 1, 1.0}, {4, 0, 1.0}, {4, 0.7, 1.0}};
  for (const Case& c : cases) {
    // Sums of 0.1 and 0.6 are not exact in binary, so the comparison allows the last few bits to
    // differ.
    EXPECT_DOUBLE_EQ(updater::status::progress(c.step, c.fraction), c.expected) << c.step << " " << c.fraction;
  }

  TestState state;
  state.run("Status = require 'update.core.status'; s = Status(); t = Status()");
  EXPECT_EQ(state.eval("#s .. ' ' .. s[2].text .. ' ' .. s[2].weight"), "4 下载 0.6");
  // Before `init` there is no current step, so asking for its text raises.
  EXPECT_FALSE(state.state->run_string("s:desc()").ok);
  // `init` goes to step 1 and `next` to step 2, the download with weight 0.6; half of it gives the
  // 0.4 below.
  state.run("s:init(); s:next()");
  EXPECT_EQ(state.eval("s:desc() .. ' ' .. s:progress(0.5)"), "下载 0.4");
  // Each call of `Status` makes its own object: moving `s` on has left `t` without a step.
  EXPECT_EQ(state.eval("t.step"), "nil");
  // Goes from step 2 straight to step 4, without passing through step 3.
  state.run("s:finish()");
  EXPECT_EQ(state.eval("s:desc() .. ' ' .. s:progress(0)"), "完成 1.0");
  EXPECT_EQ(state.eval("s.step"), "4");
}

}  // namespace
