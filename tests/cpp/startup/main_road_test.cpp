// The client's main road in one process: launch, entrance connection,
// guest login, the package update, the login choice and the touch, up to
// the lobby map's game state; and where the road stops on the way.
#include <filesystem>
#include <string>
#include <vector>

#include "launch_flow.hpp"
#include "pump_until.hpp"
#include "served_packages.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Launch;
using testing_support::LaunchOptions;
using testing_support::Served;
using testing_support::TempRoot;
using testing_support::TestState;

// The lobby package's main script. It sets the global to 'lobby' when `base` exists in the Lua
// state it runs in and to false otherwise, so reading it back proves both that the package ran and
// that it had its environment.
constexpr const char* kLobbyMain = "LOBBY_MAP_RUNNING = base ~= nil and 'lobby'\n";

// Runs frames until `done` holds, for at most 30 seconds. The result must be checked, since a
// timeout is reported by false alone.
bool until(Launch& t, const std::function<bool()>& done) {
  return testing_support::frames_until(*t.driver, done, std::chrono::seconds(30));
}

// The start band's texts as they change, frame by frame.
struct Band {
  std::vector<std::string> texts;
  // Adds a text when it differs from the last one, so a, a, b, a is kept as a, b, a. A text that
  // returns is recorded again, which the order check relies on.
  void note(Launch& t) {
    const std::string now = t.page("click_anywhere_start_text");
    if (texts.empty() || texts.back() != now) texts.push_back(now);
  }
};

TEST(MainRoad, FromTheLaunchToTheLobbyMap) {
  TempRoot root;
  Served served(root, {"lobby", "global_default"}, {{"lobby", kLobbyMain}});
  Launch t(root, served.options());
  t.make_game_states();
  Band band;
  std::vector<std::string> progress;  // progress_show as it changes
  // Called from within the wait conditions, so that texts lasting just a few frames are seen too.
  auto watch = [&] {
    band.note(t);
    const std::string shown = t.page("progress_show");
    if (progress.empty() || progress.back() != shown) progress.push_back(shown);
  };
  ASSERT_TRUE(until(t, [&] {
    watch();
    return t.page("login_show") == "true";
  }));
  t.click("guest_click");
  ASSERT_TRUE(until(t, [&] {
    watch();
    // The touch text alone is not enough: the login must also be settled and the rejoin query sent
    // before the touch is tried.
    return t.flags().login_success && t.page("click_anywhere_start_text") == "轻触进入游戏~" &&
           t.lobby().count("can_reconnect") > 0;
  }));
  t.frames(20);
  t.click("on_start_game");
  ASSERT_TRUE(until(t, [&] {
    watch();
    // An error ends the wait as well, so a game that fails to start is reported with its message
    // instead of a timeout.
    return !t.games.empty() || !t.game_errors.empty();
  }));
  ASSERT_TRUE(t.game_errors.empty()) << t.game_errors.front();
  t.frames(200);
  // Records the state after the last 200 ms, when the touch text has come back and no wait
  // condition is running.
  watch();

  // The lobby requests in order.
  std::vector<std::string> asked;
  // Keeps the four requests of interest in the order they were made and drops all others. The two
  // guest logins expected below are the start's own and the user's click.
  for (const auto& call : t.lobby().calls()) {
    for (const char* name : {"connect_entrance", "guest_login", "can_reconnect", "join_middle_game"}) {
      if (call.name == name) asked.push_back(name);
    }
  }
  // The user's login settles and evaluates twice: two rejoin queries.
  EXPECT_EQ(asked, (std::vector<std::string>{"connect_entrance", "guest_login", "guest_login", "can_reconnect",
                                             "can_reconnect", "join_middle_game"}));
  // The touch text is expected on both sides of the loading text: once when the touch is armed and
  // again after the game has started.
  EXPECT_TRUE(testing_support::in_order(band.texts, {"轻触进入游戏~", "游戏加载中 ...", "轻触进入游戏~"}));
  EXPECT_TRUE(testing_support::in_order(progress, {"true", "false"}));
  for (const char* key : {"startup_ui_show", "start-game", "join_middle_game_gstat", "loading"}) {
    EXPECT_FALSE(t.stand_ins.statistics.of(key).empty()) << key;
  }
  EXPECT_TRUE(t.stand_ins.statistics.of("update_error").empty());
  // The update is stored in a folder named after the server's `IP` global, so the path has to be
  // read from the running state.
  const fs::path update = root.path / "Update" / t.global("IP");
  EXPECT_NE(testing_support::read_file(update / "VERSION.JSON").find("\"lobby\""), std::string::npos);
  const std::string account = testing_support::read_file(root.path / "User/user_info.json");
  // The user's login is remembered on disk, with 1 as its value.
  EXPECT_NE(account.find("\"login\" : 1"), std::string::npos) << account;
  EXPECT_FALSE(fs::exists(root.path / "User/setting.json"));
  // Must hold before `front()` is used below, which is undefined on an empty list.
  ASSERT_EQ(t.games.size(), 1u);
  EXPECT_EQ(testing_support::eval_in(t.games.front()->lua(), "LOBBY_MAP_RUNNING"), "lobby");
  EXPECT_EQ(t.games.front()->info().kind, host::StateKind::game);
  EXPECT_EQ(t.global("CURRENT_MAP"), "lobby");
  EXPECT_EQ(t.page("loading"), "false");
}

