// The framework start-up: order, conditions, error info, state isolation.
#include "framework/common_entry/scene_name.hpp"
#include "framework/reload/hot_reload_binding.hpp"
#include "framework/startup/startup_conditions.hpp"
#include "gui/template/control_types.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TestState;

// The whole list is compared at once, so an extra, missing or moved log line fails the test. These
// twelve lines are what a start-up through "base" logs; the other entry puts more around them.
const std::vector<std::string> kStartupLines = {
    "==== zu load start ====",
    "ImportVornContext is nil",
    "初始化表[config]...",  // the forces build the players from the map config
    "初始化表[config]完成！",
    "初始化玩家开始",
    "初始化玩家结束",
    "set_global_scale\t0.60388108487712",  // logged and printed
    "set_global_scale\t0.60388108487712",
    ">>>>>>>>================== init base.ui",
    "==== jy load start ====",
    "check wx_lobby:lobby_hd",
    "==== zu & jy load finish ====",
};

// Keeps the text and drops the rest of each log line, so the order test does not notice a message
// that changes its level.
std::vector<std::string> log_texts(const host::CaptureLogger& logs) {
  std::vector<std::string> texts;
  for (const auto& line : logs.lines()) texts.push_back(line.text);
  return texts;
}

TEST(Startup, LogsItsStepsInOrderFromEitherEntry) {
  for (const char* entry : {"base", "Res/script/common/init"}) {
    // A fresh state for each entry, since modules already loaded would not log their steps again.
    // The argument supplies the name in the expected "check wx_lobby:lobby_hd" line.
    TestState state({.args = {{"wx_lobby", "lobby_hd"}}});
    ASSERT_TRUE(state.state->require(entry).ok);
    std::vector<std::string> expected = kStartupLines;
    // Converted to std::string because comparing two const char pointers would compare addresses.
    // This entry wraps the same start-up: one line before the twelve and three after, sixteen in
    // all.
    if (std::string(entry) != "base") {
      expected.insert(expected.begin(), "load @common.main begin");
      // The updater loads before the sandbox; its version file names the suffix.
      expected.insert(expected.end(), {"global_client_suffix: client", "isolation: StateGame", "执行绝地天通完成"});
    }
    EXPECT_EQ(log_texts(state.logs), expected) << entry;
  }
}

TEST(Startup, SetsTheFrameworkMembers) {
  TestState state;
  // A base table that exists beforehand must be filled in, not replaced. If the start-up assigned
  // a new table, kept would be gone.
  state.run("base = {kept = 1}");
  state.start_up();
  EXPECT_EQ(state.eval("base.kept"), "1");
  EXPECT_EQ(state.eval("type(base.test)"), "table");
  EXPECT_EQ(state.eval("type(base.game)"), "table");
  // pcall returns a success flag first; select(2, ...) drops it, so the comparison sees the
  // function's result, or the error message if the call raised.
  EXPECT_EQ(state.eval("select(2, pcall(base.game.fff))"), "22222");
  // The module's value has to be the global table itself, so scripts may use either the global or
  // what require returns.
  EXPECT_EQ(state.eval("require('base') == base"), "true");
  EXPECT_EQ(state.eval("type(log.infof)"), "function");
}

TEST(Startup, TheCommonLibrarysNameRunsTheSameStartUpOnce) {
  // Both orders matter: whichever name comes first runs the start-up, and the other must then find
  // it done.
  for (const char* first : {"@common.base", "base"}) {
    TestState state;
    state.run(std::string("first = require('") + first + "')");
    EXPECT_EQ(state.eval("first == base"), "true") << first;
    // The number of log lines serves as the run counter. The start-up logs its steps, so a second
    // run under the other name would raise it even if the tables still compared equal.
    const size_t lines = state.logs.lines().size();
    state.run("second, third = require('@common.base'), require('base')");
    EXPECT_EQ(state.eval("second == base and third == base"), "true") << first;
    EXPECT_EQ(state.logs.lines().size(), lines) << first;
  }
}

