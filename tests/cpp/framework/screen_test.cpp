// The screen facade: insets per build, the load-time size, resolution
// requests, and what the module does through the host's screen.
#include <algorithm>

#include "framework/screen/screen.hpp"
#include "host/headless/screen_changes.hpp"
#include "test_state.hpp"

namespace {

using framework::screen::LoadSize;
using framework::screen::MiniGameArea;
using testing_support::TestState;

void expect_insets(const host::Insets& got, const host::Insets& want, const char* label) {
  EXPECT_DOUBLE_EQ(got.left, want.left) << label;
  EXPECT_DOUBLE_EQ(got.top, want.top) << label;
  EXPECT_DOUBLE_EQ(got.right, want.right) << label;
  EXPECT_DOUBLE_EQ(got.bottom, want.bottom) << label;
}

TEST(ScreenCore, OnlyTheTwoLandscapeNamesAreLandscape) {
  for (const char* name : {"LandscapeRight", "LandscapeLeft"}) {
    EXPECT_TRUE(framework::screen::is_landscape(name)) << name;
  }
  for (const char* name : {"Portrait", "PortraitUpsideDown", "Unknown", "landscapeleft", ""}) {
    EXPECT_FALSE(framework::screen::is_landscape(name)) << name;
  }
}

TEST(ScreenCore, LoadSizeIsLongSideThenShortSide) {
  const LoadSize wide = framework::screen::load_size({2340, 1080});
  const LoadSize tall = framework::screen::load_size({1080, 2340});
  EXPECT_EQ(wide.long_side, 2340);
  EXPECT_EQ(wide.short_side, 1080);
  EXPECT_EQ(tall.long_side, 2340);
  EXPECT_EQ(tall.short_side, 1080);
}

TEST(ScreenCore, PhoneInsetsScaleFromTheLoadTimeSideToTheCurrentHeight) {
  struct Case {
    const char* label;
    LoadSize load;
    const char* orientation;
    double height;
    host::Insets device;
    host::Insets want;
  };
  const Case cases[] = {
      // Landscape: the reference is the short side.
      {"landscape", {2340, 1080}, "LandscapeRight", 720, {132, 0, 132, 63}, {88, 0, 88, 42}},
      {"landscape left", {2340, 1080}, "LandscapeLeft", 1080, {132, 0, 132, 63}, {132, 0, 132, 63}},
      // Portrait and unknown: the reference is the long side.
      {"portrait", {2340, 1080}, "Portrait", 1170, {0, 100, 0, 50}, {0, 50, 0, 25}},
      {"unknown", {2340, 1080}, "Unknown", 1170, {0, 100, 0, 50}, {0, 50, 0, 25}},
      // Fractions round up.
      {"round up", {2000, 1000}, "LandscapeLeft", 333, {10, 1, 3, 0}, {4, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    expect_insets(framework::screen::phone_insets(c.load, c.orientation, c.height, c.device),
                  c.want, c.label);
  }
}

TEST(ScreenCore, MiniGameInsetsMeasureEachEdgeFromTheWindowsEdge) {
  struct Case {
    const char* label;
    MiniGameArea area;
    host::Insets want;
  };
  const Case cases[] = {
      // A notch at the top only: right and bottom stay 0.
      {"top notch", {3, 0, 44, 375, 812, 375, 812}, {0, 132, 0, 0}},
      // A notch on the left and a home bar at the bottom, not mirrored.
      {"left and bottom", {2, 44, 0, 812, 341, 812, 375}, {88, 0, 0, 68}},
      {"fractional ratio", {2.5, 10, 0, 790, 400, 800, 400}, {25, 0, 25, 0}},
      {"no window size", {2, 10, 20, 800, 400, {}, {}}, {20, 40, 0, 0}},
  };
  for (const Case& c : cases) {
    expect_insets(framework::screen::mini_game_insets(c.area), c.want, c.label);
  }
}

TEST(ScreenCore, ResolutionRequestRoundsDownAndPicksTheTarget) {
  const auto phone = framework::screen::resolution_request(true, 1280.7, 720.2);
  EXPECT_TRUE(phone.logic_view);
  EXPECT_EQ(phone.width, 1280);
  EXPECT_EQ(phone.height, 720);
  const auto desktop = framework::screen::resolution_request(false, 1920, 1080.99);
  EXPECT_FALSE(desktop.logic_view);
  EXPECT_EQ(desktop.width, 1920);
  EXPECT_EQ(desktop.height, 1080);
}

std::string text_of(const host::ControlValue& value) {
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return std::to_string(*whole);
  if (const auto* real = std::get_if<double>(&value)) return std::to_string(*real);
  if (const auto* table = std::get_if<std::shared_ptr<host::ControlTable>>(&value)) {
    std::string text;
    for (const char* side : {"left", "top", "right", "bottom"}) {
      const auto found = (*table)->fields.find(side);
      text += (text.empty() ? "" : " ") + (found == (*table)->fields.end()
                                                ? std::string("-")
                                                : text_of(found->second));
    }
    return text;
  }
  return "?";
}

// A state started on a screen of `load` pixels.
struct Screen : TestState {
  explicit Screen(testing_support::Setup setup = {}, host::Resolution load = {1920, 1080})
      : TestState(std::move(setup)) {
    stand_ins.screen.size = load;
  }
  void start(const std::string& system_info = "") {
    if (!system_info.empty()) stand_ins.mini_game.answer("get_system_info", system_info);
    start_up();
    logs.clear();
  }
  host::MemoryScreen& screen() { return stand_ins.screen; }
  std::string insets() {
    return eval("(function(i) return table.concat({i.left, i.top, i.right, i.bottom}, ' ') end)"
                "(base.screen:get_safe_insets())");
  }
  // The layouts written to controls since the last call: the root's margin,
  // or the id of another control.
  std::string layouts() {
    std::string text;
    const auto& writes = controls.writes();
    for (; seen_writes < writes.size(); ++seen_writes) {
      const auto& write = writes[seen_writes];
      if (write.property != "layout") continue;
      if (!text.empty()) text += ", ";
      if (write.id != "main") {
        text += write.id;
        continue;
      }
      const auto& layout = std::get<std::shared_ptr<host::ControlTable>>(write.value);
      text += "main margin " + text_of(layout->fields.at("margin"));
    }
    return text;
  }
  size_t seen_writes = 0;
};

TEST(ScreenFacade, ReadsTheHostsScreen) {
  Screen s;
  s.start();
  s.screen().orientation_name = "Portrait";
  s.screen().size = {720, 1280};
  s.screen().bangs = 44;
  EXPECT_EQ(s.eval("base.screen:get_orientation()"), "Portrait");
  EXPECT_EQ(s.eval("table.concat({base.screen:get_resolution()}, 'x')"), "720x1280");
  EXPECT_EQ(s.eval("base.screen:get_bangs_height()"), "44");
  s.screen().bangs = 30.5;
  EXPECT_EQ(s.eval("base.screen:get_bangs_height()"), "30.5");
  s.run("base.screen:set_cursor_visible(false)");
  EXPECT_FALSE(s.screen().cursor_visible);
  s.run("base.screen:set_cursor_visible(true)");
  EXPECT_TRUE(s.screen().cursor_visible);
}

TEST(ScreenFacade, PointerPositionsOfTheMouseAndOfATouch) {
  Screen s;
  s.start();
  s.screen().mouse_at = {640, 360};
  s.screen().touches[2] = {15, 20};
  EXPECT_EQ(s.eval("tostring(base.screen:input_mouse())"), "{position|(640, 360)}");
  EXPECT_EQ(s.eval("tostring(base.screen:input_mouse(2))"), "{position|(15, 20)}");
  EXPECT_EQ(s.eval("base.screen:input_mouse(2).type"), "position");
}

TEST(ScreenFacade, SetResolutionSetsTheLogicalViewOnPhonesAndTheWindowElsewhere) {
  struct Case {
    std::string platform;
    std::vector<std::pair<std::string, std::string>> args;
    bool logic_view;
  };
  const Case cases[] = {{"Windows", {}, false},
                        {"Web", {}, false},
                        {"Android", {}, true},
                        {"iOS", {}, true},
                        {"Windows", {{"ios", ""}}, true}};
  for (const Case& c : cases) {
    Screen s({.info = {.platform = c.platform}, .args = c.args});
    s.start();
    s.run("base.screen:set_resolution(1280.7, 720.2)");
    const auto& target = c.logic_view ? s.screen().logic_views : s.screen().window_sizes;
    const auto& other = c.logic_view ? s.screen().window_sizes : s.screen().logic_views;
    ASSERT_EQ(target.size(), 1u) << c.platform;
    EXPECT_EQ(target[0].width, 1280);
    EXPECT_EQ(target[0].height, 720);
    EXPECT_TRUE(other.empty());
    const std::string line = c.logic_view ? "set_logic_view ===> \t1280\t720"
                                          : "set_resolution ===> \t1280\t720";
    EXPECT_EQ(s.lines(host::Level::info), std::vector<std::string>{line}) << c.platform;
  }
}

TEST(ScreenFacade, SafeInsetsByPlatform) {
  // Phones scale the device's insets from the load-time size (2340 x 1080)
  // to the current height; mini-games measure the safe area's edges from
  // the window's, times the pixel ratio.
  const std::string notch_left =
      R"([{"pixelRatio":2,"windowWidth":812,"windowHeight":375,)"
      R"("safeArea":{"left":44,"top":0,"right":812,"bottom":341,"width":768,"height":341}}])";
  struct Case {
    std::string label;
    std::string platform;
    std::vector<std::pair<std::string, std::string>> args;
    std::string system_info;
    std::string want;
  };
  const Case cases[] = {
      {"desktop", "Windows", {}, "", "0 0 0 0"},
      {"browser", "Web", {}, "", "0 0 0 0"},
      {"android", "Android", {}, "", "88 0 88 42"},
      {"ios", "iOS", {}, "", "88 0 88 42"},
      {"desktop as phone", "Windows", {{"android", ""}}, "", "88 0 88 42"},
      {"wechat", "Wx", {}, notch_left, "88 0 0 68"},
      {"qq", "Wx", {{"qq", ""}}, notch_left, "88 0 0 68"},
      {"mini-game without safe area", "Wx", {}, R"([{"pixelRatio":2}])", "0 0 0 0"},
  };
  for (const Case& c : cases) {
    Screen s({.info = {.platform = c.platform}, .args = c.args}, {2340, 1080});
    s.start(c.system_info);
    s.screen().size = {1560, 720};
    s.screen().device_insets = {132, 0, 132, 63};
    EXPECT_EQ(s.insets(), c.want) << c.label;
    std::string numbers = c.want;
    std::replace(numbers.begin(), numbers.end(), ' ', '\t');
    EXPECT_EQ(s.lines(host::Level::info), std::vector<std::string>{"safe insets: \t" + numbers})
        << c.label;
  }
}

TEST(ScreenFacade, PortraitPhonesScaleFromTheLongSide) {
  Screen s({.info = {.platform = "iOS"}}, {1170, 2532});
  s.start();
  s.screen().orientation_name = "Portrait";
  s.screen().size = {585, 1266};
  s.screen().device_insets = {0, 141, 0, 102};
  EXPECT_EQ(s.insets(), "0 71 0 51");
  // The load-time size stays when the screen changes later.
  host::resize(*s.state, s.stand_ins, {1170, 2532});
  EXPECT_EQ(s.insets(), "0 141 0 102");
}

TEST(ScreenFacade, TheRootMarginFollowsEveryResolutionChange) {
  Screen s({.info = {.platform = "Android"}}, {2340, 1080});
  s.start();
  s.screen().device_insets = {132, 0, 132, 63};
  s.run("base.screen:enable_safe_area(true)");
  EXPECT_EQ(s.layouts(), "main margin 132 0 132 63");
  host::resize(*s.state, s.stand_ins, {1560, 720});
  EXPECT_EQ(s.layouts(), "main margin 88 0 88 42");
  s.run("base.screen:enable_safe_area(false)");
  EXPECT_EQ(s.layouts(), "main margin 0");
  host::resize(*s.state, s.stand_ins, {2340, 1080});
  EXPECT_EQ(s.layouts(), "main margin 0");
  // The root keeps the rest of its layout.
  s.run(R"(
    local ui = base.ui
    local box = ui.template(function(t) return ui.view({type = 'panel', id = t.id}) end, 'box')
    ui.create(box({id = 'one'}))
    base.screen:enable_safe_area(true)
  )");
  s.driver->frame(16);
  const auto* layout = s.controls.property("main", "layout");
  ASSERT_NE(layout, nullptr);
  const auto& fields = std::get<std::shared_ptr<host::ControlTable>>(*layout)->fields;
  EXPECT_EQ(text_of(fields.at("margin")), "132 0 132 63");
  EXPECT_TRUE(fields.contains("grow_width"));
}

TEST(ScreenFacade, ResolutionChangesAreLoggedAndNotified) {
  Screen s;
  s.start();
  s.run(R"(
    seen = {}
    base.game:event('画面-分辨率变化', function(_, w, h)
      seen[#seen + 1] = w .. 'x' .. h
      base.ui.gui.set_layout('probe', {})
    end)
  )");
  s.screen().orientation_name = "LandscapeLeft";
  host::resize(*s.state, s.stand_ins, {1280, 720});
  // Handlers registered later run first, so the margin is written last.
  EXPECT_EQ(s.eval("table.concat(seen, ',')"), "1280x720");
  EXPECT_EQ(s.layouts(), "probe, main margin 0");
  EXPECT_EQ(s.lines(host::Level::info),
            (std::vector<std::string>{"画面-分辨率变化\t1280\t720\tLandscapeLeft",
                                      "set_global_scale\t0.60388108487712"}));

  s.logs.clear();
  host::rotate(*s.state, s.stand_ins, "Portrait", {720, 1280});
  EXPECT_EQ(s.eval("seen[2]"), "720x1280");
  EXPECT_EQ(s.layouts(), "probe, main margin 0");
  EXPECT_EQ(s.lines(host::Level::info),
            (std::vector<std::string>{"画面-朝向变化\tPortrait\tPortrait",
                                      "set_global_scale\t0.60388108487712"}));
}

TEST(ScreenFacade, AResolutionHandlerMaySuspendTheNotifyingCoroutine) {
  Screen s;
  s.start();
  s.run(R"(
    base.game:event('画面-分辨率变化', function(_, w, h)
      got = coroutine.yield(w)
    end)
    co = coroutine.create(function() game_events.on_screen_resolution_changed(800, 600) end)
    _, first = coroutine.resume(co)
    coroutine.resume(co, 'back')
  )");
  EXPECT_EQ(s.eval("first"), "800");
  EXPECT_EQ(s.eval("got"), "back");
  EXPECT_EQ(s.eval("coroutine.status(co)"), "dead");
}

}  // namespace
