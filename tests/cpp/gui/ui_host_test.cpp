// The control tree and its host: each state has a tree of its own, and the
// functions a state hands the host go once the host can no longer call them.
#include "test_state.hpp"

namespace {

using testing_support::TestState;

// The panel template hands on only the id, so a test picks each control's id itself. `tick()`
// raises the UI tick from Lua, which creates queued controls without a driver frame moving any
// animation on. `steps` collects what the callbacks receive.
constexpr const char* kPanel = R"(
  ui = base.ui
  ui.panel = ui.template(function(t) return ui.view({type = 'panel', id = t.id}) end, 'plain_panel')
  function tick() game_events.on_ui_tick(16) end
  steps = {}
)";

// `base` has to load first because kPanel reads it. A failed ASSERT returns from this helper only,
// so the calling test runs on after it.
void start(host::ScriptState& state) {
  for (const char* code : {"return require 'base'", kPanel}) {
    auto outcome = state.run_string(code);
    ASSERT_TRUE(outcome.ok) << outcome.error;
  }
}

TEST(UiHost, TwoStatesKeepTheirControlTreesAndEventsApart) {
  TestState t;
  auto second = t.another_state();
  start(*t.state);
  start(*second);
  // The same ids and, in each state, the same first callback handle.
  const std::string build = R"(
    box = ui.create(ui.panel({id = 'box'}))
    ui.create(ui.panel({id = '%s'}))
    tick()
    ui.gui.animate(box.id, 'opacity', function(v) steps[#steps + 1] = '%s' .. v end, 0, 1, 'linear', 32)
  )";
  // Each round replaces the first `%s` left: the id in round one, the callback's prefix in round
  // two.
  auto code = [&build](const char* name) {
    std::string text = build;
    for (const char* n : {name, name}) text.replace(text.find("%s"), 2, n);
    return text;
  };
  t.run(code("first"));
  ASSERT_TRUE(second->run_string(code("second")).ok);

  auto& mine = t.controls;
  auto& theirs = host::controls_of(*second);
  ASSERT_NE(&mine, &theirs);
  EXPECT_NE(mine.find("first"), nullptr);
  EXPECT_EQ(mine.find("second"), nullptr);
  EXPECT_NE(theirs.find("second"), nullptr);
  EXPECT_EQ(theirs.find("first"), nullptr);

  // 16 of 32 ms on a linear run from 0 to 1 gives 0.5, once in each state.
  t.driver->frame(16);  // one pump steps both trees
  EXPECT_EQ(t.eval("table.concat(steps, ',')"), "first0.5");
  EXPECT_EQ(testing_support::eval_in(second->lua(), "table.concat(steps, ',')"), "second0.5");
  t.run("box:remove()");
  EXPECT_EQ(mine.find("box"), nullptr);
  EXPECT_NE(theirs.find("box"), nullptr);
}

TEST(UiHost, FunctionsOfFinishedAnimationsAndRemovedControlsAreCollected) {
  TestState t;
  start(*t.state);
  t.run(R"(
    weak = setmetatable({}, {__mode = 'k'})
    function track(f) weak[f] = true return f end
    function alive()
      collectgarbage() collectgarbage()
      local n = 0
      for _ in pairs(weak) do n = n + 1 end
      return n
    end
    a = ui.create(ui.panel({id = 'a'}))
    b = ui.create(ui.panel({id = 'b'}))
    tick()
    for i = 1, 5000 do ui.gui.animate(a.id, 'opacity', track(function() end), 0, 1, 'linear', 16) end
    ui.gui.set_on_hover(b.id, track(function() end))
    ui.gui.animate(b.id, 'opacity', track(function(v) steps[#steps + 1] = v end), 0, 1, 'linear', 1000)
  )");
  // The weak keys of `weak` keep no function alive, so the count shows what the host holds: 5000
  // short animations, one hover handler and one long animation.
  EXPECT_EQ(t.eval("alive()"), "5002");
  // 16 ms finishes the short animations and gives the 1000 ms one its first step.
  t.driver->frame(16);
  EXPECT_EQ(t.eval("alive()"), "2") << "the 5,000 finished animations let go of theirs";
  t.driver->frame(16);
  EXPECT_EQ(t.eval("#steps"), "2") << "the running animation still reaches its function";
  t.run("b:remove()");
  EXPECT_EQ(t.eval("alive()"), "0") << "a removed control's handler and animation let go";
  EXPECT_EQ(t.controls.callbacks_kept(), 0u);
}

}  // namespace
