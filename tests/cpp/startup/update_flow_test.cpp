// The launcher's package update: the package list with its texture
// variants, and update runs against the loopback package service (its
// failures retried, the follow-up steps, a package named twice, a
// re-download during a run).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive_maker.hpp"
#include "launch_flow.hpp"
#include "served_packages.hpp"
#include "pump_until.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Launch;
using testing_support::LaunchOptions;
using testing_support::TempRoot;
using testing_support::Served;
using testing_support::TestState;

using AppData = decltype(host::HeadlessApp::data);

TEST(UpdateFlow, ThePackageListAndItsVariants) {
  struct Case {
    const char* name;
    const char* platform;
    std::vector<std::pair<std::string, std::string>> args;
    const char* lobby_map;
    const char* start_map;  // "" for none: the start map is then "app"
    const char* download_list;
    bool web_ios_hd_screen;  // a web page on iOS reporting 414 x 896
    std::vector<std::string> packages;
    std::vector<std::string> logged;
  };
  // In the first row X becomes x, app is already listed, the empty piece is skipped, Y becomes y
  // and the last x is a repeat, which leaves lobby, app, x, y. The game argument skips this check,
  // so app can appear twice. In the "big_hd" row the lobby package loses its suffix and becomes
  // big, while the same name in the list keeps it and gains "_wt".
  const Case cases[] = {
      {"names once in lower case, the lobby map first",
       "Windows",
       {},
       "lobby",
       "app",
       "X;app;;Y;x",
       false,
       {"lobby", "app", "x", "y"},
       {"TO_DOWNLOAD_LIST: X;app;;Y;x", "LOBBY_MAP: lobby, TO_START_GAME_MAP: app, origin to update maps: lobby,app,x,y",
        "添加资源包 [lobby]", "添加资源包 [y]"}},
      {"the game is added as it is, twice or not",
       "Windows",
       {{"game", "app"}},
       "lobby",
       "app",
       "X",
       false,
       {"lobby", "app", "x", "app"},
       {"-game=app"}},
      {"an empty lobby map counts; no list", "Windows", {}, "", "", "", false, {"", "app"}, {"TO_DOWNLOAD_LIST: EMPTY"}},
      {"a list of separators alone", "Windows", {}, "lobby", "", ";;", false, {"lobby", "app"}, {"TO_DOWNLOAD_LIST: ;;"}},
      {"the high-definition package on a desktop", "Windows", {}, "wq", "", "", false, {"wq_hd", "app"}, {"use hd map wq_hd"}},
      {"and on a web page on iOS with the tall screen", "Web", {}, "wq", "", "", true, {"wq_hd", "app"}, {}},
      {"but not with another screen", "Web", {}, "wq", "", "", false, {"wq", "app"}, {}},
      {"a WeChat mini-game on Android", "Wx", {}, "lobby", "", "wq;b", false, {"lobby_etc", "app_etc", "wq_hd", "b_etc"}, {}},
      {"web textures for the named map, on every platform",
       "Wx",
       {{"web_texture", "1"}, {"wx_map", "m"}},
       "lobby",
       "",
       "m",
       false,
       {"lobby_etc", "app_etc", "m_wt"},
       {}},
      {"and for the lobby package as named, \"_hd\" included",
       "Windows",
       {{"web_texture", "true"}, {"wx_lobby", "big_hd"}},
       "ignored",
       "",
       "big_hd",
       false,
       {"big", "app", "big_hd_wt"},
       {}},
      {"web_texture must be true or 1", "Windows", {{"web_texture", "yes"}, {"wx_map", "m"}}, "lobby", "", "m", false,
       {"lobby", "app", "m"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    LaunchOptions options{.platform = c.platform, .args = c.args};
    // The lobby map, the application data and the page's answers are put in place before the
    // launch, because the package list is expected as soon as Launch has been built.
    options.prepare = [&c](TestState& t) {
      t.stand_ins.lobby.set_lobby_map_name(c.lobby_map);
      t.stand_ins.app.data = AppData{{"lobby_to_start_game_name", std::string(c.start_map)},
                                     {"to_download_list", std::string(c.download_list)}};
      if (std::string(c.platform) == "Web") {
        // Answers are stored under the exact script text the launcher evaluates, so a changed
        // script would no longer find its answer.
        t.stand_ins.page.answer("isIOS() + ''", "true");
        t.stand_ins.page.answer("window.screen.width", c.web_ios_hd_screen ? "414" : "375");
        t.stand_ins.page.answer("window.screen.height", c.web_ios_hd_screen ? "896" : "812");
      }
    };
    Launch t(root, options);
    // Compares the order and the repeats as well as the names.
    EXPECT_EQ(t.flags().packages, c.packages);
    for (const auto& line : c.logged) {
      // Each line is looked for on its own, so the order between the expected lines is not checked
      // here.
      EXPECT_TRUE(testing_support::in_order(t.lines(host::Level::info), {line})) << line;
    }
  }
}

TEST(UpdateFlow, TheStartupStateHasTheSplitOfBase) {
  TempRoot root;
  Launch t(root);
  // Empty pieces are dropped, both between two separators and after the last one.
  EXPECT_EQ(t.eval("table.concat(base.split('a;;b;', ';'), ',')"), "a,b");
}

// The folder is named after the Lua global `IP`, so this can be called only once the launch has
// set it.
std::string update_folder(Launch& t) { return "Update/" + t.global("IP"); }

// Returns false when the 30 seconds run out, so callers assert on it to avoid checking a run that
// never got that far.
bool until(Launch& t, const std::function<bool()>& done) {
  return testing_support::frames_until(*t.driver, done, std::chrono::seconds(30));
}

TEST(UpdateFlow, FailedTriesAreRetriedAfterTheirMessageThenTheFollowUpRuns) {
  TempRoot root;
  Served served(root, {"lobby", "global_default"});
  // Three failures and no more: the fourth try gets a proper answer and lets the update finish.
  served.service.set_fault("/api/map/update-info", {.status = 500, .times = 3});
  Launch t(root, served.options({.args = {{"test_id", "lobby_20270101120000"}}}));
  auto errors = [&] { return t.stand_ins.statistics.of("update_error").size(); };
  for (std::size_t failure = 1; failure <= 3; ++failure) {
    SCOPED_TRACE(failure);
    // The statistic is sent once per failed try, so its count tells the loop which failure it is
    // looking at.
    ASSERT_TRUE(until(t, [&] { return errors() == failure; }));
    EXPECT_EQ(t.dialog(), "更新遇到错误，请检查是否已打开网络权限");
    EXPECT_FALSE(t.flags().res_update_ready);
    EXPECT_EQ(t.global("IS_CHECKING_UPDATE"), "true");
    t.frames(1980);
    EXPECT_EQ(t.dialog(), "更新遇到错误，请检查是否已打开网络权限");
    // Hidden once the 2000 ms are over (the next try may fail soon after).
    bool hidden = false;
    // Looks in steps of 10 ms, because the message may be hidden only briefly before the next
    // failure shows it again. One long step could miss the gap.
    for (int frame = 0; frame < 4 && !hidden; ++frame) {
      t.frames(10);
      hidden = t.dialog() == "hidden";
    }
    EXPECT_TRUE(hidden);
  }
  // The error's text: in the statistic, and as the warning.
  const std::string error = t.stand_ins.statistics.of("update_error").front().text.value_or("");
  EXPECT_FALSE(error.empty());
  // The three tries fail in the same way, so the warnings must be three copies of the text sent
  // with the first statistic.
  EXPECT_EQ(t.lines(host::Level::warn), std::vector<std::string>(3, error));
  const auto failed = t.lines(host::Level::error);
  // Fatal, because the next two lines index the list. They use rfind with position 0 to test how a
  // line begins.
  ASSERT_GE(failed.size(), 2u);
  EXPECT_EQ(failed[0].rfind("update.try_update更新失败, err:", 0), 0u);
  EXPECT_EQ(failed[1].rfind("stack traceback:", 0), 0u);

  ASSERT_TRUE(until(t, [&] { return t.flags().res_update_ready; }));
  EXPECT_EQ(t.global("IS_CHECKING_UPDATE"), "false");
  EXPECT_EQ(t.broadcasts("更新完毕"), 1);
  EXPECT_EQ(t.page("click_anywhere_start_text"), "游戏加载中 ...");
  EXPECT_EQ(t.page("loading_icon_show2"), "true");
  EXPECT_EQ(t.stand_ins.shortcuts.configuration_loads(), 0);  // two frames later
  // The follow-up runs a little after the ready flag is set, so its effects are checked only after
  // some more frames.
  t.frames(50);
  EXPECT_EQ(t.stand_ins.shortcuts.configuration_loads(), 1);
  EXPECT_EQ(t.page("login_show"), "true");  // the login choice: no saved one
  EXPECT_TRUE(testing_support::in_order(t.lines(host::Level::info),
                                        {"启动页更新完毕", "update finish and change on start game button"}));
  // The run itself adds global_default at the end. The list made at launch holds only the lobby
  // map and app.
  EXPECT_EQ(t.flags().packages, (std::vector<std::string>{"lobby", "app", "global_default"}));
  EXPECT_EQ(testing_support::read_file(root.path / update_folder(t) / "Res/maps/lobby/main.lua"), "lobby");
  EXPECT_EQ(t.lobby().count("connect_game_host"), 0);

  // The automated test's start, 5000 ms after the follow-up.
  auto test_starts = [&] {
    int n = 0;
    for (const auto& m : t.lobby().messages()) n += m.key == "test_start_game";
    return n;
  };
  // With the 50 ms above this makes 5000 ms since the ready flag was seen, but the follow-up began
  // slightly later, so the start is not due yet. Another 100 ms bring it.
  t.frames(4950);
  EXPECT_EQ(test_starts(), 0);
  t.frames(100);
  EXPECT_EQ(test_starts(), 1);
}

// How a run ends on each kind of start: the web's updater knows no
// installer yet does not fail, and editor debugging connects to the game
// host once the update ends.
TEST(UpdateFlow, TheEndOfARun) {
  // The login choice and the direct connection exclude each other in these rows: the one that
  // connects to the game host does not show the login.
  struct Case {
    const char* name;
    const char* platform;
    std::vector<std::pair<std::string, std::string>> args;
    int host_connections;
    const char* login_show;
  };
  const Case cases[] = {
      {"a desktop", "Windows", {}, 0, "true"},
      {"the web", "Web", {}, 0, "true"},
      {"editor debugging of the server", "Windows", {{"editor_server_debug", ""}}, 1, "false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    Served served(root, {"lobby", "global_default"});
    Launch t(root, served.options({.platform = c.platform, .args = c.args}));
    ASSERT_TRUE(until(t, [&] { return t.flags().res_update_ready; }));
    t.frames(50);
    // The web row depends on this check: a run without an installer must end without reporting an
    // error.
    EXPECT_TRUE(t.stand_ins.statistics.of("update_error").empty());
    EXPECT_EQ(t.lobby().count("connect_game_host"), c.host_connections);
    EXPECT_EQ(t.page("login_show"), c.login_show);

    // The log line has to agree with the counted connection, so neither can appear without the
    // other.
    const bool direct = testing_support::in_order(t.lines(host::Level::info), {"直接连接本地host"});
    EXPECT_EQ(direct, c.host_connections == 1);
  }
}

TEST(UpdateFlow, APackageNamedTwiceIsInstalledWholeAndRecordedOnce) {
  TempRoot root;
  Served served(root, {"app", "global_default"});
  LaunchOptions o;
  o.prepare = [](TestState& t) {
    t.stand_ins.lobby.set_lobby_map_name("app");
    t.stand_ins.app.data = AppData{{"lobby_to_start_game_name", std::string("app")}};
  };
  Launch t(root, served.options(o));
  // The lobby map and the start map are entered without comparing them, so the same name stands in
  // the list twice and the run meets it twice.
  EXPECT_EQ(t.flags().packages, (std::vector<std::string>{"app", "app"}));
  ASSERT_TRUE(until(t, [&] { return t.flags().res_update_ready; }));
  EXPECT_EQ(testing_support::read_file(root.path / update_folder(t) / "Res/maps/app/main.lua"), "app");
  const std::string versions = testing_support::read_file(root.path / update_folder(t) / "VERSION.JSON");
  // The quotes belong to the search, so a longer name that merely contains app does not match. The
  // second search starts one character further on and must find nothing.
  const auto first = versions.find("\"app\"");
  ASSERT_NE(first, std::string::npos) << versions;
  EXPECT_EQ(versions.find("\"app\"", first + 1), std::string::npos) << versions;
}

TEST(UpdateFlow, AReDownloadDuringARunWaitsForItThenRunsOnce) {
  TempRoot root;
  Served served(root, {"lobby", "global_default"});
  // The stall holds the first run inside its download long enough for both requests below to
  // arrive while it is still going on.
  served.service.set_fault("/files/lobby/1.zip", {.stall = std::chrono::milliseconds(1500)});
  Launch t(root, served.options());
  // Waits until the service has seen the request, which proves that the run is in the middle of
  // its download and not still preparing.
  ASSERT_TRUE(until(t, [&] { return served.requests("/files/lobby/1.zip") == 1; }));
  // Another state's request (any broadcast this state's console did not
  // send) is refused.
  t.stand_ins.app.broadcast("[\"删除缓存重新更新\"]");
  t.frames(20);
  EXPECT_TRUE(testing_support::in_order(t.lines(host::Level::warn),
                                        {"删除缓存重新更新: 不是本状态的控制台请求的, 已忽略"}));
  // The same request made from this state's own console is accepted. It logs that the deletion is
  // starting, but the end of it must not appear while the first run is still downloading.
  t.run("command['清缓存']()");
  t.frames(20);
  EXPECT_TRUE(testing_support::in_order(t.lines(host::Level::info), {"正在删除缓存"}));
  EXPECT_FALSE(testing_support::in_order(t.lines(host::Level::info), {"删除缓存完毕"}));
  ASSERT_TRUE(until(t, [&] { return t.flags().res_update_ready; }));
  // One request comes from the interrupted wait of the first run and one from the run after the
  // deletion, which has to fetch the file again.
  EXPECT_EQ(served.requests("/files/lobby/1.zip"), 2);
  // There were two runs but only one announcement, so what follows an update does not happen
  // twice.
  EXPECT_EQ(t.broadcasts("更新完毕"), 1);
  // Each run adds global_default again, so its second entry shows that exactly two runs took
  // place.
  EXPECT_EQ(t.flags().packages, (std::vector<std::string>{"lobby", "app", "global_default", "global_default"}));
  EXPECT_EQ(testing_support::read_file(root.path / update_folder(t) / "Res/maps/lobby/main.lua"), "lobby");
  // Kept in a variable because std::count needs both iterators from the same list, and two calls
  // would return two separate ones.
  const auto info = t.lines(host::Level::info);
  EXPECT_EQ(std::count(info.begin(), info.end(), "删除缓存完毕"), 1);
}

}  // namespace
