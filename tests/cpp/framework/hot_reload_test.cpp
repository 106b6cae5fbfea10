// Hot reload: the modules loaded through `include` run again, in order, with
// the owners told before and after.
#include "framework/reload/hot_reload_binding.hpp"
#include "lua/boundary.hpp"
#include "temp_root.hpp"
#include "test_state.hpp"

namespace {

using testing_support::Setup;
using testing_support::TempRoot;
using testing_support::TestState;

// Each fixture module appends its letter to the global list `runs`.
std::string module_text(const std::string& letter, const std::string& more = "") {
  // The letter is appended before the extra code runs, so a module that includes another one is
  // listed ahead of it. The first module to run creates the list and later ones add to it.
  return "runs = runs or {}\nruns[#runs + 1] = '" + letter + "'\n" + more +
         "\nreturn {letter = '" + letter + "'}\n";
}

// Gives the module names in the order in which the framework holds them, which is the order a
// reload starts from.
std::vector<std::string> recorded(const TestState& state) {
  std::vector<std::string> names;
  for (const auto& [name, unique] : framework::included_modules(state.L())) names.push_back(name);
  return names;
}

// The root is declared before the state because members are built in that order and the state
// needs root.path. Destruction runs the other way, so the state is gone before its folder.
struct ReloadFixture {
  ReloadFixture() : state(Setup{.root = root.path}) {}
  TempRoot root;
  TestState state;
};

TEST(HotReload, IncludeRecordsOnceAndRunsOnce) {
  ReloadFixture f;
  f.root.write("mods/a.lua", module_text("a"));
  f.state.run("first = include 'mods.a'; second = include 'mods.a'");
  EXPECT_EQ(f.state.eval("table.concat(runs, ',')"), "a");
  // The expression gives the letter only if both calls returned the same table; two separate
  // tables would give "false".
  EXPECT_EQ(f.state.eval("first == second and first.letter"), "a");
  EXPECT_EQ(recorded(f.state), (std::vector<std::string>{"mods.a"}));
}

TEST(HotReload, RunsEveryIncludedModuleAgainInTheOrderTheyAreIncluded) {
  ReloadFixture f;
  f.root.write("mods/a.lua", module_text("a", "include 'mods.c'"));
  f.root.write("mods/b.lua", module_text("b"));
  f.root.write("mods/c.lua", module_text("c"));
  f.root.write("mods/plain.lua", module_text("p"));
  f.state.run("include 'mods.b'; include 'mods.a'; require 'mods.plain'");
  // mods.a stands before mods.c although c finishes first: a module is recorded when its inclusion
  // begins, not when its code has ended. mods.plain came in through require and is not recorded.
  EXPECT_EQ(recorded(f.state), (std::vector<std::string>{"mods.b", "mods.a", "mods.c"}));

  // A changed text is what runs again; a module loaded without `include`
  // keeps its first run.
  f.root.write("mods/b.lua", module_text("B"));
  // Emptying the list first leaves only the letters of the second run in it.
  f.state.run("runs = {}; reload()");
  EXPECT_EQ(f.state.eval("table.concat(runs, ',')"), "B,a,c");
  EXPECT_EQ(recorded(f.state), (std::vector<std::string>{"mods.b", "mods.a", "mods.c"}));
  // After a reload, include hands out the value of the new run, not the table from the first one.
  EXPECT_EQ(f.state.eval("include('mods.b').letter"), "B");

  // Reversing the first inclusion reorders the list: A brings in C on its
  // way, before B's turn.
  ReloadFixture g;
  g.root.write("mods/a.lua", module_text("a", "include 'mods.c'"));
  g.root.write("mods/b.lua", module_text("b"));
  g.root.write("mods/c.lua", module_text("c"));
  g.state.run("include 'mods.a'; include 'mods.b'; runs = {}; reload()");
  EXPECT_EQ(g.state.eval("table.concat(runs, ',')"), "a,c,b");
  EXPECT_EQ(recorded(g.state), (std::vector<std::string>{"mods.a", "mods.c", "mods.b"}));
}

TEST(HotReload, LogsTheReloadAndEachModuleItRunsAgain) {
  ReloadFixture f;
  f.root.write("mods/a.lua", module_text("a"));
  f.state.run("include 'mods.a'");
  f.state.logs.clear();
  f.state.run("reload()");
  EXPECT_EQ(f.state.lines(host::Level::debug),
            (std::vector<std::string>{"---- Reloading start ----", "reload: mods.a",
                                      "---- Reloading finish ----"}));
}

// A module is recorded even if its code raises. The reload logs that error, goes on with the next
// module and keeps the failed name in its place, so a corrected text runs on the next reload
// without a new include.
TEST(HotReload, AFailingModuleStaysRecordedAndIsTriedAgain) {
  ReloadFixture f;
  f.root.write("mods/a.lua", module_text("a"));
  f.root.write("mods/bad.lua", "error('bad module', 0)");
  f.root.write("mods/b.lua", module_text("b"));
  // The assert makes sure that mods.bad really failed; the pcall keeps that failure from ending
  // the chunk before mods.b is included.
  f.state.run("include 'mods.a'; assert(not pcall(include, 'mods.bad')); include 'mods.b'");
  EXPECT_EQ(recorded(f.state), (std::vector<std::string>{"mods.a", "mods.bad", "mods.b"}));

  f.state.logs.clear();
  f.state.run("runs = {}; reload()");
  EXPECT_EQ(f.state.eval("table.concat(runs, ',')"), "a,b");
  ASSERT_EQ(f.state.lines(host::Level::error).size(), 1u);
  EXPECT_NE(f.state.lines(host::Level::error)[0].find("bad module"), std::string::npos);

  f.root.write("mods/bad.lua", module_text("fixed"));
  f.state.run("runs = {}; reload()");
  EXPECT_EQ(f.state.eval("table.concat(runs, ',')"), "a,fixed,b");
}

// Start and finish handlers have separate slot lists, each in the order of first registration.
// Registering 'first' again replaces the handler in its slot. 'third' comes first among the finish
// handlers but after 'second' among the start handlers, because its start handler arrived later.
TEST(HotReload, HandlersRunInSlotOrderAroundTheModules) {
  ReloadFixture f;
  f.root.write("mods/a.lua", module_text("a"));
  f.state.run(R"(
    include 'mods.a'
    local function note(text) return function() runs[#runs + 1] = text end end
    register_reload_event('first', note('first start (old)'))
    -- A finish handler alone makes no start slot; a later start handler
    -- alone adds the start slot and keeps the finish handler.
    register_reload_event('third', nil, note('third finish'))
    register_reload_event('second', note('second start'), note('second finish'))
    register_reload_event('first', note('first start'))
    register_reload_event('third', note('third start'))
    register_reload_event('broken', function() error('start broke', 0) end)
    register_reload_event('yields', function() coroutine.yield() end)
    runs = {}
    coroutine.wrap(reload)()
  )");
  EXPECT_EQ(f.state.eval("table.concat(runs, ',')"),
            "first start,second start,third start,a,third finish,second finish");
  const auto errors = f.state.lines(host::Level::error);
  // One error comes from 'broken' and one from 'yields'. The reload itself runs in a coroutine,
  // where a yield could otherwise suspend it halfway, so the error shows that handlers are not
  // allowed to yield. Neither failure stops the modules or the later handlers.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "start broke");
  EXPECT_NE(errors[1].find("yield"), std::string::npos);
}

// The name is checked before anything is stored, so the later reload finds no handler to run and
// ran stays nil.
TEST(HotReload, RegisteringWithoutANameRaisesAndRegistersNothing) {
  ReloadFixture f;
  EXPECT_EQ(f.state.eval("select(2, pcall(register_reload_event, nil, function() ran = true end))"),
            "must input reload_event name!");
  f.state.run("reload()");
  EXPECT_EQ(f.state.eval("ran"), "nil");
}

// Opens the native test module: it adds one to the global native_runs, taking an unset counter as
// 0, and returns a new table as the module's value. The old counter value stays lower on the stack
// and is dropped, since only the top value is returned.
int open_counting(lua_State* L) {
  lua_getglobal(L, "native_runs");
  lua_pushinteger(L, luaL_optinteger(L, -1, 0) + 1);
  lua_setglobal(L, "native_runs");
  lua_newtable(L);
  return 1;
}

TEST(HotReload, NativeModulesAreIncludedAndRunAgainLikeScripts) {
  TestState state({.add_modules = [](host::ModuleRegistry& registry) {
    registry.add("counting", lua::fn<open_counting>);
  }});
  state.run("include 'counting'; include 'counting'");
  // The second include finds the module loaded and does not open it again. Each of the two reloads
  // below then opens it once: 1 + 2 = 3.
  EXPECT_EQ(state.eval("native_runs"), "1");
  state.run("reload(); reload()");
  EXPECT_EQ(state.eval("native_runs"), "3");
  EXPECT_EQ(state.eval("package.loaded.counting ~= nil"), "true");
}

TEST(HotReload, TheStartUpsIncludedModulesRunAgain) {
  TestState state;
  state.start_up();
  // The function is removed first, so finding it again proves that a module included during
  // start-up really ran a second time.
  state.run("base.get_error_info = nil; reload()");
  EXPECT_EQ(state.eval("type(base.get_error_info)"), "function");
}

}  // namespace