TEST(Startup, LoadsTheQueuesExceptionsAndPromises) {
  TestState state;
  state.start_up();
  // try and try_wrap are globals, and the coroutine entries are additions to Lua's own library
  // table, so the start-up writes outside base as well.
  for (const char* member :
       {"base.deque", "base.queue", "base.event_deque", "base.event_queue", "base.promise",
        "base.multi_promise", "base.as_promise", "base.to_exception", "base.throw",
        "base.class", "base.instance_of", "try", "try_wrap", "coroutine.async",
        "coroutine.co_wrap", "coroutine.as_promise"}) {
    EXPECT_EQ(state.eval("type(" + std::string(member) + ")"), "function") << member;
  }
  // The short name and the full path must share one module value; a second load would create a
  // second set of promise functions.
  EXPECT_EQ(state.eval("require('base.promise') == require('Res/script/common/base/promise')"),
            "true");
  EXPECT_EQ(state.eval("Exception.__cname"), "Exception");
}

TEST(Startup, ConditionsFollowMapNamesAndArguments) {
  struct Case {
    const char* map;
    const char* main_map;
    bool unit_test;
    framework::StartupConditions expected;
  };
  // The first flag is false for "Script" but true for "script", so the map name is matched with
  // its case. The last is false for both "app" and "ApP", so the main map name is matched without
  // it.
  const Case cases[] = {
      {"Script", "app", false, {false, false, false}},
      {"sample", "sample", false, {true, false, true}},
      {"sample", "ApP", true, {true, true, false}},
      {"script", "Common", false, {true, false, false}},
      {"Script", "lobby", true, {false, true, true}},
  };
  for (const Case& c : cases) {
    host::MemoryLaunchArgs args;
    // The argument is added with an empty value and must still switch the condition on: its
    // presence counts, not its text.
    if (c.unit_test) args.add("unit_test", "");
    host::StateInfo info{host::StateKind::game, c.map, c.main_map, "Windows"};
    const auto got = framework::startup_conditions(info, args);
    EXPECT_EQ(got.game_map_model, c.expected.game_map_model) << c.map;
    EXPECT_EQ(got.unit_test, c.expected.unit_test) << c.map;
    EXPECT_EQ(got.exit_capsule, c.expected.exit_capsule) << c.main_map;
  }
}

TEST(Startup, ErrorInfoReadsTheMapsVersionText) {
  struct Case {
    const char* map;
    const char* expected;
  };
  // The fixture root's flagged store holds "versioned" (the text "7\n");
  // other names have nothing stored and read as -1.
  const Case cases[] = {{"versioned", "versioned 7"}, {"missing", "missing -1"},
                        {"", "unknown -1"}, {"Res", "Res -1"}};
  for (const Case& c : cases) {
    TestState state({.info = {host::StateKind::game, c.map, "sample", "Windows"}});
    state.start_up();
    // The stored "7\n" has to come out as 7 without its newline, and an empty map name as
    // "unknown". tostring makes a nil version show up as text in the comparison instead of raising
    // in the concatenation.
    EXPECT_EQ(state.eval("base.get_error_info().map_name .. ' ' .. tostring(base.get_error_info().version)"),
              c.expected);
  }
}

