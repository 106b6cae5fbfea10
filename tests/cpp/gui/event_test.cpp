// Control events: what the host's reports hand the handlers, subscriptions
// at the host, the long click, clicks after a drag, drop and throw, focus
// and input, the mouse-leave of a removed control; input driven through the
// headless host's injector.
#include <algorithm>

#include "host/headless/input_injector.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TestState;

// The built-in `panel` and `input`; `rec(name)` makes a handler that records its
// values in `got` (a control as its id).
constexpr const char* kSetup = R"(
  ui = base.ui
  got = {}
  function rec(name)
    return function(...)
      local t = {name}
      for i = 1, select('#', ...) do
        local v = select(i, ...)
        t[#t + 1] = type(v) == 'table' and tostring(v.id) or tostring(v)
      end
      got[#got + 1] = table.concat(t, ' ')
      return 'result'
    end
  end
  function handlers(...)
    local e = {}
    for _, name in ipairs({...}) do e[name] = rec(name) end
    return e
  end
  function box(id, x, y, event, extra)
    local t = {id = id, layout = {width = 100, height = 100, position = {x, y}}, event = event}
    for k, v in pairs(extra or {}) do t[k] = v end
    return ui.panel(t)
  end
  function seen() local s = table.concat(got, '; ') got = {} return s end
)";

struct EventState : TestState {
  EventState() {
    start_up();
    run(kSetup);
  }

  void frame(double ms = 16) { driver->frame(ms); }

  std::vector<std::string> registered(const char* id) const {
    const auto* node = controls.find(id);
    if (!node) return {"<none>"};
    auto events = node->events;
    std::sort(events.begin(), events.end());
    return events;
  }

  host::InputInjector input{*state, controls, stand_ins.screen};
};

const char* kAllEvents =
    "'on_click', 'on_double_click', 'on_mouse_enter', 'on_mouse_leave', 'on_mouse_down', "
    "'on_real_click', 'on_drag', 'on_drop', 'on_dropped', 'on_throw', 'on_focus', 'on_focus_lose', "
    "'on_input', 'on_long_click_release', 'on_update_scroll', 'on_scroll_rect_changed', "
    "'on_vj_press', 'on_vj_release', 'on_vj_move_start', 'on_vj_move', 'on_vj_move_end', "
    "'on_virtual_window_dock', 'on_virtual_window_release', 'on_virtual_window_close', "
    "'on_virtual_window_enter_foreground', 'on_virtual_window_enter_background', "
    "'on_color_packer_change'";

TEST(ControlEvents, HandlersReceiveTheEventsValuesAdapted) {
  struct Case {
    const char* report;    // the host's call
    const char* received;  // what the handlers saw
  };
  const Case cases[] = {
      {"ui_events.on_click('c', 10, 20, 1)", "on_click 1 10 20"},
      {"ui_events.on_mouse_down('c', 10, 20, 2)", "on_mouse_down 2"},
      {"ui_events.on_mouse_enter('c', 'x')", "on_mouse_enter"},
      {"ui_events.on_mouse_leave('c')", "on_mouse_leave"},
      {"ui_events.on_drag('c', 'ignored')", "on_drag c"},
      {"ui_events.on_input('c', 'hi', true)", "on_input hi true"},
      {"ui_events.on_update_scroll('c', 0.5, 'more')", "on_update_scroll 0.5"},
      {"ui_events.on_focus('c')", "on_focus"},
      {"ui_events.on_focus_lose('c')", "on_focus_lose"},
      {"ui_events.on_double_click('c', 1, 2, 3)", "on_double_click 1 2 3"},
      {"ui_events.on_real_click('c', 4)", "on_real_click 4"},
      {"ui_events.on_scroll_rect_changed('c', 1, 2, 0.1, 0.2, 0.5, 0.6)",
       "on_scroll_rect_changed 1 2 0.1 0.2 0.5 0.6"},
      {"ui_events.on_vj_move('c', 3, 4, 0.25)", "on_vj_move 3 4 0.25"},
      {"ui_events.on_virtual_window_close('c', 'w')", "on_virtual_window_close w"},
      {"ui_events.on_color_packer_change('c', '#FFFFFF')", "on_color_packer_change #FFFFFF"},
      {"ui_events.on_long_click_release('c')", "on_long_click_release"},
      // Not created, or never made: ignored.
      {"ui_events.on_click('waiting', 1, 2, 3) ui_events.on_click('nobody', 1, 2, 3)", ""},
  };
  EventState state;
  state.run(std::string("c = ui.create(box('c', 0, 0, handlers(") + kAllEvents + ")))");
  state.frame();
  state.run("ui.create(box('waiting', 0, 0, handlers('on_click')))");
  for (const auto& c : cases) {
    state.run(c.report);
    EXPECT_EQ(state.eval("seen()"), c.received) << c.report;
  }
  EXPECT_EQ(state.eval("c.text .. ' ' .. tostring(c.focus) .. ' ' .. tostring(c._mouse_enter)"), "hi false nil");
  EXPECT_EQ(state.eval("select('#', ui_events.on_real_click('c'))"), "0");
  EXPECT_TRUE(state.lines(host::Level::error).empty());
}

// The host's reports take a shorter road to the handler where they can;
// each must reach the handlers as the same call from a script does.
TEST(ControlEvents, TheHostsReportsReachTheHandlersAsAScriptsCallsDo) {
  struct Case {
    const char* event;
    const char* values;  // the report's values, as a Lua list
  };
  const Case cases[] = {
      {"on_click", "'c', 10, 20, 1"},
      {"on_click", "'c'"},                     // values missing
      {"on_click", "'c', 1, 2, 3, 4, 5"},      // values past the click's own
      {"on_click", "'drag', 1, 2, 1"},         // a draggable control
      {"on_click", "'long', 1, 2, 1"},         // one with a long click
      {"on_click", "'7', 1, 2, 1"},            // an id kept as a number
      {"on_click", "'bare', 1, 2, 1"},         // no handlers
      {"on_click", "'nobody', 1, 2, 1"},
      {"on_double_click", "'c', 1, 2, 3"},
      {"on_double_click", "'c'"},
      {"on_scroll_rect_changed", "'c', 1, 2, 0.1, 0.2, 0.5, 0.6"},
      {"on_double_click", "'7', 4"},
      {"on_double_click", "'bare', 4"},
  };
  EventState state;
  state.run(std::string("c = ui.create(box('c', 0, 0, handlers(") + kAllEvents + ")))");
  state.run(R"(
    ui.create(box('drag', 0, 0, handlers('on_click'), {enable_drag = true}))
    ui.create(box('long', 0, 0, handlers('on_click', 'on_long_click')))
    ui.create(box(7, 0, 0, handlers('on_click', 'on_double_click')))
    ui.create(box('bare', 0, 0, nil))
  )");
  state.frame();
  for (const auto& c : cases) {
    const std::string report = std::string(c.event) + "(" + c.values + ")";
    state.run(std::string("ui_events.") + report);
    const std::string by_script = state.eval("seen()");
    const auto outcome = state.state->callback_pushing("ui_events", c.event, [&](lua_State* L) {
      const int top = lua_gettop(L);
      EXPECT_EQ(luaL_dostring(L, (std::string("return ") + c.values).c_str()), LUA_OK);
      return lua_gettop(L) - top;
    });
    EXPECT_TRUE(outcome.ok) << report;
    EXPECT_EQ(state.eval("seen()"), by_script) << report;
  }
  EXPECT_TRUE(state.lines(host::Level::error).empty());
}

// The host's clicks read the handler and what there is to settle as they
// stand at each click: what a script changed between two clicks, or during
// the first, holds for the second.
TEST(ControlEvents, EachHostClickSeesTheControlAsItStandsThen) {
  struct Case {
    const char* between;  // run before the two clicks
    double wait_ms;       // frame time after it
    const char* seen;     // what it and both clicks reached
    const char* after = "";  // run after the wait
  };
  const Case cases[] = {
      {"", 0, "first 1 1 2; first 1 1 2"},
      {"ui.update_event(c, 'on_click', rec('second'))", 0, "second 1 1 2; second 1 1 2"},
      {"c.event.on_click = rec('raw')", 0, "raw 1 1 2; raw 1 1 2"},
      {"ui.update_event(c, 'on_click', nil)", 0, ""},
      {"c.event.on_click = false", 0, ""},
      {"c.event = nil", 0, ""},
      // Replaced by the first click's handler: the second click reaches the new one.
      {"c.event.on_click = function() got[#got + 1] = 'once' c.event.on_click = rec('next') end", 0,
       "once; next 1 1 2"},
      // Removed by its own handler: not reached again.
      {"c.event.on_click = function() got[#got + 1] = 'gone' c:remove() end", 0, "gone"},
      // A long click that fired swallows the clicks until the next press.
      {"ui.update_event(c, 'on_long_click', rec('long')) ui.update_event(c, 'on_long_click_release', rec('up'))"
       " ui_events.on_mouse_down('c', 0, 0, 0)",
       1000, "long; up; up"},
      // A press reported by the long click's own handler comes before the
      // long click is marked as fired: the next click releases it.
      {"ui.update_event(c, 'on_long_click', function() got[#got + 1] = 'long' ui_events.on_mouse_down('c', 0, 0, 0) end)"
       " ui.update_event(c, 'on_long_click_release', rec('up')) ui_events.on_mouse_down('c', 0, 0, 0)",
       1000, "long; up; up"},
      // The long-click handler taken away after it fired: the click after is still swallowed.
      {"ui.update_event(c, 'on_long_click', rec('long')) ui.update_event(c, 'on_long_click_release', rec('up'))"
       " ui_events.on_mouse_down('c', 0, 0, 0)",
       1000, "long; up; up", "ui.update_event(c, 'on_long_click', nil)"},
      // A click while the long click's delay runs stops it and goes through.
      {"ui.update_event(c, 'on_long_click', rec('long')) ui_events.on_mouse_down('c', 0, 0, 0)", 0,
       "first 1 1 2; first 1 1 2"},
      // A draggable control not moved since its press: a click.
      {"c.enable_drag = true ui_events.on_mouse_down('c', 0, 0, 0)", 0, "first 1 1 2; first 1 1 2"},
  };
  for (const auto& c : cases) {
    EventState state;
    state.run("c = ui.create(box('c', 0, 0, {on_click = rec('first')}))");
    state.frame();
    state.run(c.between);
    if (c.wait_ms > 0) state.frame(c.wait_ms);
    state.run(c.after);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(state.state->callback("ui_events", "on_click", "c", 1, 2, 1).ok);
    EXPECT_EQ(state.eval("seen()"), c.seen) << c.between;
    state.frame(2000);
    EXPECT_EQ(state.eval("seen()"), "") << c.between;  // no long click left to fire
    EXPECT_TRUE(state.lines(host::Level::error).empty()) << c.between;
  }
}

TEST(ControlEvents, CallReturnsTheControlAndTheFirstResultAndGuardsErrors) {
  EventState state;
  state.run(R"(
    c = ui.create(box('c', 0, 0, {on_click = rec('on_click'), on_fail = function() error('boom') end}))
  )");
  state.frame();
  EXPECT_EQ(state.eval("select('#', ui.event.call('on_click', 'c', 1, 2, 3))"), "2");
  EXPECT_EQ(state.eval("(select(2, ui.event.call('on_click', 'c'))) .. ' ' .. tostring(ui.event.call('on_click', 'c') == c)"),
            "result true");
  EXPECT_EQ(state.eval("select('#', ui.event.call('on_fail', 'c'))"), "0");
  EXPECT_EQ(state.eval("select('#', ui.event.call('on_missing', 'c'))"), "0");
  const auto errors = state.lines(host::Level::error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST(ControlEvents, HandlersRegisterTheirEventsAndPartnersOnceCreated) {
  struct Case {
    const char* handlers;
    std::vector<std::string> registered;
  };
  const Case cases[] = {
      {"'on_click'", {"on_click", "on_mouse_down"}},
      {"'on_mouse_enter'", {"on_mouse_enter", "on_mouse_leave"}},
      {"'on_long_click'", {"on_click", "on_long_click", "on_mouse_down", "on_mouse_leave"}},
      {"'on_dropped'", {"on_drag", "on_drop"}},
      {"'on_throw', 'on_drop'", {"on_drag", "on_drop"}},
      {"'on_focus'", {"on_focus", "on_focus_lose"}},
      {"'on_vj_move'", {"on_vj_move"}},
  };
  for (const auto& c : cases) {
    EventState state;
    state.run(std::string("c = ui.create(box('c', 0, 0, handlers(") + c.handlers + ")))");
    EXPECT_TRUE(state.controls.calls().empty()) << "nothing before the batch";
    state.frame();
    EXPECT_EQ(state.registered("c"), c.registered) << c.handlers;
  }
}

// The order a record's table keeps its handlers in is no order: the host
// hears them, with their partners, by name.
TEST(ControlEvents, TheHostHearsTheRegistrationsInNameOrder) {
  EventState state;
  state.run("c = ui.create(box('c', 0, 0, handlers('on_vj_move', 'on_mouse_enter', 'on_click', 'on_drag', 'on_focus')))");
  state.frame();
  const auto* node = state.controls.find("c");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->events, (std::vector<std::string>{"on_click", "on_drag", "on_drop", "on_focus", "on_focus_lose",
                                                    "on_mouse_down", "on_mouse_enter", "on_mouse_leave", "on_vj_move"}));
}

TEST(ControlEvents, CountsRegisterAtOneAndUnregisterAtZero) {
  EventState state;
  state.run("c = ui.create(box('c', 0, 0, handlers('on_click')))");
  state.frame();
  state.run("c:subscribe('on_click') c:unsubscribe('on_click')");
  EXPECT_EQ(state.registered("c"), (std::vector<std::string>{"on_click", "on_mouse_down"}));
  state.run("c:unsubscribe('on_click')");
  EXPECT_EQ(state.registered("c"), std::vector<std::string>{});
  // A count never goes below 0: one subscription registers again.
  state.run("c:unsubscribe('on_click') c:subscribe('on_click')");
  EXPECT_EQ(state.registered("c"), (std::vector<std::string>{"on_click", "on_mouse_down"}));
  // Host calls are counted through the proxy.
  EXPECT_EQ(state.eval("base.ui_info().callback"), "6");
}

TEST(ControlEvents, UpdateEventAndBoundHandlersChangeSubscriptions) {
  EventState state;
  state.run(R"(
    c, api = ui.create(ui.panel({id = 'c', layout = {width = 10, height = 10}, bind = {event = {on_click = 'click'}}}))
  )");
  state.frame();
  EXPECT_EQ(state.registered("c"), std::vector<std::string>{});
  state.run("api.click = rec('bound')");
  EXPECT_EQ(state.registered("c"), (std::vector<std::string>{"on_click", "on_mouse_down"}));
  state.run("ui_events.on_click('c', 1, 2, 3)");
  EXPECT_EQ(state.eval("seen()"), "bound 3 1 2");
  state.run("api.click = rec('again')");  // replacing keeps the registration
  EXPECT_EQ(state.registered("c"), (std::vector<std::string>{"on_click", "on_mouse_down"}));
  state.run("ui.update_event(c, 'on_click', nil)");
  EXPECT_EQ(state.registered("c"), std::vector<std::string>{});
  EXPECT_EQ(state.eval("c.event.on_click"), "nil");
  state.run("ui.update_event(c, 'on_input', rec('typed'))");
  EXPECT_EQ(state.registered("c"), std::vector<std::string>{"on_input"});
}

TEST(ControlEvents, InjectedClickReachesTheControlBeforeTheGlobalRelease) {
  EventState state;
  state.run(R"(
    ui.create(box('a', 0, 0, handlers('on_click', 'on_mouse_down')))
    ui.create(box('b', 200, 0, handlers('on_click')))
    base.game:event('鼠标-松开', function(_, key) got[#got + 1] = 'mouse up ' .. tostring(key) end)
  )");
  state.frame();
  state.input.click(10, 20, 1);
  EXPECT_EQ(state.eval("seen()"), "on_mouse_down 1; on_click 1 10 20; mouse up 1");
  // A release goes to the control where the press began: away from it, no click.
  state.input.press(10, 20);
  state.input.release(210, 20);
  EXPECT_EQ(state.eval("seen()"), "on_mouse_down 0; mouse up 0");
}

TEST(ControlEvents, LongClickSwallowsTheFollowingClick) {
  EventState state;
  state.run("c = ui.create(box('c', 0, 0, handlers('on_long_click', 'on_long_click_release', 'on_click')))");
  state.frame();
  state.input.press(10, 10);
  state.frame(999);
  EXPECT_EQ(state.eval("seen()"), "");
  state.frame(1);
  EXPECT_EQ(state.eval("seen()"), "on_long_click");
  state.input.release(10, 10);
  EXPECT_EQ(state.eval("seen()"), "on_long_click_release");
  // A click before the delay cancels the timer.
  state.input.press(10, 10);
  state.frame(500);
  state.input.release(10, 10);
  state.frame(2000);
  EXPECT_EQ(state.eval("seen()"), "on_click 0 10 10");
  // A shorter delay holds for timers armed after it.
  state.input.press(10, 10);
  state.run("ui.event.set_long_click_timeout(500)");
  state.frame(600);
  EXPECT_EQ(state.eval("seen()"), "");
  state.frame(400);
  EXPECT_EQ(state.eval("seen()"), "on_long_click");
  state.input.release(10, 10);
  state.input.press(10, 10);
  state.frame(500);
  EXPECT_EQ(state.eval("seen()"), "on_long_click_release; on_long_click");
  // Leaving the control cancels a pending long click.
  state.input.release(10, 10);
  state.input.press(10, 10);
  state.input.move(500, 500);
  state.frame(1000);
  EXPECT_EQ(state.eval("seen()"), "on_long_click_release");
}

TEST(ControlEvents, DragThenClickDropsTheClickAndDropsOrThrows) {
  EventState state;
  state.run(R"(
    dst = ui.create(box('dst', 300, 0, handlers('on_dropped'), {enable_drop = true}))
    src = ui.create(box('src', 0, 0, handlers('on_click', 'on_drop', 'on_throw', 'on_drag'), {enable_drag = true}))
  )");
  state.frame();
  // A click without moving still counts.
  state.input.click(50, 50);
  EXPECT_EQ(state.eval("seen()"), "on_click 0 50 50");
  state.input.press(50, 50);
  state.input.move(350, 50);
  state.input.release(350, 50);
  EXPECT_EQ(state.eval("seen()"), "on_drag src; on_dropped src 350 50; on_drop dst 350 50");
  state.input.press(350, 50);
  state.input.move(350, 600);
  state.input.release(350, 600);
  EXPECT_EQ(state.eval("seen()"), "on_drag src; on_throw src 350 600");
}

TEST(ControlEvents, FocusRaisesTheInputNoticesAndTypingStoresTheText) {
  EventState state;
  state.run(R"(
    field = ui.create(ui.input({id = 'field', layout = {width = 100, height = 30, position = {0, 0}},
                                event = handlers('on_focus', 'on_input')}))
    ui.create(box('other', 300, 0, handlers('on_click')))
    base.game:event('输入框-获得焦点', function(_, c) got[#got + 1] = 'gained ' .. c.id end)
    base.game:event('输入框-失去焦点', function(_, ...) got[#got + 1] = 'lost ' .. select('#', ...) end)
  )");
  state.frame();
  state.input.click(10, 10);
  EXPECT_EQ(state.eval("seen()"), "gained field; on_focus");
  EXPECT_EQ(state.eval("tostring(field.focus)"), "true");
  state.input.type("hello", true);
  EXPECT_EQ(state.eval("seen() .. ' ' .. field.text"), "on_input hello true hello");
  state.input.click(310, 10);
  EXPECT_EQ(state.eval("seen()"), "lost 0; on_click 0 310 10");
  EXPECT_EQ(state.eval("tostring(field.focus)"), "false");
}

TEST(ControlEvents, RemovingTheHoveredControlRunsItsMouseLeave) {
  EventState state;
  state.run(R"(
    c = ui.create(box('c', 0, 0, handlers('on_mouse_enter', 'on_mouse_leave', 'on_long_click')))
    c.on_remove = function() got[#got + 1] = 'removed ' .. tostring(ui.map.c) end
    quiet = ui.create(box('quiet', 300, 0, handlers('on_mouse_leave')))
  )");
  state.frame();
  state.input.move(10, 10);
  state.input.press(10, 10);  // arms a long click the removal cancels
  EXPECT_EQ(state.eval("seen()"), "on_mouse_enter");
  state.run("c:remove() quiet:remove()");
  EXPECT_EQ(state.eval("seen()"), "on_mouse_leave; removed nil");
  state.frame(2000);
  EXPECT_EQ(state.eval("seen()"), "");
}

// What a raising handler leaves: two error lines (the message, then the
// message with the stack down to the handler), one guarded call counted,
// nothing escaped to the host, and the state goes on.
void expect_reported_once(EventState& state, const std::string& report, long calls_before) {
  const auto errors = state.lines(host::Level::error);
  ASSERT_EQ(errors.size(), 2u) << report;
  EXPECT_NE(errors[0].find("boom"), std::string::npos) << report;
  EXPECT_EQ(errors[1].rfind(errors[0] + "\nstack traceback:", 0), 0u) << report;
  EXPECT_NE(errors[1].find("in function 'fail'"), std::string::npos) << errors[1];
  EXPECT_EQ(state.eval("base.callback_info().callback"), std::to_string(calls_before + 1)) << report;
  EXPECT_EQ(state.state->escaped_errors(), 0) << report;
}

TEST(ControlEvents, RaisingHandlerIsReportedOnceWhicheverWayTheReportComes) {
  struct Case {
    const char* event;
    bool from_host;  // the host's call, or a script's call of the entry
  };
  const Case cases[] = {
      {"on_click", true},      {"on_click", false},          {"on_mouse_down", true},
      {"on_mouse_enter", true}, {"on_double_click", true},   {"on_double_click", false},
      {"on_input", true},      {"on_update_scroll", false},
  };
  for (const auto& c : cases) {
    const std::string report = std::string(c.event) + (c.from_host ? " from the host" : " from a script");
    EventState state;
    state.run(std::string("function fail() error('boom') end c = ui.create(box('c', 0, 0, {") + c.event +
              " = function(...) fail() got[#got + 1] = 'after' end, on_real_click = rec('on_real_click')}))");
    state.frame();
    state.logs.clear();
    const long calls = std::stol(state.eval("base.callback_info().callback"));
    if (c.from_host) {
      EXPECT_TRUE(state.state->callback("ui_events", c.event, "c", 1.0, 2.0, 1).ok) << report;
    } else {
      state.run(std::string("n = select('#', ui_events.") + c.event + "('c', 1, 2, 1))");
      EXPECT_EQ(state.eval("n"), "0") << report;
    }
    expect_reported_once(state, report, calls);
    state.run("ui_events.on_real_click('c', 5)");
    EXPECT_EQ(state.eval("seen()"), "on_real_click 5") << report;
  }
}

TEST(ControlEvents, EachHandlerOfAReportIsGuardedOnItsOwn) {
  EventState state;
  state.run(R"(
    function fail() error('boom') end
    dst = ui.create(box('dst', 300, 0, {on_dropped = function() fail() end}))
    src = ui.create(box('src', 0, 0, handlers('on_drop')))
  )");
  state.frame();
  state.logs.clear();
  const long calls = std::stol(state.eval("base.callback_info().callback"));
  EXPECT_TRUE(state.state->callback("ui_events", "on_drop", "src", "dst").ok);
  EXPECT_EQ(state.eval("seen()"), "on_drop dst 0 0");
  expect_reported_once(state, "on_drop", calls);
}

TEST(ControlEvents, EntriesStoredInAPlainTableStillGuardTheirHandlers) {
  TestState state;
  state.run("ui_events = {}");
  state.start_up();
  state.run(kSetup);
  state.run("function fail() error('boom') end c = ui.create(box('c', 0, 0, {on_click = function() fail() end}))");
  state.driver->frame(16);
  state.logs.clear();
  EXPECT_TRUE(state.state->callback("ui_events", "on_click", "c", 1.0, 2.0, 1).ok);
  const auto errors = state.lines(host::Level::error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1].rfind(errors[0] + "\nstack traceback:", 0), 0u);
  EXPECT_EQ(state.state->escaped_errors(), 0);
}

}  // namespace

// Three nested 300, 200 and 100 pixel squares at the screen's corner: o
// holds m, m holds i; each records its clicks, presses and hovering.
constexpr const char* kNested = R"(
  function nested(extra)
    local function on(id)
      local e = {}
      for _, name in ipairs{'on_click', 'on_mouse_down', 'on_mouse_enter', 'on_mouse_leave'} do
        e[name] = function() got[#got + 1] = id .. ' ' .. name:sub(4) end
      end
      return e
    end
    local m = {id = 'm', layout = {width = 200, height = 200, position = {0, 0}}, event = on('m'),
      ui.panel{id = 'i', layout = {width = 100, height = 100, position = {0, 0}}, event = on('i')}}
    for k, v in pairs(extra) do m[k] = v end
    ui.create(ui.panel{id = 'o', layout = {width = 300, height = 300, position = {0, 0}}, event = on('o'),
      ui.panel(m)})
  end
)";

TEST(ControlEvents, PointerEventsGoUpTheEnclosingControlsToTheFirstThatSwallows) {
  struct Case {
    const char* extra;  // m's fields
    const char* heard;
  };
  const Case cases[] = {
      {"{}", "i mouse_down; m mouse_down; o mouse_down; i click; m click; o click"},
      {"{swallow_event = true}", "i mouse_down; m mouse_down; i click; m click"},
      {"{swallow_events = 'on_click'}", "i mouse_down; m mouse_down; o mouse_down; i click; m click"},
      {"{swallow_event = true, swallow_events = '!click, x'}", "i mouse_down; m mouse_down; i click; m click; o click"},
      // Only exceptions: every other event is kept.
      {"{swallow_events = '!on_mouse_down'}", "i mouse_down; m mouse_down; o mouse_down; i click; m click"},
      // The host's names.
      {"{swallow_events = 'mouse_click,mouse_double_click, mouse_down'}", "i mouse_down; m mouse_down; i click; m click"},
  };
  for (const auto& c : cases) {
    EventState t;
    t.run(kNested);
    t.run(std::string("nested(") + c.extra + ")");
    t.frame();
    t.input.move(50, 50);
    t.run("got = {}");
    t.input.click(50, 50);
    EXPECT_EQ(t.eval("seen()"), c.heard) << c.extra;
  }
}

TEST(ControlEvents, ARealClickReachesTheClickedControlAlone) {
  EventState t;
  t.run(R"(
    got = {}
    local function on(id) return {on_real_click = function(button) got[#got + 1] = id .. ' ' .. button end} end
    ui.create(ui.panel{id = 'o', layout = {width = 300, height = 300, position = {0, 0}}, event = on('o'),
      ui.panel{id = 'i', layout = {width = 100, height = 100, position = {0, 0}}, event = on('i')}})
  )");
  t.frame();
  t.input.click(50, 50, 1);
  t.input.click(200, 200, 3);
  t.input.press(50, 50, 1);
  t.input.release(200, 200, 1);  // released off the pressed control: no click
  EXPECT_EQ(t.eval("table.concat(got, '; ')"), "i 1; o 3");
}

TEST(ControlEvents, AControlStaysHoveredWhileThePointerIsOverItsChildren) {
  EventState t;
  t.run(kNested);
  t.run("nested{}");
  t.frame();
  t.input.move(50, 50);
  EXPECT_EQ(t.eval("seen()"), "o mouse_enter; m mouse_enter; i mouse_enter") << "from the outside in";
  t.input.move(150, 150);
  EXPECT_EQ(t.eval("seen()"), "i mouse_leave");
  t.input.move(50, 50);
  EXPECT_EQ(t.eval("seen()"), "i mouse_enter");
  t.input.move(250, 250);
  EXPECT_EQ(t.eval("seen()"), "i mouse_leave; m mouse_leave");
  t.input.move(900, 600);
  EXPECT_EQ(t.eval("seen()"), "o mouse_leave");
}
