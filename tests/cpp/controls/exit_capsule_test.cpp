// The exit capsule of a game map: made by the start-up by main-map name,
// its click reaching the startup state as "退出", a map's own click action,
// the slides and the drag, driven through the input injector.
#include <cmath>
#include <string>

#include "host/headless/input_injector.hpp"
#include "lobby/lobby_test_state.hpp"

namespace {

using testing_support::eval_in;
using testing_support::LobbyTestState;
using testing_support::TestState;

// What the tests read of the capsule made by the start-up.
constexpr const char* kProbe = R"(
  cap_root, cap_bind = base.game:event_dispatch('获取-退出胶囊')
  cap = cap_root and cap_root.child[1]
  inner = base.ui.bind.cui_exit_capsule  -- the component's own fields
  function center()
    local x, y, w, h = cap:rect()
    return math.floor(x + w / 2), math.floor(y + h / 2)
  end
  function offset() return inner._capsule_relative[1], inner._capsule_relative[2] end
)";

// The probe runs once, in the constructor body, so `cap`, `cap_bind` and `inner` stay bound to the
// capsule that exists at that moment.
struct CapsuleState : LobbyTestState {
  explicit CapsuleState(std::string main_map = "arena")
      : LobbyTestState({.info = {.kind = host::StateKind::game, .main_map_name = std::move(main_map)}}) {
    run(kProbe);
  }
  host::InputInjector input{*state, controls, stand_ins.screen};

  // Text that does not start with a number, such as "nil", makes `stod` throw, so a missing field
  // ends the test instead of comparing as zero.
  double number(const std::string& expression) { return std::stod(eval(expression)); }
  // The Lua `center` returns two values: the extra parentheses keep the first and `select(2, ...)`
  // takes the second. It is called twice, so no frame may pass in between. The result is in screen
  // pixels.
  std::pair<int, int> center() {
    return {static_cast<int>(number("(center())")), static_cast<int>(number("select(2, center())"))};
  }
  // Offsets are in layout units, not pixels: pixels are units times `scale()`. The y offset runs
  // between `hidden()`, above the band's top edge and so negative, and `shown()`.
  double y() { return number("select(2, offset())"); }
  double x() { return number("(offset())"); }
  double hidden() { return number("inner._min_relative_y"); }
  double shown() { return number("inner._max_relative_y"); }
  double scale() { return number("base.ui.auto_scale.current_scale()"); }
};

TEST(ExitCapsule, TheStartUpMakesOneForEveryMainMapButAppAndCommon) {
  // The name is compared whole and without regard to case: "APP" is left out like "app", while
  // "application" only begins with it and gets a capsule.
  struct Case {
    const char* main_map;
    bool made;
  } cases[] = {{"arena", true}, {"Sample", true}, {"app", false}, {"APP", false}, {"Common", false},
               {"common", false}, {"application", true}};
  for (const auto& c : cases) {
    TestState t({.info = {.main_map_name = c.main_map}});
    t.start_up();
    t.run(kProbe);
    // Without a capsule the first comparison is false and `and` stops there, so the nil root is
    // not indexed and the text is "false".
    EXPECT_EQ(t.eval("cap_root ~= nil and cap_root == base.ui.list.exit_cap and "
                     "cap_bind == base.ui.bind.exit_cap and cap_root.type == 'panel'"),
              c.made ? "true" : "false")
        << c.main_map;
    if (c.made) {
      EXPECT_EQ(t.eval("cap_root.__ui_type or cap_root.name"), "cui_exit_capsule") << c.main_map;
    }
  }
}

