// The launcher's loading: its steps in order as the host's records and the
// log show them, its globals and launch configuration, and the start
// page's first values.
#include "startup/launcher/launch_config.hpp"

#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"

namespace {

using testing_support::TestState;

const std::string kExclusion =
    "exclude_vertex_features VERTEX_ANIMATION VERTEX_NORMALMAP_SLOT=1 VERTEX_NORMALMAP_SLOT=2 VERTEX_NORMALMAP_SLOT=3";

int note_settings(lua_State* L) {
  lua_pushboolean(L, 1);
  lua_setglobal(L, "settings_loaded");
  lua_newtable(L);
  return 1;
}

void note_settings_load(host::ModuleRegistry& registry) {
  registry.replace(startup::module_names::settings, &note_settings);
}

TEST(Launcher, LoadsInOrderOnEveryKindOfPlatform) {
  struct Case {
    const char* name;
    const char* platform;
    std::vector<std::pair<std::string, std::string>> args;
    bool vertex_exclusion;
    std::vector<std::string> calls;  // after the shader cache's clear
    bool settings;
    std::vector<std::string> page_runs;
    std::vector<std::string> mini_game_events;  // after two frames
  };
  const Case cases[] = {
      {"Windows", "Windows", {}, true, {"raise_window", "set_particle_level 0"}, true, {}, {}},
      {"the web", "Web", {}, true, {kExclusion, "raise_window", "set_particle_level 0"}, true, {"onGameLoaded()"}, {}},
      {"a phone", "Android", {}, true, {kExclusion, "raise_window", "set_particle_level 2"}, true, {}, {}},
      {"a phone that keeps its features", "iOS", {}, false, {"raise_window", "set_particle_level 2"}, true, {}, {}},
      {"a WeChat mini-game", "Wx", {}, true, {kExclusion, "raise_window"}, false, {}, {"game_loaded"}},
      {"a QQ mini-game", "Wx", {{"qq", ""}}, true, {kExclusion, "raise_window"}, false, {}, {"game_loaded"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestState t(testing_support::app_setup(c.platform, c.args, note_settings_load));
    t.stand_ins.app.vertex_exclusion = c.vertex_exclusion;
    testing_support::run_entry(t);
    std::vector<std::string> calls = {"clear_shader_cache"};
    calls.insert(calls.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(t.stand_ins.app.calls(), calls);
    EXPECT_EQ(t.eval("settings_loaded == true"), c.settings ? "true" : "false");
    EXPECT_EQ(t.stand_ins.page.runs(), c.page_runs);
    EXPECT_TRUE(t.stand_ins.mini_game.events().empty()) << "not before the next frame";
    t.driver->frame(16);
    t.driver->frame(16);
    std::vector<std::string> events;
    for (const auto& event : t.stand_ins.mini_game.events()) events.push_back(event.name);
    EXPECT_EQ(events, c.mini_game_events);
    EXPECT_EQ(t.eval("PARTICLE_LOD_LEVEL.HIGHT .. PARTICLE_LOD_LEVEL.MIDDLE .. PARTICLE_LOD_LEVEL.LOW"), "012");
  }
}

TEST(Launcher, LogsItsStartAndLeavesThePageOnItsStartPanel) {
  TestState t(testing_support::app_setup("Windows", {{"from", "appstore"}}));
  t.stand_ins.app.version_number = 41;
  testing_support::run_entry(t);
  EXPECT_TRUE(testing_support::in_order(
      t.lines(host::Level::info),
      {"clear shaders", "TO_START_GAME_MAP: app", "no orientation switch on this host", "resolution: 1280, 720",
       "connect_host_opportunity: 0", "初始化启动页", "游戏版本 : 41", "appstore", "Windows",
       "is not web or is not sdk"}));
  EXPECT_EQ(t.eval("FORMAL_IP"), "appstore-entrance.vorn.example");
  EXPECT_EQ(t.eval("tostring(CURRENT_MAP) .. tostring(ENTRANCE_CONNECTED) .. tostring(NEED_CHECK_MAP) .. "
                   "tostring(IS_CHECKING_UPDATE)"),
            "nilfalsetruefalse");
  t.run("page = require 'entrance.main_ui'");
  EXPECT_EQ(t.eval("page.GetBind('login')"), "true");
  EXPECT_EQ(t.eval("page.GetBind('loading')"), "false");
  EXPECT_EQ(t.eval("page.GetBind('background_show')"), "true");
  EXPECT_EQ(t.eval("page.GetBind('protocol_image')"), "image/协议选中.png");
  EXPECT_EQ(t.eval("page.GetBind('error_message')"), "");
  const auto shown = t.stand_ins.statistics.of("startup_ui_show");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, t.eval("require('base.account').get_guest_id()"));
}

TEST(Launcher, LobbyMapFromTheLobbyClientOrWxLobby) {
  struct Case {
    const char* name;
    std::optional<std::string> wx_lobby;
    bool query, setter;
    const char* global;                 // LOBBY_MAP
    std::optional<std::string> handed;  // to the setter
  };
  const Case cases[] = {
      {"the client's answer", std::nullopt, true, true, "lobby", "lobby"},
      {"wx_lobby less _hd", "wq_hd", true, true, "wq", "wq"},
      {"_hd inside stays", "x_hd_y", true, true, "x_hd_y", "x_hd_y"},
      {"no query", std::nullopt, false, true, "nil", ""},
      {"no query, wx_lobby", "wq_hd", false, true, "wq", "wq"},
      {"no setter", "abc", true, false, "abc", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> args;
    if (c.wx_lobby) args.emplace_back("wx_lobby", *c.wx_lobby);
    TestState t(testing_support::app_setup("Windows", args));
    if (!c.query) t.stand_ins.lobby.withhold("lobby_map_name");
    if (!c.setter) t.stand_ins.lobby.withhold("set_lobby_map_name");
    testing_support::run_entry(t);
    EXPECT_EQ(t.eval("tostring(LOBBY_MAP)"), c.global);
    std::vector<std::string> handed;
    for (const auto& call : t.stand_ins.lobby.calls()) {
      if (call.name == "set_lobby_map_name") handed.push_back(call.args.at(0));
    }
    EXPECT_EQ(handed, c.handed ? std::vector<std::string>{*c.handed} : std::vector<std::string>{});
  }
}

TEST(Launcher, MomentsFormalHostsAndMapFolders) {
  using startup::launch::Moment;
  struct MomentCase {
    bool server_debug, local_test, auto_test;
    Moment moment;
  };
  const MomentCase moments[] = {
      {false, false, false, Moment::after_press_button}, {false, true, false, Moment::after_press_button},
      {true, true, false, Moment::immediately},          {true, false, false, Moment::after_update},
      {true, true, true, Moment::after_unzip_shader_cache}, {false, false, true, Moment::after_unzip_shader_cache},
  };
  for (const auto& c : moments) {
    EXPECT_EQ(startup::launch::connect_host_moment({c.server_debug, c.local_test, c.auto_test}), c.moment)
        << c.server_debug << c.local_test << c.auto_test;
  }
  const startup::launch::FormalHosts hosts{"formal", "store", "test"};
  EXPECT_EQ(startup::launch::formal_ip(hosts, "", false), "formal");
  EXPECT_EQ(startup::launch::formal_ip(hosts, "appstore", false), "store");
  EXPECT_EQ(startup::launch::formal_ip(hosts, "appstore", true), "test");
  EXPECT_EQ(startup::launch::formal_ip(hosts, "other", false), "formal");

  using startup::launch::map_path_name;
  EXPECT_EQ(map_path_name("D:/work/User/debug/abc"), "abc");
  EXPECT_EQ(map_path_name("/home/me/maps/abc"), "abc");
  EXPECT_EQ(map_path_name("x/User/debug/a/maps/b"), "a/maps/b") << "the first marker wins";
  EXPECT_EQ(map_path_name("x/User/debug/"), std::nullopt);
  EXPECT_EQ(map_path_name("/home/me/games/abc"), std::nullopt);
}

TEST(Launcher, MapPathPictureAndTheStepsAfterAMissedMatch) {
  struct Case {
    const char* path;
    const char* picture;
    const char* line;
  };
  const Case cases[] = {
      {"C:/x/User/debug/abc", "@abc/image/start_loading.png", "abc"},
      {"/srv/maps/abc", "@abc/image/start_loading.png", "abc"},
      {"/srv/games/abc", "nil", "failed to match map_path /srv/games/abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TestState t(testing_support::app_setup("Windows", {{"map_path", c.path}, {"game", "Maltrune"}}));
    testing_support::run_entry(t);
    t.run("page = require 'entrance.main_ui'");
    const std::string picture = *c.picture == 'n' ? "image/Maltrune.png" : c.picture;
    EXPECT_EQ(t.eval("page.GetBind('background_image')"), picture);
    EXPECT_EQ(t.eval("page.GetBind('background_image2')"), picture);
    EXPECT_TRUE(testing_support::in_order(t.lines(host::Level::info), {c.line, "is not web or is not sdk"}));
    EXPECT_EQ(t.eval("page.GetBind('login')"), "true") << "the later steps ran";
    EXPECT_EQ(t.stand_ins.statistics.of("startup_ui_show").size(), 1u);
  }
}

TEST(Launcher, TheServerArgumentBecomesTheAddressOnlyWhenItIsOne) {
  {
    TestState t(testing_support::app_setup("Windows", {{"server", "10.0.0.5:4000"}}));
    testing_support::run_entry(t);
    EXPECT_EQ(t.eval("IP"), "10.0.0.5:4000");
  }
  {
    TestState t(testing_support::app_setup("Windows", {{"server", "../../etc"}}));
    testing_support::run_entry(t);
    EXPECT_EQ(t.eval("IP"), "entrance.vorn.example");
    bool warned = false;
    for (const auto& line : t.lines(host::Level::warn)) {
      warned |= line.find("来源: server") != std::string::npos;
      EXPECT_EQ(line.find("../../etc"), std::string::npos) << "the refused text is not logged";
    }
    EXPECT_TRUE(warned);
  }
}

TEST(Launcher, StartPicturesOfThreeGames) {
  struct Case {
    const char* game;
    const char* picture;
  };
  for (const Case& c : {Case{"Maltrune", "image/Maltrune.png"}, Case{"Drovask", "image/Drovask.drawio.png"},
                        Case{"Fenwhist", "image/Fenwhist.jpg"}, Case{"Other", "nil"}}) {
    SCOPED_TRACE(c.game);
    TestState t(testing_support::app_setup("Windows", {{"game", c.game}}));
    testing_support::run_entry(t);
    t.run("page = require 'entrance.main_ui'");
    EXPECT_EQ(t.eval("tostring(page.GetBind('background_image'))"), c.picture);
    EXPECT_EQ(t.eval("tostring(page.GetBind('background_image2'))"), c.picture);
  }
}

}  // namespace