// Where the road stops: each fault, what the start page shows, and how the
// road goes on (or ends).
TEST(MainRoad, WhereItStopsOnTheWay) {
  struct Case {
    const char* name;
    // Runs in the `prepare` hook, so the fault is in place before the first request of the start.
    std::function<void(Served&, TestState&)> fault;  // before the entry runs
    std::function<void(Served&, Launch&)> expect;  // from there on
  };
  // Returns the result of the wait instead of asserting, so that the caller's own assertion fails
  // and stops that case.
  auto to_choice = [](Launch& t) { return until(t, [&] { return t.page("login_show") == "true"; }); };
  auto to_touch = [to_choice](Launch& t) {
    if (!to_choice(t)) return false;
    t.click("guest_click");
    // Waits for both rejoin queries that a settled login sends; going on after one would leave the
    // second still to come. The comma expression then runs 20 more frames and yields true, and is
    // skipped on a timeout.
    return until(t, [&] { return t.flags().login_success && t.lobby().count("can_reconnect") == 2; }) &&
           (t.frames(20), true);
  };
  const Case cases[] = {
      {"the entrance refuses: another attempt 5000 ms later",
       [](Served&, TestState& t) { t.stand_ins.lobby.set_entrance_error(7, "down"); },
       [to_choice](Served&, Launch& t) {
         ASSERT_TRUE(until(t, [&] { return t.asked("connect_entrance") == 1; }));
         // Cleared after the first attempt has failed, so the next attempt can succeed.
         t.lobby().set_entrance_error(0, "");
         // 4900 ms stays short of the 5000 ms delay and the next 200 ms pass it, so the retry is
         // caught between 4900 and 5100 ms.
         t.frames(4900);
         EXPECT_EQ(t.asked("connect_entrance"), 1);
         t.frames(200);
         EXPECT_EQ(t.asked("connect_entrance"), 2);
         EXPECT_TRUE(to_choice(t));
       }},
      {"the update fails: its message, then a retry 2000 ms later",
       [](Served& served, TestState&) { served.service.set_fault("/api/map/update-info", {.status = 500}); },
       [to_choice](Served& served, Launch& t) {
         ASSERT_TRUE(until(t, [&] { return t.dialog() != "hidden"; }));
         EXPECT_EQ(t.dialog(), "更新遇到错误，请检查是否已打开网络权限");
         // Counted at the moment of the dialog and compared later, so the test does not fix how
         // many requests one attempt makes.
         const int tries = served.requests("/api/map/update-info");
         t.frames(1900);
         EXPECT_EQ(served.requests("/api/map/update-info"), tries);
         EXPECT_TRUE(to_choice(t));
         EXPECT_GT(served.requests("/api/map/update-info"), tries);
       }},
      {"the quick start is refused: its code, and the touch stays armed",
       [](Served&, TestState& t) { t.stand_ins.lobby.answer("on_join_middle_game_response", {std::int64_t{12}}); },
       [to_touch](Served&, Launch& t) {
         ASSERT_TRUE(to_touch(t));
         t.click("on_start_game");
         t.frames(50);
         EXPECT_EQ(t.page("click_anywhere_start_text"), "错误码12，请稍后重试");
         EXPECT_TRUE(t.games.empty());
         // The flag stays false after the refusal, so the user can touch again.
         EXPECT_FALSE(t.flags().start_game);
       }},
      {"the game does not start with code 3: the message, then the app ends",
       [](Served&, TestState& t) { t.stand_ins.lobby.answer("on_join_middle_game_response", {std::int64_t{9}}); },
       [to_touch](Served&, Launch& t) {
         ASSERT_TRUE(to_touch(t));
         // Sent straight from the lobby, without a touch: the message does not depend on one.
         t.lobby().notify("on_start_game_notify", {std::int64_t{3}});
         t.frames(20);
         EXPECT_EQ(t.dialog(), "服务器繁忙，请稍后再试");
         // The app must wait for the button: no exit while the message is open, exactly one after
         // it.
         EXPECT_EQ(t.stand_ins.app.exits(), 0);
         t.press_ok();
         t.frames(20);
         EXPECT_EQ(t.stand_ins.app.exits(), 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    // Each case gets its own folder and server, so a fault or a finished download does not carry
    // over to the next.
    Served served(root, {"lobby", "global_default"}, {{"lobby", kLobbyMain}});
    LaunchOptions options = served.options();
    // `before` takes a copy of the served hook before the assignment replaces it; calling
    // `options.prepare` inside would call this lambda again without end. The served setup runs
    // first, so that the fault is laid over it.
    options.prepare = [&, before = options.prepare](TestState& t) {
      before(t);
      t.make_game_states();
      c.fault(served, t);
    };
    Launch t(root, options);
    c.expect(served, t);
  }
}

}  // namespace
