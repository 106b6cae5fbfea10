// The shortcut service and the shortcut facade of game states.
#include "host/headless/memory_shortcuts.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TestState;

TEST(MemoryShortcuts, LocksDecideWhatIsReported) {
  host::MemoryShortcuts keys;
  EXPECT_FALSE(keys.press("jump"));  // not registered
  keys.add("jump");
  keys.add("fire");
  struct Step {
    void (*act)(host::MemoryShortcuts&);
    bool jump;
    bool fire;
  };
  const Step steps[] = {
      {[](host::MemoryShortcuts&) {}, true, true},
      {[](host::MemoryShortcuts& k) { k.lock("jump"); }, false, true},
      {[](host::MemoryShortcuts& k) { k.lock_all(); }, false, false},
      {[](host::MemoryShortcuts& k) { k.unlock("fire"); }, false, false},  // still all locked
      {[](host::MemoryShortcuts& k) { k.unlock_all(); }, true, true},
      {[](host::MemoryShortcuts& k) { k.lock("fire"); k.unlock("fire"); }, true, true},
  };
  int i = 0;
  for (const Step& step : steps) {
    step.act(keys);
    EXPECT_EQ(keys.press("jump"), step.jump) << "step " << i;
    EXPECT_EQ(keys.press("fire"), step.fire) << "step " << i;
    ++i;
  }
}

TEST(MemoryShortcuts, RepeatableAnswersWhileHeldOtherwiseOncePerPress) {
  host::MemoryShortcuts keys;
  keys.add("fire");
  EXPECT_FALSE(keys.pressed("fire", false));
  keys.press("fire");
  EXPECT_TRUE(keys.pressed("fire", true));
  EXPECT_TRUE(keys.pressed("fire", true));
  EXPECT_TRUE(keys.pressed("fire", false));
  EXPECT_FALSE(keys.pressed("fire", false));
  EXPECT_TRUE(keys.pressed("fire", true));
  keys.lock("fire");
  EXPECT_FALSE(keys.pressed("fire", true));
  keys.unlock("fire");
  keys.release("fire");
  EXPECT_FALSE(keys.pressed("fire", true));
  keys.press("fire");
  keys.remove("fire");
  EXPECT_FALSE(keys.pressed("fire", false));
}

struct ShortcutTest : ::testing::Test {
  ShortcutTest() { state.start_up(); state.logs.clear(); }
  host::MemoryShortcuts& keys() { return state.stand_ins.shortcuts; }
  bool press(const char* name) { return host::press(*state.state, keys(), name); }
  TestState state;
};

TEST_F(ShortcutTest, PressesReachTheHandlerOfTheNameUnlessLocked) {
  state.run(R"(
    pressed = {}
    local s = base.shortcut
    s:register('jump', function(...) pressed[#pressed + 1] = 'old' end)
    s:register('jump', function(...) pressed[#pressed + 1] = 'jump/' .. select('#', ...) end)
    s:register('fire', function() pressed[#pressed + 1] = 'fire' end)
  )");
  EXPECT_EQ(state.eval("base.shortcut:has_registered('jump')"), "true");
  EXPECT_TRUE(press("jump"));
  EXPECT_TRUE(press("fire"));
  state.run("base.shortcut:lock('jump')");
  EXPECT_FALSE(press("jump"));
  state.run("base.shortcut:lock_all()");
  EXPECT_FALSE(press("fire"));
  state.run("base.shortcut:unlock_all()");
  EXPECT_TRUE(press("jump"));
  state.run("base.shortcut:lock('fire'); base.shortcut:unlock('fire')");
  EXPECT_TRUE(press("fire"));
  EXPECT_EQ(state.eval("table.concat(pressed, ',')"), "jump/0,fire,jump/0,fire");
}

TEST_F(ShortcutTest, UnregisterForgetsTheNameAndItsHandler) {
  state.run(R"(
    count = 0
    base.shortcut:register('jump', function() count = count + 1 end)
    base.shortcut:unregister('jump')
  )");
  EXPECT_EQ(state.eval("base.shortcut:has_registered('jump')"), "false");
  EXPECT_FALSE(press("jump"));
  // Even when the host reports it, a name without a handler is ignored.
  EXPECT_TRUE(state.state->callback("shortcut_events", "on_shortcut_pressed", "jump").ok);
  EXPECT_EQ(state.eval("count"), "0");
}

TEST_F(ShortcutTest, PressedStateComesFromTheHost) {
  state.run("base.shortcut:register('fire', function() end)");
  keys().press("fire");
  EXPECT_EQ(state.eval("base.shortcut:get_shortcut_pressed('fire', true)"), "true");
  EXPECT_EQ(state.eval("base.shortcut:get_shortcut_pressed('fire')"), "true");
  EXPECT_EQ(state.eval("base.shortcut:get_shortcut_pressed('fire', false)"), "false");
  EXPECT_EQ(state.eval("base.shortcut.TEST"), "5000");
}

TEST_F(ShortcutTest, AHandlersErrorReturnsToTheHost) {
  state.run("base.shortcut:register('bad', function() error('boom', 0) end)");
  EXPECT_EQ(state.eval("select(2, pcall(shortcut_events.on_shortcut_pressed, 'bad'))"), "boom");
  const auto outcome = state.state->callback("shortcut_events", "on_shortcut_pressed", "bad");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(state.state->escaped_errors(), 1);
}

TEST_F(ShortcutTest, AHandlerMaySuspendTheCoroutineThatCalledIt) {
  state.run(R"(
    base.shortcut:register('k', function() result = coroutine.yield('waiting') end)
    co = coroutine.create(function() shortcut_events.on_shortcut_pressed('k') return 'done' end)
    _, first = coroutine.resume(co)
    _, last = coroutine.resume(co, 'resumed')
  )");
  EXPECT_EQ(state.eval("first"), "waiting");
  EXPECT_EQ(state.eval("result"), "resumed");
  EXPECT_EQ(state.eval("last"), "done");
}

TEST(ShortcutStates, OnlyGameStatesGetTheFacade) {
  for (auto kind : {host::StateKind::application, host::StateKind::editor}) {
    TestState state({.info = {.kind = kind}});
    state.start_up();
    EXPECT_EQ(state.eval("base.shortcut"), "nil");
    EXPECT_EQ(state.eval("shortcut_events"), "nil");
  }
  TestState game;
  game.run("shortcut_events = {mine = 1}");
  game.start_up();
  EXPECT_EQ(game.eval("shortcut_events.mine"), "1");
  EXPECT_EQ(game.eval("type(shortcut_events.on_shortcut_pressed)"), "function");
  EXPECT_EQ(game.eval("getmetatable(shortcut_events)"), "nil");
}

}  // namespace