TEST(ExitCapsule, AClickSendsExitToTheStartupStateUnlessTheMapGaveItsOwnAction) {
  CapsuleState t;
  // A second Lua state takes the part of the startup state and records each exit event it
  // receives. Its own main map is "app", so asking it for a capsule gives nil.
  auto startup = t.lobby_state({.kind = host::StateKind::application, .map_name = "Script",
                                .main_map_name = "app"});
  ASSERT_TRUE(startup->run_string(R"(
    exits = {}
    lobby.register_luaState_event('退出', function(data) exits[#exits + 1] = data end)
  )").ok);
  EXPECT_EQ(eval_in(startup->lua(), "base.game:event_dispatch('获取-退出胶囊') == nil"), "true");
  t.frames_for(200);  // the start's slide brings it down
  ASSERT_NEAR(t.y(), t.shown(), 1e-9);
  // The centre is taken after the slide has ended; taken earlier, the click would aim at a place
  // the capsule has left.
  auto [cx, cy] = t.center();
  t.input.click(cx, cy);
  EXPECT_TRUE(t.frame().empty());
  // Read as one event, whose data is a table, and an empty one, since `next` finds no key in it.
  EXPECT_EQ(eval_in(startup->lua(), "#exits .. ' ' .. type(exits[1]) .. ' ' .. tostring(next(exits[1]))"),
            "1 table nil");
  ASSERT_EQ(t.platform().messages().size(), 1u);
  EXPECT_EQ(t.eval("inner._capsule_bg"), "image/exit_capsule/退出按钮-默认状态.png");

  // The map's own action replaces the message.
  t.run("clicked = 0 cap_bind.click_func = function(...) clicked = clicked + 1 + select('#', ...) end");
  // The counter grows by one plus the number of arguments, so the value 1 proves both a single
  // call and an empty argument list. One call with one argument would give 2.
  t.input.click(cx, cy);
  t.frame();
  EXPECT_EQ(t.eval("clicked"), "1");
  EXPECT_EQ(t.platform().messages().size(), 1u);
  EXPECT_EQ(eval_in(startup->lua(), "#exits"), "1");
}

TEST(ExitCapsule, PressesInTheBandSlideItDownAndTheWaitRetractsIt) {
  CapsuleState t;
  const double hidden = t.hidden();
  const double shown = t.shown();
  EXPECT_LT(hidden, 0);
  EXPECT_GT(shown, 0);
  t.frames_for(200);
  EXPECT_NEAR(t.y(), shown, 1e-9) << "the start slides it down once";
  // This ends 3100 ms after the start, with the capsule still down. The press below starts the
  // wait anew: 2900 ms later it is still down, and a further 400 ms cover the rest of the 3000 ms
  // wait and the slide up.
  t.frames_for(2900);
  EXPECT_NEAR(t.y(), shown, 1e-9);
  t.input.click(600, 10);  // in the band: the full wait starts again
  t.frames_for(2900);
  EXPECT_NEAR(t.y(), shown, 1e-9);
  t.frames_for(400);
  EXPECT_NEAR(t.y(), hidden, 1e-9) << "slid up 3000 ms after the last press";
  EXPECT_EQ(t.eval("inner._capsule_bg"), "image/exit_capsule/退出按钮-隐藏状态.png");

  // Below the band nothing happens; in the band the slide runs again.
  t.input.click(600, 720 / 6 + 5);
  t.frames_for(200);
  EXPECT_NEAR(t.y(), hidden, 1e-9);
  // The band is the top sixth of the 720 pixel screen, 120 pixels: the press at 125 missed it,
  // this one at 115 is inside.
  t.input.click(600, 720 / 6 - 5);
  // A single frame of 75 ms stops partway through the slide, so the offset lies strictly between
  // its two ends.
  t.frame(75);
  EXPECT_GT(t.y(), hidden);
  EXPECT_LT(t.y(), shown);
  t.frames_for(100);
  EXPECT_NEAR(t.y(), shown, 1e-9);

  // A map's press test replaces the band test.
  t.run("cap_bind.condition_func = function(c) seen = c return false end");
  t.frames_for(3300);
  // This press at y 10 would lower the capsule by the band test, but the map's function answers
  // false and it stays up.
  t.input.click(600, 10);
  t.frames_for(200);
  EXPECT_NEAR(t.y(), hidden, 1e-9);
  EXPECT_EQ(t.eval("seen.bind == inner"), "true");
}

TEST(ExitCapsule, ADragBeyondTenUnitsSwallowsTheClickThatEndsItAndStaysOnTheBand) {
  CapsuleState t;
  t.frames_for(200);
  const double s = t.scale();
  const double home = t.x();
  auto drag = [&](double units) {
    auto [cx, cy] = t.center();
    t.input.press(cx, cy);
    // The distance is given in layout units and turned into whole pixels. That rounding is why the
    // checks below allow one pixel, 1 / s units, after one drag and two after the second.
    const int to = cx + static_cast<int>(std::lround(units * s));
    t.input.move(to, cy);
    t.frame();
    t.input.release(to, cy);
    t.frame();
  };

  drag(-8);  // within the mark: the click still exits
  EXPECT_NEAR(t.x(), home - 8, 1.0 / s);
  EXPECT_EQ(t.platform().messages().size(), 1u);

  // The offsets add up, 8 and then 40, to 48 units left of the start. The message count stays at
  // the one sent by the short drag.
  drag(-40);  // beyond it: the click that ends the drag only clears the mark
  EXPECT_NEAR(t.x(), home - 48, 2.0 / s);
  EXPECT_EQ(t.platform().messages().size(), 1u);
  EXPECT_EQ(t.eval("tostring(base.ui.list.exit_cap.child[1] ~= nil)"), "true");

  // However far the pointer goes, the capsule stays on the band.
  drag(5000);
  // The offset is limited so that the whole capsule fits: its left edge stops at the panel's width
  // less its own, and at 0 on the other side.
  EXPECT_NEAR(t.x(), t.number("inner.panel_width - inner.capsule_width"), 1e-9);
  drag(-100000);
  EXPECT_NEAR(t.x(), 0, 1e-9);
  EXPECT_NEAR(t.y(), t.shown(), 1e-9) << "a drag keeps the capsule down";
}

TEST(ExitCapsule, StartGameBringsItDownAndRemovalEndsEverything) {
  CapsuleState t;
  // Long enough for the opening slide, the 3000 ms wait and the slide up, so the notifies below
  // start from a retracted capsule.
  t.frames_for(3500);
  ASSERT_NEAR(t.y(), t.hidden(), 1e-9);
  t.run("lobby_events.on_start_game_notify(3)");
  t.frames_for(200);
  EXPECT_NEAR(t.y(), t.hidden(), 1e-9) << "a failed start does nothing";
  t.run("lobby_events.on_start_game_notify(0)");
  t.frames_for(200);
  EXPECT_NEAR(t.y(), t.shown(), 1e-9);

  t.run("cap_root:remove()");
  // Longer than the 3000 ms wait, so a retraction left running after the removal would have come
  // due by now. The press and the notify then try the other two ways to start a slide.
  t.frames_for(4000);
  t.input.click(600, 10);
  t.run("lobby_events.on_start_game_notify(0)");
  EXPECT_TRUE(t.frames_for(400).empty());
  EXPECT_EQ(t.eval("inner._capsule_relative[2] == inner._max_relative_y"),
            "true");
}

TEST(ExitCapsule, LayoutFollowsTheScreen) {
  CapsuleState t;
  const double s = t.scale();
  EXPECT_NEAR(t.number("inner.panel_width"), 1280 / s, 1e-9);
  EXPECT_NEAR(t.number("inner.panel_height"), 720 / 6.0 / s, 1e-9);
  // The capsule's width scales with the screen's width: 124 / 2160 of 1280 is about 73.5 pixels,
  // divided by the scale to get layout units.
  EXPECT_NEAR(t.number("inner.capsule_width"), 124.0 / 2160 * 1280 / s, 1e-9);
  EXPECT_EQ(t.eval("base.ui.list.exit_cap.z_index"), "9999");
}

}  // namespace
