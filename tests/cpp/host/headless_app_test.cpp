/*
 * Drives the headless app in its two roles: carrying broadcasts between script states and logging
 * display and sound calls. A broadcast is queued first; `deliver` then hands it to the
 * on_broadcast callback of the live states and returns the errors they raised, and a frame of the
 * driver makes the same delivery. The Lua recorder keeps the received texts in a global list that
 * `got` joins with commas, so one expected string checks both content and order. The last test
 * needs no script state: it calls a HeadlessApp over a MemoryScreen directly.
 */
#include "host/headless/headless_app.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "lua/boundary.hpp"

#include "test_state.hpp"

namespace {

using testing_support::TestState;

// Answers only the text 'again', with 'echo', so the exchange ends after one reply. app_broadcast
// is not defined here; a test that sends 'again' must install it first.
constexpr const char* kRecorder = R"(
  got = {}
  game_events = {on_broadcast = function(text)
    got[#got + 1] = text
    if text == 'again' then game_events.app_broadcast('echo') end
  end}
)";

std::string got(host::ScriptState& state) {
  return testing_support::eval_in(state.lua(), "table.concat(got, ',')");
}

TEST(HeadlessApp, HandsEachBroadcastToEveryLiveStateTheSendersIncluded) {
  TestState t;
  auto second = t.another_state();
  t.run(kRecorder);
  ASSERT_TRUE(second->run_string(kRecorder).ok);

  t.stand_ins.app.broadcast("one");
  t.stand_ins.app.broadcast("");
  EXPECT_EQ(got(*t.state), "");  // queued until delivered
  EXPECT_TRUE(t.stand_ins.app.deliver().empty());
  EXPECT_EQ(got(*t.state), "one,");
  EXPECT_EQ(got(*second), "one,");

  second.reset();  // a state that ended is no longer reached
  t.stand_ins.app.broadcast("two");
  t.driver->frame(16);  // the frame driver delivers before the frame
  EXPECT_EQ(got(*t.state), "one,,two");
  EXPECT_EQ(t.stand_ins.app.broadcasts(), (std::vector<std::string>{"one", "", "two"}));
}

// Finds the host state from the Lua state it is called on, so it needs no upvalue and can be
// pushed as a plain function.
int app_broadcast(lua_State* L) {
  host::ScriptState::of(L).services().app.broadcast(lua::check_view(L, 1));
  return 0;
}

TEST(HeadlessApp, ABroadcastSentWhileDeliveringWaitsForTheNextDelivery) {
  TestState t;
  t.run(kRecorder);
  // The callback's own broadcast goes through the host as a script's would.
  lua::push<app_broadcast>(t.L());
  lua_getglobal(t.L(), "game_events");
  // The stack holds function, table here; the swap puts the function on top, where lua_setfield
  // takes its value from. The table remains and is popped last.
  lua_insert(t.L(), -2);
  lua_setfield(t.L(), -2, "app_broadcast");
  lua_pop(t.L(), 1);

  t.stand_ins.app.broadcast("again");
  t.stand_ins.app.deliver();
  EXPECT_EQ(got(*t.state), "again");
  // The echo was queued during the first delivery. Were it handed out in that same pass, two
  // states answering each other could keep one `deliver` call running forever.
  t.stand_ins.app.deliver();
  EXPECT_EQ(got(*t.state), "again,echo");
}

TEST(HeadlessApp, AnErrorInOneStateIsReportedAndTheOthersStillReceive) {
  TestState t;
  auto second = t.another_state();
  // This state's callback raises instead of recording, so the single error must come from it while
  // the second state records as usual.
  t.run("game_events = {on_broadcast = function() error('boom') end}");
  ASSERT_TRUE(second->run_string(kRecorder).ok);
  t.stand_ins.app.broadcast("x");
  const auto errors = t.stand_ins.app.deliver();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
  EXPECT_EQ(got(*second), "x");
}

TEST(HeadlessApp, RecordsTheDisplayAndSoundCallsAndLacksThoseAskedAbsent) {
  host::MemoryScreen screen;
  host::HeadlessApp app(&screen);
  using Call = host::AppBridge::Call;
  EXPECT_TRUE(app.offers(Call::apply_display_mode));
  // `absent` lists the calls the app is to deny; one that is not listed, such as raise_window, is
  // still offered.
  app.absent = {Call::desktop_resolution, Call::set_window_position};
  EXPECT_FALSE(app.offers(Call::desktop_resolution));
  EXPECT_FALSE(app.offers(Call::set_window_position));
  EXPECT_TRUE(app.offers(Call::raise_window));

  app.set_screen_size(1920, 1080, true);
  EXPECT_TRUE(app.is_fullscreen());
  app.set_screen_size(1280, 720, false);
  EXPECT_FALSE(app.is_fullscreen());
  app.set_vsync(false);
  EXPECT_FALSE(app.vsync());
  app.apply_display_mode();
  app.set_window_position(66, 66);
  app.set_frame_cap(30);
  app.set_bangs_height(210.6);
  EXPECT_DOUBLE_EQ(screen.bangs_height(), 210.6) << "the screen reports the notch set through the app";
  app.set_volume("BackgroundMusic", 37);
  const std::vector<std::string> expected = {
      "set_screen_size 1920 1080 fullscreen", "set_screen_size 1280 720 window", "set_vsync off",
      "apply_display_mode", "set_window_position 66 66", "set_frame_cap 30", "set_bangs_height 210.6",
      "set_volume BackgroundMusic 37"};
  EXPECT_EQ(app.calls(), expected);
}

}  // namespace