TEST(CommonEntry, IncludesOnlyPlainSceneNames) {
  struct Case {
    const char* value;
    bool runs;
    bool refused;
  };
  // Three outcomes: an empty value asks for no scene and is no error, a plain name runs its scene,
  // and a name with a dot, slash or space is refused.
  const Case cases[] = {{"", false, false},        {"hello", true, false},
                        {"../hello", false, true}, {"test.hello", false, true},
                        {"hel lo", false, true},   {"/etc/passwd", false, true}};
  for (const Case& c : cases) {
    TestState state({.args = {{"test", c.value}}});
    // The entry must succeed for refused names too: a bad scene name costs one error line, not the
    // start-up.
    ASSERT_TRUE(state.state->require("Res/script/common/init").ok) << c.value;
    // The global reads "1" after one run of the scene and is nil if the scene never ran, so a
    // second inclusion would show as well.
    EXPECT_EQ(state.eval("hello_scene_runs"), c.runs ? "1" : "nil") << c.value;
    EXPECT_EQ(state.lines(host::Level::error).size(), c.refused ? 1u : 0u) << c.value;
    if (c.runs) {
      using Modules = std::vector<std::pair<std::string, std::string>>;
      // Compared as a whole and in order, so this list has to change whenever the entry includes
      // another module or moves one.
      Modules expected{{"base.game", "base.game"},
                       {"base.screen", "base.screen"},
                       {"base.settings", "base.settings"},
                       {"base.shortcut", "base.shortcut"},
                       {"base.utility", "base.utility"},
                       {"base.table", "base.table"},
                       {"base.server", "base.server"},
                       {"base.item", "base.item"},
                       {"base.select_hero", "base.select_hero"},
                       {"base.template", "base.template"}};
      // Taken from the registry, so a newly registered control type needs no edit here. Their
      // place is fixed, though: after base.template and before base.error_info.
      for (const auto* type : gui::templates::registered_types(true)) {
        const std::string name = "Res/script/common/base/template/" + std::string(type->name);
        expected.emplace_back(name, name);
      }
      // The scene named by the argument closes the list, so the framework's own modules are in
      // place before it runs.
      for (const char* name : {"base.error_info", "base.wx", "Res/script/common/base/console",
                                "test.hello"})
        expected.emplace_back(name, name);
      EXPECT_EQ(framework::included_modules(state.L()), expected);
    }
  }
  // Digits, underscores and hyphens are allowed besides letters.
  for (const char* name : {"a-b", "Scene_2", "transition-bezier2"})
    EXPECT_TRUE(framework::valid_scene_name(name)) << name;
  // The empty name is invalid here although an empty argument logs no error above, so the entry
  // has to sort out the empty case before it reports a name as refused.
  for (const char* name : {"", "a.b", "../x", "a/b", "a b"})
    EXPECT_FALSE(framework::valid_scene_name(name)) << name;
}

TEST(CommonEntry, TellsTheWebPageThatTheGameHasLoaded) {
  using Runs = std::vector<std::string>;
  // Both conditions are needed: the common entry and the platform "Web". Loading base alone on the
  // web runs nothing in the page.
  const struct {
    const char* entry;
    const char* platform;
    Runs runs;
  } cases[] = {
      {"Res/script/common/init", "Web", {"onGameLoaded()"}},
      {"Res/script/common/init", "Windows", {}},
      {"Res/script/common/init", "Wx", {}},
      {"base", "Web", {}},
  };
  for (const auto& c : cases) {
    TestState state({.info = {.platform = c.platform}});
    ASSERT_TRUE(state.state->require(c.entry).ok) << c.entry << " " << c.platform;
    // Comparing the full list also catches a page that is told twice.
    EXPECT_EQ(state.stand_ins.page.runs(), c.runs) << c.entry << " " << c.platform;
  }
  // Before the demonstration scene: a scene that fails finds the page told.
  TestState state({.info = {.platform = "Web"},
                   .args = {{"test", "failing"}},
                   .add_modules = [](host::ModuleRegistry& modules) {
                     // luaL_error does not return; the return in front of it just satisfies the
                     // function's int result.
                     modules.add("test.failing", [](lua_State* L) { return luaL_error(L, "scene fails"); });
                   }});
  const auto outcome = state.state->require("Res/script/common/init");
  // The scene's error must come out through require with its text, not be swallowed by the entry.
  EXPECT_NE(outcome.error.find("scene fails"), std::string::npos) << outcome.error;
  EXPECT_EQ(state.stand_ins.page.runs(), (Runs{"onGameLoaded()"}));
}

TEST(ScriptStates, TwoStatesInOneProcessStayApart) {
  TestState game({.info = {host::StateKind::game, "sample", "sample", "Windows"}});
  TestState app({.info = {host::StateKind::application, "Script", "app", "Android"}});
  // Both states are started before either runs a script, so data shared across the process would
  // already be mixed up when the checks begin.
  game.start_up();
  app.start_up();
  game.run("game_events.f = function() end; game_events.f(); game_events.f(); shared = 'game'");
  app.run("game_events.f = function() end; game_events.f()");
  // f is called twice in game and once in app. A callback counter shared by the two states would
  // read 3 in both.
  EXPECT_EQ(game.eval("base.callback_info().callback"), "2");
  EXPECT_EQ(app.eval("base.callback_info().callback"), "1");
  EXPECT_EQ(app.eval("shared"), "nil");
  EXPECT_EQ(app.eval("base.get_error_info().map_name"), "Script");
}

