// What the launcher sets up beside the road to the lobby map: `merge_table`
// over the host's MessagePack codec, the low-frame-rate report on the
// virtual clock, and "保存账号", which stores and logs nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/msgpack_codec.hpp"
#include "archive_maker.hpp"
#include "launch_flow.hpp"
#include "pump_until.hpp"

namespace {

using testing_support::Launch;
using testing_support::TempRoot;

// The packed bytes of a Lua expression's value.
std::string packed(Launch& t, const std::string& expression) {
  // If the expression fails, the expectation records it but the function goes on and packs the
  // error message left on the stack. The final pop leaves the stack as it was found.
  lua_State* L = t.L();
  const std::string code = "return " + expression;
  EXPECT_EQ(luaL_dostring(L, code.c_str()), LUA_OK);
  std::string bytes = host::msgpack_codec::pack(L, -1);
  lua_pop(L, 1);
  return bytes;
}

// merge_table(old, new) through the global the host calls; the result is
// left as the globals `ok` and `got` (the text unpacked when it unpacks).
void merge(Launch& t, const std::string& old_bytes, const std::string& new_bytes) {
  lua_State* L = t.L();
  lua_getglobal(L, "merge_table");
  // The lengths are passed explicitly because packed bytes may contain zeros, which would end a C
  // string early.
  lua_pushlstring(L, old_bytes.data(), old_bytes.size());
  lua_pushlstring(L, new_bytes.data(), new_bytes.size());
  // A failure here leaves only this helper, not the test that called it, so the caller goes on
  // with whatever the globals held before.
  ASSERT_EQ(lua_pcall(L, 2, 2, 0), LUA_OK) << lua_tostring(L, -1);
  // The two results lie on the stack with `ok` below the text. A copy of `ok` is stored first,
  // then the text is popped into its global, and the pop after that removes the original `ok`.
  lua_pushvalue(L, -2);
  lua_setglobal(L, "ok");
  // A result that is not a string counts as empty text, so the helper never builds a string from a
  // null pointer.
  std::string text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
  lua_setglobal(L, "text");
  lua_pop(L, 1);
  // On a refusal the text may be an error message instead of packed data. The nil pushed in the
  // handler gives the final lua_setglobal a value to take.
  try {
    host::msgpack_codec::unpack(L, text);
  } catch (const host::msgpack_codec::CodecError&) {
    lua_pushnil(L);
  }
  lua_setglobal(L, "got");
}

TEST(TestHooks, MergeTable) {
  TempRoot root;
  Launch t(root);
  const std::string fresh = packed(t, "{b = 3, c = 4}");
  // The two sides are treated differently. An unusable old value is dropped and the new one wins,
  // even when that is the string 'x'. A new value that cannot be unpacked, or that is no table
  // while the old one is, makes the call return false with a message. The byte 0xc1 is never used
  // in MessagePack, so it cannot be unpacked.
  struct Case {
    const char* what;
    std::string old_bytes, new_bytes;
    const char* ok;
    // The nested `next` calls in the first row walk past three keys and expect nil as the fourth,
    // which proves that a, b and c are the only keys.
    const char* check;  // a Lua expression over `got` and `text`
  } cases[] = {
      {"keys of the new win", packed(t, "{a = 1, b = 2}"), fresh, "true",
       "got.a == 1 and got.b == 3 and got.c == 4 and next(got, next(got, next(got, next(got)))) == nil"},
      {"an old text that is no MessagePack", "\xc1", fresh, "true", "got.b == 3 and got.c == 4 and got.a == nil"},
      {"an old value that is no table", packed(t, "5"), packed(t, "'x'"), "true", "got == 'x'"},
      {"a new value that is no table", packed(t, "{a = 1}"), packed(t, "7"), "false",
       "text == 'str_new must be a table!'"},
      {"a new text that is no MessagePack", packed(t, "{a = 1}"), "\xc1", "false", "#text > 0"},
      {"one level: a nested table is replaced", packed(t, "{n = {x = 1, y = 2}}"), packed(t, "{n = {y = 5}}"),
       "true", "got.n.y == 5 and got.n.x == nil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    merge(t, c.old_bytes, c.new_bytes);
    EXPECT_EQ(t.eval("tostring(ok)"), c.ok);
    EXPECT_EQ(t.eval(std::string("(") + c.check + ")"), "true");
  }
}

TEST(TestHooks, TheLowFrameRateReportOnTheVirtualClock) {
  TempRoot root;
  Launch t(root);
  // Held by reference, so later reports show up here without fetching the list again.
  auto& reports = t.stand_ins.test_reports.profile_reports;
  t.stand_ins.frame_stats.fps = 12;
  // The frame rate is already low here, so only the lobby status can be holding the report back.
  t.frames(1000);
  EXPECT_TRUE(reports.empty()) << "outside a game";

  t.lobby().set_status(host::HeadlessLobby::Status::game);
  t.frames(30000);
  EXPECT_TRUE(reports.empty()) << "not in the first 30 s";
  // The first report must fall between 30000 and 30110 ms after the game began, which fits a wait
  // of 30.1 s.
  t.frames(110);
  ASSERT_EQ(reports, std::vector<std::string>{"low_fps"});
  // Brings the time in the game to 90010 ms. A first report at 30100 ms allows the next at 90100
  // ms, which the following 210 ms reach.
  t.frames(59900);
  EXPECT_EQ(reports.size(), 1u) << "at most once a minute";
  t.frames(210);
  EXPECT_EQ(reports.size(), 2u);

  // A good frame rate reports nothing, and leaving the game starts over.
  t.stand_ins.frame_stats.fps = 40;
  t.frames(120000);
  EXPECT_EQ(reports.size(), 2u);
  t.lobby().set_status(host::HeadlessLobby::Status::lobby_map);
  // Time has to pass outside the game for the exit to be noticed. Two status changes without a
  // frame between them would look like one unbroken game.
  t.frames(200);
  t.lobby().set_status(host::HeadlessLobby::Status::game);
  t.stand_ins.frame_stats.fps = 12;
  // The last report is more than two minutes old by now, so the limit of one a minute no longer
  // holds anything back. Only the fresh wait at the start of a game can explain the silence.
  t.frames(30000);
  EXPECT_EQ(reports.size(), 2u) << "a new game waits 30.1 s again";
  t.frames(110);
  EXPECT_EQ(reports.size(), 3u);
}

TEST(TestHooks, WithoutProfileReportsThereIsNoLoop) {
  TempRoot root;
  testing_support::TestState t(testing_support::launch_setup(root, {}));
  // Has to be set before the entry script runs, which is why this test builds a TestState and
  // starts it by hand instead of using Launch.
  t.stand_ins.test_reports.profile_reports_offered = false;
  testing_support::run_entry(t);
  t.stand_ins.lobby.set_status(host::HeadlessLobby::Status::game);
  t.stand_ins.frame_stats.fps = 5;
  // Runs 700 * 100 ms, which is 70 s and well past the 30.1 s after which a low frame rate would
  // otherwise be reported.
  for (int i = 0; i < 700; ++i) t.driver->frame(100);
  EXPECT_TRUE(t.stand_ins.test_reports.profile_reports.empty());
}

TEST(TestHooks, SaveAccountStoresAndLogsNothing) {
  TempRoot root;
  Launch t(root);
  // Lets the start do its own writing first, so that the copy read next differs from the later one
  // only if the broadcast changed the file.
  t.frames(100);
  const std::string account = testing_support::read_file(root.path / "User/user_info.json");
  t.run("base.game:send_broadcast('保存账号', 'someone', 'hunter2-secret')");
  t.frames(50);
  for (const auto& line : t.logs.lines()) EXPECT_EQ(line.text.find("hunter2-secret"), std::string::npos) << line.text;
  EXPECT_EQ(testing_support::read_file(root.path / "User/user_info.json"), account);
  EXPECT_EQ(t.state->escaped_errors(), 0);
}

TEST(TestHooks, TheAutomatedTestStartAndItsMatchingMessage) {
  // A valid id changes the band's text and later sends the matching message, but the start itself
  // runs only in the row with the game argument. The id with too short a number is ignored
  // altogether.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> args;
    const char* text;  // the start band afterwards; none: unchanged
    bool started;      // the start ran (and stopped at the unfinished update)
  } cases[] = {
      {"a valid test id", {{"test_id", "arena_20260101120000"}}, "轻触进入游戏~", false},
      {"a valid test id for Drovask", {{"test_id", "arena_20260101120000"}, {"game", "Drovask"}}, "加载中 ...", true},
      {"no valid test id", {{"test_id", "arena_2026"}}, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempRoot root;
    Launch t(root, {.args = c.args});
    // The text to compare with is read only after the login, so that a change made by logging in
    // is not mistaken for the hook's work.
    ASSERT_TRUE(testing_support::frames_until(*t.driver, [&] { return t.flags().is_logind; }));
    const std::string before = t.page("click_anywhere_start_text");
    t.run("require('base.lobby').send_luastate_broadcast('test_start_game', {})");
    t.frames(20);
    EXPECT_EQ(t.page("click_anywhere_start_text"), c.text ? c.text : before);
    const auto starts = t.stand_ins.statistics.of("start-game");
    // The emptiness test comes first because back() on an empty list is undefined.
    EXPECT_EQ(!starts.empty() && starts.back().text == "not-update-finish", c.started);
    auto matching = [&] {
      int n = 0;
      for (const auto& m : t.lobby().messages()) n += m.key == "test_start_matching";
      return n;
    };
    // Together with the 20 ms above this makes 2970 ms, just short of the limit. The next 60 ms
    // cross it at 3030 ms.
    t.frames(2950);
    EXPECT_EQ(matching(), 0) << "not before 3000 ms";
    t.frames(60);
    EXPECT_EQ(matching(), c.text ? 1 : 0);
  }
}

TEST(TestHooks, DeveloperHooksFromTheLaunchArguments) {
  // Editor debugging connects early only together with the local test argument. For the replay
  // only the log line at the start of its download is checked, so no replay has to be served.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> args;
    int connects;        // connections to the game host 50 ms after load
    const char* paths;   // the update folder's resource paths added
    bool replay;         // the replay player started
  } cases[] = {
      {"no developer argument", {}, 0, "nil", false},
      {"editor debugging on a local test", {{"editor_server_debug", "1"}, {"local_test", "1"}}, 1, "nil", false},
      {"editor debugging alone waits for the update", {{"editor_server_debug", "1"}}, 0, "nil", false},
      {"a resource server", {{"res_server", "1"}}, 0, "1", false},
      {"a replay", {{"replay_url", "http://127.0.0.1:1/replay.zip"}}, 0, "1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempRoot root;
    Launch t(root, {.args = c.args});
    // The paths and the first count are read before any further frame, because the paths must be
    // there once the load is over while the connection must still be outstanding.
    const std::string paths = t.global("resource_paths_added");
    const int connects = t.asked("connect_game_host");
    EXPECT_EQ(connects, 0) << "not at once";
    t.frames(60);
    EXPECT_EQ(t.asked("connect_game_host"), c.connects);
    EXPECT_EQ(paths, c.paths);
    bool replay = false;
    for (const auto& line : t.logs.lines()) replay = replay || line.text.find("开始下载录像") != std::string::npos;
    EXPECT_EQ(replay, c.replay);
    EXPECT_EQ(t.state->escaped_errors(), 0);
  }
}

TEST(TestHooks, TheAutomatedRunUnpacksTheShaderCacheThenConnects) {
  struct Case {
    const char* what;
    const char* archive;  // under the app folder; nullptr: none
    bool good;            // a real 7z archive, else garbage
    const char* unpacked; // the file expected in the cache folder
    bool connects;
  } cases[] = {
      {"the archive of the essl cache", "Res/shadercache_android/essl.7z", true, "shadercache_android/a.bin", true},
      {"the fallback archive", "Res/shadercache_android.7z", true, "a.bin", true},
      {"no archive", nullptr, true, nullptr, false},
      {"a broken archive", "Res/shadercache_android/essl.7z", false, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempRoot root;
    const std::filesystem::path app = root.path / "app";
    // The name is joined without a separator, so the cache lies beside the temporary root and not
    // inside it. That is why it is removed by hand, before the run against leftovers that could
    // pass for unpacked files and again at the end.
    const std::filesystem::path cache = root.path.string() + "ResCache";
    std::filesystem::remove_all(cache);
    if (c.archive) {
      std::filesystem::create_directories((app / c.archive).parent_path());
      if (c.good) {
        testing_support::make_archive(app / c.archive, {{"a.bin", "shader"}}, true);
      } else {
        root.write(std::string("app/") + c.archive, "not an archive");
      }
    }
    Launch t(root, {.args = {{"auto_test", "1"}},
                    .prepare = [&](testing_support::TestState& s) { s.stand_ins.programs.folder = app.string() + "/"; }});
    auto failed_logged = [&] {
      for (const auto& line : t.logs.lines()) {
        if (line.text.find("解压shadercache 失败") != std::string::npos) return true;
      }
      return false;
    };
    // Without an archive neither a connection nor a failure message is expected, so waiting for
    // one of them would only run into the time limit.
    if (c.archive) {
      EXPECT_TRUE(testing_support::frames_until(*t.driver, [&] { return t.asked("connect_game_host") > 0 || failed_logged(); }));
    }
    // More time after the first sign of an end, so that a second connection, or one made without
    // an archive, would still be counted.
    t.frames(500);
    EXPECT_EQ(t.asked("connect_game_host"), c.connects ? 1 : 0);
    EXPECT_EQ(t.stand_ins.renderer.reloads, c.connects ? 1 : 0);
    if (c.unpacked) {
      EXPECT_EQ(testing_support::read_file(cache / c.unpacked), "shader");
    }
    // A missing archive is not reported as a failure to unpack. Only an archive that exists and is
    // broken is.
    EXPECT_EQ(failed_logged(), c.archive && !c.good);
    EXPECT_EQ(t.state->escaped_errors(), 0);
    std::filesystem::remove_all(cache);
  }
}

}  // namespace
