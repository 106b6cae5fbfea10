// The app's single exit in the startup state: the question and the way it
// ends (a return to the lobby map, the normal, the forced exit or the
// channel's own dialog), the state message "退出" from another state, the
// release of Escape, and the settings dialog's visibility.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../app_state.hpp"
#include "lobby/lobby_test_state.hpp"
#include "host/headless/input_injector.hpp"
#include "temp_root.hpp"

namespace {

using host::HeadlessLobby;
using testing_support::eval_in;
using testing_support::in_order;
using testing_support::LobbyTestState;
using testing_support::TempRoot;

// The image a settings button has while its choice is the active one; the dialog's test compares
// the bind's images with it.
constexpr const char* kChosen = "image/设置界面/内容按钮2.png";

// A base class and not a member, because bases are built in the order they are listed. ExitState
// names it before LobbyTestState, so the folder exists when exit_setup reads its path, and it is
// removed only after the state has been destroyed.
struct Folder {
  TempRoot folder;
};

// The app's setup with its root pointed at the test's own folder, so files a test looks for, such
// as User/setting.json, are not shared with other tests.
testing_support::Setup exit_setup(const TempRoot& root, const std::string& platform,
                                  std::vector<std::pair<std::string, std::string>> args) {
  auto setup = testing_support::app_setup(platform, std::move(args));
  setup.root = root.path;
  return setup;
}

// A startup state with the settings module loaded (`settings`, its dialog's
// bind interface as `bind`), the lobby wrapper as `lobby`, and a lobby whose
// map is "app".
struct ExitState : Folder, LobbyTestState {
  explicit ExitState(const std::string& platform = "Windows",
                     std::vector<std::pair<std::string, std::string>> launch = {})
      : LobbyTestState(exit_setup(folder, platform, std::move(launch))) {
    stand_ins.app.orientation_answer = true;
    platform_lobby().set_lobby_map("app");
    // The globals stay in the startup state for the tests' Lua lines. `raised` counts how often
    // the event for leaving a game is sent, which lets a test tell one event from none or two.
    run(R"(
      settings = require 'settings'
      bind = require 'settings.settings_ui'
      raised = 0
      base.game:event('退出游戏返回大厅', function() raised = raised + 1 end)
    )");
    // Start-up and loading settings write lines of their own; they are dropped so that the tests'
    // log checks see only what the exit writes.
    logs.clear();
  }