TEST(ScriptStates, ModuleNamesStayUnderTheScriptRoots) {
  TestState state;
  // A climb out of the roots, an absolute path, a backslash, a colon and a leading dot: each must
  // be turned down by the name alone.
  for (const char* name : {"../fixtures/versioned", "/etc/passwd", "a\\b", "c:x", ".hidden"}) {
    EXPECT_FALSE(state.state->find_script(name)) << name;
  }
  // The same script is reachable by its short name and by its full path under Res/script/common.
  EXPECT_TRUE(state.state->find_script("test.hello"));
  EXPECT_TRUE(state.state->find_script("Res/script/common/test/hello"));
}

}  // namespace

namespace {

TEST(Startup, GeometryTablesAndTheMiniGameBridgeInEveryKindOfState) {
  // Fields left out keep the defaults of StateInfo; the loop expects the same members whatever the
  // kind.
  const host::StateInfo kinds[] = {
      {.kind = host::StateKind::application, .map_name = "Script"},
      {.kind = host::StateKind::game},
      {.kind = host::StateKind::editor},
  };
  for (const auto& info : kinds) {
    testing_support::TestState state({.info = info});
    state.start_up();
    // The angle is in degrees, as sin(90) is 1. float_eq compares with a tolerance, since the
    // conversion to radians need not give exactly 1.
    EXPECT_EQ(state.eval("base.math.float_eq(base.math.sin(90), 1)"), "true");
    // The two type names are joined without a separator: "point" followed by "position".
    EXPECT_EQ(state.eval("base.point(1, 2).type .. base.position(1, 2).type"), "pointposition");
    EXPECT_EQ(state.eval("table.concat(base.split('a;b', ';'), ',')"), "a,b");
    EXPECT_EQ(state.eval("type(table.unique) .. type(math.min_max)"), "functionfunction");
    EXPECT_EQ(state.eval("type(base.wx.call)"), "function");
  }
}

}  // namespace

namespace {

TEST(Modules, EachSecondNameGivesTheSameModule) {
  const std::pair<const char*, const char*> pairs[] = {
      {"base.math", "Res/script/common/base/math"},
      {"base.point", "Res/script/common/base/point"},
      {"base.position", "Res/script/common/base/position"},
      {"base.json", "Res/script/common/base/json"},
      {"reload", "Res/script/common/reload"},
      {"base.ui", "Res/script/common/base/ui/init"},
      {"base.wx", "Res/script/common/base/wx"},
      {"base.deque", "Res/script/common/base/deque"},
      {"base.promise", "Res/script/common/base/promise"},
  };
  for (const auto& [first, second] : pairs) {
    // Either name may be the first one asked for.
    for (bool second_first : {false, true}) {
      testing_support::TestState state;
      state.start_up();
      const std::string a = second_first ? second : first;
      const std::string b = second_first ? first : second;
      state.run("first_value = require('" + a + "')");
      // require yields true for a module that returns nothing. Both names would then give true and
      // pass the identity check below without sharing anything, so a boolean is ruled out first.
      EXPECT_NE(state.eval("type(first_value)"), "boolean") << a;
      // rawequal skips any __eq metamethod, so two separate but equal tables do not pass as one
      // module.
      EXPECT_EQ(state.eval("rawequal(require('" + b + "'), first_value)"), "true") << first;
    }
  }
}

TEST(Modules, TheJsonModulesSecondNameKeepsBaseJson) {
  testing_support::TestState state;
  state.start_up();
  state.run("kept = base.json; kept.mark = 1; second = require('Res/script/common/base/json')");
  // Asking for the second name must neither build a new table nor put one in place of base.json;
  // code that kept the old table would otherwise work on a different one.
  EXPECT_EQ(state.eval("rawequal(base.json, kept) and rawequal(second, kept)"), "true");
  EXPECT_EQ(state.eval("second.decode('[1]')[1]"), "1");
}

}  // namespace
