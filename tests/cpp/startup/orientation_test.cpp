// The start of the startup state: the game to start and the extra packages
// from the app data, and a phone turned to the game's orientation before
// the launcher loads.
#include "startup/orientation/orientation.hpp"

#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "host/headless/screen_changes.hpp"

namespace {

using testing_support::TestState;

TEST(StartupChoice, AppDataTextsCountAndLoadReplayWins) {
  using host::Record;
  struct Case {
    const char* name;
    Record data;
    bool load_replay;
    const char* game;
    const char* list;
  };
  const Case cases[] = {
      {"nothing", {}, false, "app", ""},
      {"a game and a list", {{"lobby_to_start_game_name", std::string("Drovask")}, {"to_download_list", std::string("a;b")}},
       false, "Drovask", "a;b"},
      {"empty texts", {{"lobby_to_start_game_name", std::string()}, {"to_download_list", std::string()}}, false, "app", ""},
      {"other kinds", {{"lobby_to_start_game_name", std::int64_t{7}}, {"to_download_list", true}}, false, "app", ""},
      {"load_replay", {{"lobby_to_start_game_name", std::string("Pellork")}}, true, "replay", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto choice = startup::orientation::from_app_data(c.data, c.load_replay);
    EXPECT_EQ(choice.start_game_map, c.game);
    EXPECT_EQ(choice.download_list, c.list);
  }
  using startup::orientation::target_landscape;
  EXPECT_FALSE(target_landscape("Pellork", false));
  EXPECT_FALSE(target_landscape("Maltrune", false));
  EXPECT_FALSE(target_landscape("app", false));
  EXPECT_TRUE(target_landscape("Drovask", false));
  EXPECT_TRUE(target_landscape("maltrune", false)) << "case matters";
  EXPECT_TRUE(target_landscape("replay", false));
  EXPECT_FALSE(target_landscape("Drovask", true));
}

// Stand-ins for the launcher and the registration module: each notes that
// it loaded; the launcher also how many window sizes had been asked for.
void note_load(lua_State* L, const char* what) {
  lua_getglobal(L, "loads");
  std::string loads = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  loads += loads.empty() ? what : std::string(" ") + what;
  lua_pushstring(L, loads.c_str());
  lua_setglobal(L, "loads");
}

int fake_launcher(lua_State* L) {
  note_load(L, "main");
  auto& screen = dynamic_cast<host::MemoryScreen&>(host::ScriptState::of(L).services().screen);
  lua_pushinteger(L, static_cast<lua_Integer>(screen.window_sizes.size()));
  lua_setglobal(L, "sizes_at_load");
  return 0;
}

int fake_register(lua_State* L) {
  note_load(L, "register");
  return 0;
}

void stand_in_launcher(host::ModuleRegistry& registry) {
  registry.replace(startup::module_names::launcher, &fake_launcher);
  registry.replace(startup::module_names::register_dialog, &fake_register);
}

TEST(StartupOrientation, PhonesTurnAndTheLauncherLoadsOnceTheScreenAgrees) {
  using host::Record;
  struct Size {
    int width, height;
  };
  struct Case {
    const char* name;
    const char* platform;
    std::vector<std::pair<std::string, std::string>> args;
    Record data;
    std::optional<bool> turned;  // the switch's answer; none: no switch
    const char* game;
    std::vector<std::string> calls;  // the app's records after the clear
    std::vector<Size> resizes;       // reported after the start
    const char* loads;               // once they were reported
    std::vector<Size> window_sizes;  // asked for, in the end
    int sizes_at_load;
  };
  const Case cases[] = {
      {"Windows with a switch and portrait", "Windows", {{"portrait", ""}}, {}, true, "app", {}, {}, "main register", {}, 0},
      {"the web", "Web", {}, {}, true, "app", {}, {}, "main register", {}, 0},
      {"a phone without a switch", "Android", {}, {}, std::nullopt, "app", {}, {}, "main register", {}, 0},
      {"a phone already in portrait", "Android", {}, {{"lobby_to_start_game_name", std::string()}}, false, "app",
       {"switch_orientation portrait"}, {}, "main register", {{1080, 2340}}, 0},
      {"a phone turning to landscape", "Android", {}, {{"lobby_to_start_game_name", std::string("Drovask")}}, true,
       "Drovask", {"switch_orientation landscape"}, {{720, 1280}, {1280, 720}, {1300, 700}}, "main register", {}, 0},
      {"a replay that never gets its turn", "iOS", {{"load_replay", ""}},
       {{"lobby_to_start_game_name", std::string("Maltrune")}}, true, "replay", {"switch_orientation landscape"},
       {{720, 1280}, {800, 800}}, "", {}, 0},
      {"portrait asked for a landscape game", "Android", {{"portrait", ""}},
       {{"lobby_to_start_game_name", std::string("Drovask")}}, true, "Drovask", {"switch_orientation portrait"},
       {{1280, 720}, {1000, 1000}}, "main register", {{1080, 2340}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestState t(testing_support::app_setup(c.platform, c.args, stand_in_launcher));
    t.stand_ins.app.data = c.data;
    t.stand_ins.app.orientation_answer = c.turned;
    testing_support::run_entry(t);
    EXPECT_EQ(t.eval("TO_START_GAME_MAP"), c.game);
    std::vector<std::string> calls = {"clear_shader_cache"};
    calls.insert(calls.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(t.stand_ins.app.calls(), calls);
    for (const auto& size : c.resizes) host::resize(*t.state, t.stand_ins, {size.width, size.height});
    EXPECT_EQ(t.eval("loads or ''"), c.loads);
    if (*c.loads) {
      EXPECT_EQ(t.eval("sizes_at_load"), std::to_string(c.sizes_at_load));
    }
    ASSERT_EQ(t.stand_ins.screen.window_sizes.size(), c.window_sizes.size());
    for (size_t i = 0; i < c.window_sizes.size(); ++i) {
      EXPECT_EQ(t.stand_ins.screen.window_sizes[i].width, c.window_sizes[i].width);
      EXPECT_EQ(t.stand_ins.screen.window_sizes[i].height, c.window_sizes[i].height);
    }
  }
}

TEST(StartupOrientation, TheStartRunsOnceAndLogsItsSteps) {
  TestState t(testing_support::app_setup("Android", {}, stand_in_launcher));
  t.stand_ins.app.data = {{"to_download_list", std::string("x;y")}};
  t.stand_ins.app.orientation_answer = true;
  testing_support::run_entry(t);
  host::resize(*t.state, t.stand_ins, {1080, 2000});
  host::resize(*t.state, t.stand_ins, {1080, 2100});
  EXPECT_EQ(t.eval("loads"), "main register") << "loaded once, however many matching changes";
  EXPECT_EQ(t.eval("TO_DOWNLOAD_LIST"), "x;y");
  EXPECT_TRUE(testing_support::in_order(
      t.lines(host::Level::info),
      {"clear shaders", "clear shaders finish", "TO_START_GAME_MAP: app",
       "orientation changed. wait for resolution change to go.", "resolution: 1080, 2000", "resolution: 1080, 2100"}));
  // Including the package again runs nothing.
  t.run("include 'entrance'");
  EXPECT_EQ(t.stand_ins.app.calls().size(), 2u);
}

}  // namespace