  HeadlessLobby& platform_lobby() { return stand_ins.lobby; }
  // Turning it off means the lobby map, not just any status outside a game; the switching status
  // is set by hand where a test needs it.
  void in_game(bool on) {
    platform_lobby().set_status(on ? HeadlessLobby::Status::game : HeadlessLobby::Status::lobby_map);
  }
  // The confirm dialog's text while it shows, else "hidden".
  std::string question() {
    // The chain of `and` also covers a confirm dialog that was never made: its nil ends the chain
    // and `or` gives 'hidden', so this can be asked at any time.
    return eval("base.ui.bind.confirm and base.ui.bind.confirm.show and base.ui.bind.confirm.text or 'hidden'");
  }
  // Calls the dialog's own callbacks in place of a click. It needs a dialog that has been made,
  // since indexing a nil confirm raises a Lua error; check question() first.
  void answer(bool ok) { run(ok ? "base.ui.bind.confirm.on_ok()" : "base.ui.bind.confirm.on_cancel()"); }
  bool has_call(const std::string& call) const {
    const auto& calls = stand_ins.app.calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  int returns() { return platform_lobby().count("return_to_lobby"); }
  std::string shown() { return eval("tostring(settings.is_show())"); }
  std::vector<std::string> info() const { return lines(host::Level::info); }
};

// The ways an exit can end as the host sees them; `none` means the app and the game go on, as
// after a cancel.
enum class Outcome { back, exit, forced, channel, none };

// Turns an outcome into a word, so a failed comparison prints "back" against "exit" and not two
// bare numbers.
const char* name_of(Outcome o) {
  switch (o) {
    case Outcome::back: return "back";
    case Outcome::exit: return "exit";
    case Outcome::forced: return "forced";
    case Outcome::channel: return "channel";
    case Outcome::none: return "none";
  }
  return "?";
}

// Gathers all the endings the host saw before it answers. An exit must end in one way only, so a
// second ending fails the test here, even if the first one is what the row expects.
Outcome outcome_of(ExitState& t) {
  std::vector<Outcome> seen;
  if (t.returns() > 0) seen.push_back(Outcome::back);
  if (t.stand_ins.app.exits() > 0) seen.push_back(Outcome::exit);
  if (t.has_call("force_exit")) seen.push_back(Outcome::forced);
  if (t.has_call("show_channel_exit_dialog")) seen.push_back(Outcome::channel);
  if (seen.size() > 1) ADD_FAILURE() << "more than one ending";
  return seen.empty() ? Outcome::none : seen.front();
}

// The table of rules for the exit. Each row gets a fresh state, sets the host's status, lobby map
// and current map, asks to leave, answers the question if there is one, and then compares the
// ending, the log and the calls the host received.
TEST(ExitPath, EachWayOfLeavingAsksItsQuestionAndEndsAsTheRulesSay) {
  constexpr const char* kAsk = "确认退出游戏？";
  constexpr const char* kBack = "确认退出游戏，回到大厅？";
  constexpr const char* kReturn = "有lobby且lobby是app先断开重连再退";
  constexpr const char* kEnd = "没有lobby或者lobby不是app直接退了";
  constexpr const char* kAnswered = "取消重连返回了,接下来返回大厅了\t0";
  // The two numbers are the size that the window is given on the way back, the same 414 by 897 as
  // in the set_screen_size call checked further down.
  constexpr const char* kPortrait = "确认了大厅在APP担心没人处理分辨率，处理一下\t414\t897";
  constexpr const char* kSimple = "简易大厅，直接退出游戏";
  constexpr const char* kConfirmed = "确认退出了，lobby取消重连";
  // A row names only what differs from these defaults: outside a game, lobby map "app", the
  // question asked and accepted, the cancel request answered. A null question stands for a hidden
  // dialog. The logs have to appear in the given order, with other lines allowed in between.
  struct Case {
    const char* what;
    bool in_game = false;
    const char* from = nullptr;
    const char* game = nullptr;
    bool ask = true;  // false: the message "退出" with `show_confirm` false
    const char* current_map = nullptr;
    const char* lobby_map = "app";
    bool ok = true;
    bool cancel_answered = true;
    const char* question = nullptr;  // none: no question
    Outcome outcome = Outcome::none;
    std::vector<std::string> logs{};
  };
  // The way back needs a lobby map "app", in capitals or not, that is not itself the current map:
  // with lobby map "app" and current map "App" the app exits. The game argument changes the
  // question and may force the exit, but "Fenwhist" still returns. The channel vy shows its own
  // dialog only outside a game; in a game the usual return applies.
  const Case cases[] = {
      {.what = "from a game back to the lobby", .in_game = true, .current_map = "arena", .question = kBack,
       .outcome = Outcome::back,
       .logs = {"退出函数检查is_game_state\ttrue", kConfirmed, "关游戏的取消重连测试", kReturn, kAnswered, kPortrait}},
      {.what = "from a game, the lobby map in capitals", .in_game = true, .current_map = "arena",
       .lobby_map = "APP", .question = kBack, .outcome = Outcome::back, .logs = {kReturn, kAnswered, kPortrait}},
      {.what = "from a game, the cancel request unanswered", .in_game = true, .current_map = "arena",
       .cancel_answered = false, .question = kBack, .outcome = Outcome::back, .logs = {kReturn, kPortrait}},
      {.what = "from a game, cancelled", .in_game = true, .current_map = "arena", .ok = false,
       .question = kBack},
      {.what = "from a game whose lobby map is not app", .in_game = true, .current_map = "arena",
       .lobby_map = "lobby", .question = kBack, .outcome = Outcome::exit, .logs = {"关游戏的取消重连测试", kEnd}},
      {.what = "from a game while app itself is played", .in_game = true, .current_map = "App", .question = kBack,
       .outcome = Outcome::exit, .logs = {kEnd}},
      {.what = "from a game without a question", .in_game = true, .ask = false, .current_map = "arena",
       .outcome = Outcome::back, .logs = {kReturn}},
      {.what = "from a game of the simple lobby that still returns", .in_game = true, .game = "Fenwhist",
       .current_map = "arena", .question = kAsk, .outcome = Outcome::back, .logs = {kSimple, kReturn}},
      {.what = "from a game of another simple lobby", .in_game = true, .game = "Drovask", .current_map = "arena",
       .question = kAsk, .outcome = Outcome::forced, .logs = {kSimple}},
      {.what = "from a game on the channel vy", .in_game = true, .from = "vy", .current_map = "arena",
       .question = kBack, .outcome = Outcome::back},
      {.what = "outside a game, no map played yet", .question = kAsk, .outcome = Outcome::back,
       .logs = {"退出函数检查is_game_state\tfalse", "on_exit\tfalse", "on_exit_lobby\tapp\tnil", kReturn, kAnswered,
                kPortrait}},
      {.what = "outside a game while app is the current map", .current_map = "app", .question = kAsk,
       .outcome = Outcome::exit, .logs = {kEnd}},
      {.what = "outside a game, the lobby map not app", .lobby_map = "hall", .question = kAsk,
       .outcome = Outcome::exit, .logs = {"on_exit_lobby\thall\tnil", kEnd}},
      {.what = "outside a game without a question", .ask = false, .outcome = Outcome::back, .logs = {kReturn}},
      {.what = "outside a game, cancelled", .ok = false, .question = kAsk},
      {.what = "outside a game on the channel vy", .from = "vy", .outcome = Outcome::channel,
       .logs = {"on_exit\ttrue"}},
      {.what = "outside a game on the channel vy without a question", .from = "vy", .ask = false,
       .outcome = Outcome::channel},
      {.what = "outside a game, another simple lobby", .game = "Drovask", .question = kAsk,
       .outcome = Outcome::forced, .logs = {kSimple}},
      {.what = "outside a game, the simple lobby that returns", .game = "Fenwhist", .question = kAsk,
       .outcome = Outcome::back, .logs = {kSimple, kReturn}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both are launch arguments, so they must be known before the state is built; the status and
    // the maps below can be set on the running state.
    std::vector<std::pair<std::string, std::string>> args;
    if (c.from) args.emplace_back("from", c.from);
    if (c.game) args.emplace_back("game", c.game);
    ExitState t("Windows", args);
    t.in_game(c.in_game);
    t.platform_lobby().set_lobby_map(c.lobby_map);
    // Left unset otherwise, which is the case of no map played yet and the reason why some
    // expected lines end in nil.
    if (c.current_map) t.run(std::string("CURRENT_MAP = '") + c.current_map + "'");
    // Zero copies of the reply means that the host never answers, so the exit has to go on by
    // itself after its wait.
    if (!c.cancel_answered) t.platform_lobby().next_reply("on_cancel_reconnect_response", {.copies = 0});
    // bind.exit() is the dialog's button and always asks. The message with show_confirm false is
    // the way to leave without a question.
    if (c.ask) t.run("bind.exit()");
    else t.run("lobby.send_luastate_broadcast('退出', {show_confirm = false})");
    t.frame();
    t.frame();  // a game's exit starts from the next-frame queue
    const std::string asked = t.question();
    EXPECT_EQ(asked, c.question ? c.question : "hidden");
    if (c.question) {
      EXPECT_EQ(t.eval("base.ui.bind.confirm.ok_text"), "退  出");
      EXPECT_EQ(t.eval("base.ui.bind.confirm.title_text"), "");
      EXPECT_EQ(t.eval("base.ui.bind.confirm.text_color"), "#dddddd");
      // If the question is missing, the comparison above has already reported it; answering a
      // dialog that is not there would only add a Lua error.
      if (asked != "hidden") t.answer(c.ok);
    }
    // An unanswered cancel request is waited for during 1000 ms, so that row runs 1100; the others
    // finish within 50.
    t.frames_for(c.cancel_answered ? 50 : 1100);
    // One side is made a std::string so that the texts are compared and not two pointers.
    EXPECT_EQ(name_of(outcome_of(t)), std::string(name_of(c.outcome)));
    EXPECT_TRUE(in_order(t.info(), c.logs)) << "the log lines in order";
    // The event goes out once for a game that is really left, also when the app exits afterwards.
    // A cancelled question and the forced exit send none, so the Drovask row expects 0 even though
    // it started in a game.
    const bool left_game = c.in_game && c.outcome != Outcome::none && c.outcome != Outcome::forced;
    EXPECT_EQ(t.eval("raised"), left_game ? "1" : "0") << "退出游戏返回大厅";
    // The simple lobbies leave a game without this line, so a row with a game argument must not
    // log it.
    EXPECT_EQ(t.logged(kConfirmed), left_game && !c.game);
    if (c.outcome == Outcome::back) {
      // Only the way back cancels the reconnect, and only once; the other endings must leave the
      // host's reconnect alone.
      EXPECT_EQ(t.platform_lobby().count("cancel_reconnect"), 1);
      const bool portrait = std::string(c.lobby_map) == "app" || std::string(c.lobby_map) == "APP";
      EXPECT_EQ(t.has_call("set_screen_size 414 897 window"), portrait);
      EXPECT_EQ(t.has_call("switch_orientation portrait"), portrait);
      EXPECT_EQ(t.logged("1000 ms 内没有回应"), !c.cancel_answered);
    } else {
      EXPECT_EQ(t.platform_lobby().count("cancel_reconnect"), 0);
    }
  }
}

TEST(ExitPath, LeavingAGameHidesTheDialogBeforeTheHostAnswersAndALateAnswerIsIgnored) {
  ExitState t;
  t.in_game(true);
  t.run("CURRENT_MAP = 'arena'");
  // Longer than the 1000 ms the exit waits, so the answer arrives only after the exit has gone on
  // without it.
  t.platform_lobby().next_reply("on_cancel_reconnect_response", {.delay_ms = 3000});
  t.run("settings.toggle()");
  ASSERT_EQ(t.shown(), "true");
  t.run("bind.exit_game()");
  t.frames_for(30);
  ASSERT_EQ(t.question(), "确认退出游戏，回到大厅？");
  t.answer(true);
  // No frame has run since the answer, so the dialog is hidden and the cancel request sent within
  // the button's own call, while the return still waits for the host.
  EXPECT_EQ(t.shown(), "false") << "hidden at once";
  EXPECT_EQ(t.platform_lobby().count("cancel_reconnect"), 1);
  EXPECT_EQ(t.returns(), 0);
  t.frames_for(1100);
  EXPECT_EQ(t.returns(), 1) << "gone on after the wait";
  // Brings the clock to about 3600 ms after the answer, past the reply's 3000. A second return
  // here would mean that the late reply resumed an exit that was already over.
  t.frames_for(2500);
  EXPECT_EQ(t.returns(), 1) << "the late answer changes nothing";
  // The late reply is still logged when it comes in; what must be missing is the line of the exit
  // that continues because of it.
  EXPECT_TRUE(t.logged("取消重连返回\t"));
  EXPECT_FALSE(t.logged("取消重连返回了,接下来返回大厅了"));
  EXPECT_EQ(t.stand_ins.app.exits(), 0);
}

TEST(ExitPath, TheExitMessageFromAnotherState) {
  // Only an explicit false drops the question. In Lua 0 is a true value, so show_confirm = 0 still
  // asks, and so do a missing field, a missing record and a 7 in its place.
  struct Case {
    const char* what;
    const char* send;
    const char* question;
  } cases[] = {
      {"an empty record", "lobby.send_luastate_broadcast('退出', {})", "确认退出游戏？"},
      {"no record at all", "lobby.send_luastate_broadcast('退出')", "确认退出游戏？"},
      {"a record that is no table", "lobby.send_luastate_broadcast('退出', 7)", "确认退出游戏？"},
      {"show_confirm not false", "lobby.send_luastate_broadcast('退出', {show_confirm = 0})", "确认退出游戏？"},
      {"show_confirm false", "lobby.send_luastate_broadcast('退出', {show_confirm = false})", "hidden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExitState t;
    t.in_game(false);
    // Registered after settings has been loaded, so it follows the exit's own handler. If that
    // handler raised an error on an odd record and stopped the round, `later` would stay 0.
    t.run("later = 0 lobby.register_event('luaState广播', function() later = later + 1 end)");
    // The message is sent by this second state, while the question, the logs and the counts are
    // read from the startup state, which has to receive it.
    auto* game = t.lobby_state({.kind = host::StateKind::game, .main_map_name = "arena"});
    ASSERT_TRUE(game->run_string(c.send).ok);
    EXPECT_TRUE(t.frame().empty()) << "nothing escapes";
    EXPECT_EQ(t.question(), c.question);
    EXPECT_TRUE(t.logged("luaState广播 接受到了退出"));
    EXPECT_EQ(t.eval("later"), "1") << "the later handlers of the message run";
    if (std::string(c.question) == "hidden") {
      // After a single frame only one step of the way back has been taken: the two counts together
      // are 1, where a finished return would make them 2.
      EXPECT_EQ(t.returns() + t.platform_lobby().count("cancel_reconnect"), 1);
    }
  }
}

TEST(ExitPath, TheCapsuleOfAGameMapLeavesTheGameFromTheStartupState) {
  ExitState t;
  t.in_game(true);
  t.run("CURRENT_MAP = 'arena'");
  auto* game = t.lobby_state({.kind = host::StateKind::game, .main_map_name = "arena"});
  // The capsule is fetched by the event and its centre worked out from its rectangle at the time
  // of the call, so the test does not depend on where the layout puts it. The floor gives whole
  // numbers for the "%d %d" below: x = 10 and w = 25 give 22.
  ASSERT_TRUE(game->run_string(R"(
    cap_root = base.game:event_dispatch('获取-退出胶囊')
    function center()
      local x, y, w, h = cap_root.child[1]:rect()
      return math.floor(x + w / 2) .. ' ' .. math.floor(y + h / 2)
    end
  )").ok);
  t.frames_for(300);  // the start's slide brings it down
  int x = 0, y = 0;
  // Both numbers must be read; otherwise the click would go to 0, 0 and the test would fail later
  // with a less clear message.
  ASSERT_EQ(std::sscanf(eval_in(game->lua(), "center()").c_str(), "%d %d", &x, &y), 2);
  // The click goes into the game's state, but the question is then looked for in the startup
  // state: the exit has to cross from one to the other.
  host::InputInjector input{*game, host::controls_of(*game), t.stand_ins.screen};
  input.click(x, y);
  t.frames_for(30);
  ASSERT_EQ(t.question(), "确认退出游戏，回到大厅？");
  t.answer(true);
  t.frames_for(50);
  EXPECT_EQ(t.returns(), 1);
  EXPECT_EQ(t.eval("raised"), "1");
  EXPECT_EQ(t.stand_ins.app.exits(), 0);
}

TEST(ExitPath, EscapeTogglesOnTheDesktopAndTheWebAndAsksElsewhere) {
  // One row for each condition. A desktop or web key toggles the settings, but not over a confirm
  // dialog that is already showing, nor while the lobby is switching. On the phones Escape asks to
  // leave and the settings stay hidden.
  struct Case {
    const char* platform;
    bool in_game;
    bool confirm_shown;
    bool switching;
    const char* shown;     // the dialog afterwards
    const char* question;  // the confirm dialog afterwards
  } cases[] = {
      {"Windows", false, false, false, "true", "hidden"},
      {"Web", true, false, false, "true", "hidden"},
      {"Windows", false, true, false, "false", "busy"},
      {"Windows", false, false, true, "false", "hidden"},
      {"Android", true, false, false, "false", "确认退出游戏？"},
      {"iOS", false, false, false, "false", "确认退出游戏？"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + (c.confirm_shown ? " confirm shown" : "") +
                 (c.switching ? " switching" : ""));
    ExitState t(c.platform);
    t.in_game(c.in_game);
    // Comes after in_game, which sets the status as well and would overwrite this one.
    if (c.switching) t.platform_lobby().set_status(HeadlessLobby::Status::switching);
    if (c.confirm_shown) {
      // Opened inside co.async and left unanswered, so the dialog is still showing when the key is
      // released. Its text "busy" proves afterwards that no exit question has replaced it.
      t.run("require('Res/script/common/base/co').async(function() "
            "require('Res/script/common/base/confirm').confirm('busy') end)");
    }
    t.run("base.game:event_notify('按键-松开', 'F8')");
    EXPECT_EQ(t.shown(), "false") << "another key does nothing";
    t.run("base.game:event_notify('按键-松开', 'Escape')");
    t.frames_for(30);
    EXPECT_EQ(t.shown(), c.shown);
    EXPECT_EQ(t.question(), c.question);
    // The key alone never leaves: without an answer to the question there is neither a return nor
    // an exit.
    EXPECT_EQ(t.returns() + t.stand_ins.app.exits(), 0);
  }
  // Kept out of the table because it needs a launch argument. On this channel Escape goes to the
  // channel's dialog even in a game, whereas bind.exit() in a game asks the usual question.
  ExitState t("Android", {{"from", "vy"}});
  t.in_game(true);
  t.run("base.game:event_notify('按键-松开', 'Escape')");
  EXPECT_TRUE(t.has_call("show_channel_exit_dialog")) << "the channel's own dialog, in a game too";
}

TEST(ExitPath, ShowingTheDialogRefreshesItFromTheHostAndHidingWritesNothing) {
  ExitState t;
  t.in_game(false);
  t.platform_lobby().set_status(HeadlessLobby::Status::lobby_map);
  t.platform_lobby().set_guest(true);
  t.stand_ins.app.vsync_on = false;
  // Full screen is chosen through the dialog first and then changed behind its back on the host.
  // The bind still holds the old choice, so the images below are right only if showing the dialog
  // reads the host again.
  t.run("bind.resolution_fullscreen()");
  ASSERT_TRUE(t.stand_ins.app.fullscreen);
  t.stand_ins.app.fullscreen = false;  // the host left full screen by itself
  t.logs.clear();
  t.run("settings.toggle()");
  EXPECT_EQ(t.shown(), "true");
  EXPECT_TRUE(in_order(t.info(), {"settings: toggle", "settings: check_status"}));
  EXPECT_EQ(t.eval("bind.resolution_window_image"), kChosen);
  EXPECT_NE(t.eval("bind.resolution_fullscreen_image"), kChosen);
  EXPECT_EQ(t.eval("tostring(bind.resolution_disable)"), "false") << "the size bar takes clicks again";
  EXPECT_EQ(t.eval("bind.frame_vsync_close_image"), kChosen);
  EXPECT_NE(t.eval("bind.frame_vsync_open_image"), kChosen);
  EXPECT_EQ(t.eval("tostring(bind.upgrade_account_show)"), "true");
  EXPECT_EQ(t.eval("tostring(bind.game_settings_show)"), "false");
  // Two flags joined into one string, so a single comparison checks both; "truefalse" further down
  // works the same way.
  EXPECT_EQ(t.eval("tostring(bind.exit_show) .. tostring(bind.exit_game_show)"), "truetrue");

  t.logs.clear();
  t.run("settings.toggle()");
  EXPECT_EQ(t.shown(), "false");
  EXPECT_FALSE(t.logged("settings: check_status"));
  // A non-zero code means the file cannot be read. Neither showing nor hiding the dialog, nor the
  // change to full screen above, has created it.
  EXPECT_NE(t.files.read("User/setting.json").code, 0) << "hiding writes nothing";

  // In a game the game options show and the upgrade does not.
  t.in_game(true);
  // The status changed while the dialog was hidden, so showing it again must work out both flags
  // anew, although the player is still a guest.
  t.run("settings.toggle()");
  EXPECT_EQ(t.eval("tostring(bind.game_settings_show) .. tostring(bind.upgrade_account_show)"), "truefalse");

  // The broadcast, the host's hook and the upgrade button.
  t.run("base.game:send_broadcast('切换设置界面')");
  // The broadcast takes effect with the next frame, while the host's hook below toggles the dialog
  // within the call.
  t.frame();
  EXPECT_EQ(t.shown(), "false");
  EXPECT_TRUE(t.stand_ins.app.call_hook("test_show_settings"));
  EXPECT_EQ(t.shown(), "true");
  t.run("bind.on_upgrade_account()");
  EXPECT_EQ(t.shown(), "false");
  const auto& sent = t.stand_ins.app.broadcasts();
  // Looks for the event's name together with its quotation marks, so a longer text that merely
  // contains the words does not count.
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                          [](const std::string& text) { return text.find("\"账号升级\"") != std::string::npos; }));
  // A second press on a hidden dialog tells hiding from toggling: a toggle would bring it back.
  t.run("bind.on_upgrade_account()");
  EXPECT_EQ(t.shown(), "false") << "a hidden dialog stays hidden";
}

}  // namespace
