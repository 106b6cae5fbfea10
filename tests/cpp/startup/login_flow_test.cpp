// The launcher's login flow: the replies of "登录" at each point of a start,
// the agreement and the login buttons, the login choice after the update,
// the logout a map asks for and a login elsewhere.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "launch_flow.hpp"
#include "startup/launcher/login_binding.hpp"
#include "startup/launcher/login_rules.hpp"

namespace {

using testing_support::Launch;
using testing_support::LaunchOptions;
using testing_support::TempRoot;
using Value = host::HeadlessLobby::Value;

// Picks how a row reaches its reply: `first` is the login the start sends by itself, `later` a
// guest click after the login choice, `after_logout` the login that follows a `back_to_startup`
// broadcast.
enum class Stage { first, later, after_logout };

// A reply at each point of a start, and what it leaves: the page, the toast
// (the info text), the dialog, the flags, `kcp`, and the next login with
// when it goes out.
TEST(LoginFlow, RepliesOfLogin) {
  // One row is a single reply plus the state expected just after it. Rows of the two later stages
  // begin with a successful login by id 7, so their expectations include what that login left
  // behind.
  struct Case {
    const char* name;
    Stage stage;
    bool token;  // a cached token of the phone's way
    std::int64_t code;
    // Left empty in the failure rows. Both number and text ids occur, because the strategy has to
    // be worked out from either.
    Value user_id;
    const char* toast;
    const char* dialog;
    bool logind, success;
    const char* login_show;
    // "1" for an odd id, "0" for an even one, "none" while no strategy was chosen. Id 7 gives "1",
    // "1008" gives "0" and "u-7" gives "none". A later failure keeps the "1" of the first login.
    const char* kcp;
    // Code 1 makes the retry a guest login even where a token was cached, while code 7 keeps the
    // token for another try.
    const char* next_login;  // 100 ms after the reply, "" for none
  };
  const Case cases[] = {
      {"first success", Stage::first, false, 0, std::int64_t{7}, "", "hidden", true, false, "nil", "1", ""},
      {"first success, even id as text", Stage::first, false, 0, std::string("1008"), "", "hidden", true, false, "nil",
       "0", ""},
      {"first success, an id that is no number", Stage::first, false, 0, std::string("u-7"), "", "hidden", true, false,
       "nil", "none", ""},
      {"first success by token", Stage::first, true, 0, std::int64_t{9}, "", "hidden", true, false, "nil", "1", ""},
      {"first refused guest login", Stage::first, false, 1, {}, "登录失败，无效的用户名或密码",
       "登录失败，无效的用户名或密码", false, false, "nil", "none", "guest_login"},
      {"first refused token: the retry is a guest login", Stage::first, true, 1, {}, "登录失败，无效的用户名或密码",
       "登录失败，无效的用户名或密码", false, false, "nil", "none", "guest_login"},
      {"first server error by token: the token is tried again", Stage::first, true, 7, {}, "登录失败，错误码7",
       "登录失败，服务器错误", false, false, "nil", "none", "token_login"},
      {"first code 5: nothing", Stage::first, false, 5, {}, "连接成功", "hidden", false, false, "nil", "none", ""},
      {"later success settles", Stage::later, false, 0, std::int64_t{8}, "", "hidden", true, true, "false", "0", ""},
      {"later refusal does not", Stage::later, false, 1, {}, "登录失败，无效的用户名或密码",
       "登录失败，无效的用户名或密码", true, false, "true", "1", ""},
      {"later server error does not", Stage::later, false, 7, {}, "登录失败，错误码7", "登录失败，服务器错误", true,
       false, "true", "1", ""},
      {"later code 5: nothing", Stage::later, false, 5, {}, "", "hidden", true, false, "true", "1", ""},
      {"after a logout, success", Stage::after_logout, true, 0, std::int64_t{10}, "", "hidden", true, true, "false",
       "0", ""},
      {"after a logout, a failure", Stage::after_logout, false, 7, {}, "登录失败，错误码7", "登录失败，服务器错误",
       true, false, "nil", "1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    Launch t(root, {.cached_token = c.token});
    if (c.stage == Stage::first) {
      // Queued before the frames run, since the start sends its login within them and the reply
      // takes its code and id from here.
      t.lobby().queue_login_codes({c.code});
      t.lobby().queue_user_ids({c.user_id});
    } else {
      // The odd id sets the strategy to "1" beforehand, so a later reply that changes it to "0"
      // can be told from one that leaves it alone.
      t.lobby().queue_user_ids({std::int64_t{7}});
    }
    t.frames(50);
    ASSERT_EQ(t.logins(), 1);
    if (c.stage != Stage::first) {
      ASSERT_TRUE(t.flags().is_logind);
      startup::login::login_choice(t.L());  // the update's end
      EXPECT_EQ(t.page("login_show"), "true");
      // Queued after the first reply has been used up, so this code and id go to the second login.
      t.lobby().queue_login_codes({c.code});
      t.lobby().queue_user_ids({c.user_id});
      if (c.stage == Stage::later) {
        t.click("guest_click");
      } else {
        // No click is needed on this path: the broadcast alone leads to the second login.
        t.run("require('base.lobby').send_luastate_broadcast('back_to_startup', {})");
      }
      t.frames(50);
      ASSERT_EQ(t.logins(), 2);
      // One after-logout row has a cached token, so this also shows that the token is not used for
      // the login after a logout.
      EXPECT_EQ(t.last_login(), "guest_login");
    }
    // Taken before the retry delay has passed; the check further down counts from here.
    const int logins = t.logins();
    EXPECT_EQ(t.page("error_message"), c.toast);
    EXPECT_EQ(t.dialog(), c.dialog);
    EXPECT_EQ(t.flags().is_logind, c.logind);
    EXPECT_EQ(t.flags().login_success, c.success);
    // The Lua global is the opposite of `is_logind` in all these rows: it turns "false" once a
    // login has succeeded and a later failure does not bring it back.
    EXPECT_EQ(t.global("NEED_CHECK_MAP"), c.logind ? "false" : "true");
    EXPECT_EQ(t.kcp(), c.kcp);
    const auto abtests = t.stand_ins.statistics.of("abtest");
    if (std::string(c.kcp) == "none") {
      EXPECT_TRUE(abtests.empty());
    } else {
      ASSERT_FALSE(abtests.empty());
      // The last record counts, because a second successful login reports its strategy again.
      // After id 7 and then id 8 the last text is `kcp_strategy_0`.
      EXPECT_EQ(abtests.back().text, "kcp_strategy_" + std::string(c.kcp));
    }
    // These hold for success and failure alike: the reply ends the logout in both cases, and the
    // login choice follows later.
    if (c.stage == Stage::after_logout) {
      EXPECT_EQ(t.page("click_anywhere_start_text"), "已登出");
      EXPECT_EQ(t.page("login"), "false");
      EXPECT_FALSE(t.flags().is_logout);
    }
    // Twice the retry delay of 100 ms, so a due retry has gone out and an unwanted one would show
    // in the count.
    t.frames(200);
    if (*c.next_login) {
      EXPECT_EQ(t.logins(), logins + 1);
      EXPECT_EQ(t.last_login(), c.next_login);
    } else {
      EXPECT_EQ(t.logins(), logins);
    }
    if (c.stage == Stage::after_logout) {
      // The login choice over the loading panel, 300 ms after the reply.
      t.frames(100);
      // The three page values are joined so that one comparison covers them: login and agreement
      // shown, enter hidden.
      EXPECT_EQ(t.page("login_show") + t.page("protocol_show") + t.page("enter_show"), "truetruefalse");
      // Equals "false" when the panel is hidden and its text is empty; leftover loading text would
      // lengthen the joined string.
      EXPECT_EQ(t.page("loading_panel_show") + t.page("loading_text"), "false");
    }
  }
}

// The result has three outcomes: true for odd, false for even, and no value when the id is not a
// whole number.
TEST(LoginFlow, TheKcpStrategyOfAUserId) {
  using startup::login::odd_user_id;
  EXPECT_EQ(odd_user_id("7"), true);
  EXPECT_EQ(odd_user_id("8"), false);
  // Thirty digits do not fit a 64-bit integer, so the parity must not depend on converting the
  // whole text to one.
  EXPECT_EQ(odd_user_id("123456789012345678901234567891"), true) << "any length";
  EXPECT_EQ(odd_user_id("-3"), true);
  EXPECT_EQ(odd_user_id(""), std::nullopt);
  EXPECT_EQ(odd_user_id("7a"), std::nullopt);
  // A sign is accepted in front of digits, as in "-3", but is no number by itself.
  EXPECT_EQ(odd_user_id("-"), std::nullopt);
  EXPECT_EQ(odd_user_id(9.0), true);
  // Doubles beyond 2^53 are all even, so this one has a parity although it is far too large for a
  // 64-bit integer.
  EXPECT_EQ(odd_user_id(1e300), false);
  EXPECT_EQ(odd_user_id(7.5), std::nullopt);
  // Neither NaN nor infinity is a whole number; both must be sorted out before any conversion to
  // an integer, which would be undefined for them.
  EXPECT_EQ(odd_user_id(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
  EXPECT_EQ(odd_user_id(std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST(LoginFlow, TheAgreementGuardsBothButtons) {
  TempRoot root;
  Launch t(root);
  t.frames(50);
  // A marker text: if a button went past the agreement check it could replace this, as the store
  // login does with its waiting text.
  t.run("require('entrance.main_ui').SetBind('click_anywhere_start_text', 'start')");
  // The agreement starts out ticked, so one click removes the tick and the second click below
  // restores it.
  t.click("protocol_click");
  EXPECT_EQ(t.page("protocol_image"), "image/协议未选中.png");
  const int logins = t.logins();
  for (const char* button : {"ferrow_click", "guest_click"}) {
    SCOPED_TRACE(button);
    t.click(button);
    EXPECT_EQ(t.dialog(), "请先阅读并勾选同意协议~");
    // Closes the dialog, so the next button has to open its own.
    t.press_ok();
    EXPECT_EQ(t.page("click_anywhere_start_text"), "start");
  }
  // Gives a wrongly sent login time to show up before the counts are compared.
  t.frames(50);
  EXPECT_EQ(t.logins(), logins);
  EXPECT_EQ(t.asked("store_login"), 0);
  t.click("protocol_click");
  EXPECT_EQ(t.page("protocol_image"), "image/协议选中.png");
  EXPECT_TRUE(t.flags().protocol);
}

TEST(LoginFlow, TheLoginChoiceAfterTheUpdate) {
  struct Case {
    const char* name;
    int saved;
    std::vector<std::pair<std::string, std::string>> args;
    // The three values joined in this order: "falsefalsetrue" means no login buttons, no
    // agreement, and the enter part shown.
    const char* shown;  // login_show, protocol_show, enter_show
    bool success;
  };
  // The first and last rows show the same page but differ in `login_success`: hiding the buttons
  // for `editor_server_debug` does not settle the login.
  const Case cases[] = {
      {"a saved choice settles at once", 1, {}, "falsefalsetrue", true},
      {"no saved choice: the buttons", 0, {}, "truetruefalse", false},
      {"editor_server_debug: no buttons", 0, {{"editor_server_debug", ""}}, "falsefalsetrue", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    Launch t(root, {.args = c.args, .saved_login = c.saved});
    t.frames(50);
    ASSERT_TRUE(t.flags().is_logind);
    startup::login::login_choice(t.L());
    EXPECT_EQ(t.page("login_show") + t.page("protocol_show") + t.page("enter_show"), c.shown);
    EXPECT_EQ(t.flags().login_success, c.success);
    t.frames(200);
    // The one login is the start's own; settling a saved choice reuses its result.
    EXPECT_EQ(t.logins(), 1) << "no second login";
  }
}

// A phone started with `game` and no saved choice updates without a login;
// the user's store login, its first successful reply, settles the login.
TEST(LoginFlow, OneStoreLoginSettlesAPhoneStartedWithAGame) {
  TempRoot root;
  Launch t(root, {.platform = "Android", .args = {{"game", "Maltrune"}}});
  t.lobby().set_store_login(true);
  t.frames(50);
  EXPECT_EQ(t.logins(), 0);
  // Here the global is "false" without any login, which is what lets the update run first.
  EXPECT_EQ(t.global("NEED_CHECK_MAP"), "false");
  startup::login::login_choice(t.L());
  t.click("guest_click");
  EXPECT_EQ(t.logins(), 0) << "no guest login on a phone started with a game";
  t.click("ferrow_click");
  // Checked before any frame runs: the waiting text is set by the click itself, not by the reply.
  EXPECT_EQ(t.page("click_anywhere_start_text"), "等待Ferrow返回");
  t.frames(50);
  EXPECT_EQ(t.asked("store_login"), 1);
  EXPECT_TRUE(t.flags().is_logind);
  EXPECT_TRUE(t.flags().login_success);
  EXPECT_EQ(t.page("login_show") + t.page("enter_show"), "falsetrue");
  EXPECT_EQ(t.eval("require('base.account').get_login_state()"), "1");
}

TEST(LoginFlow, TwoLoginRequestsInARowSendOneLogin) {
  TempRoot root;
  Launch t(root, {.args = {{"local_test", ""}}});
  t.lobby().connect_entrance();
  // Both requests go out in one script run, with no frame between them in which a reply could
  // arrive.
  t.run("base.game:send_broadcast('登录entrance') base.game:send_broadcast('登录entrance')");
  t.frames(20);
  EXPECT_EQ(t.logins(), 1) << "one login while one awaits its reply";
  // The first reply has arrived by now, so a new request is no longer held back.
  t.run("base.game:send_broadcast('登录entrance')");
  t.frames(20);
  EXPECT_EQ(t.logins(), 2);
}

// One login at a time; one whose answer never comes stops holding back
// the next after a while.
TEST(LoginFlow, ALoginNeverAnsweredHoldsBackLaterOnesOnlyForAWhile) {
  TempRoot root;
  Launch t(root);
  t.frames(50);
  const int before = t.logins();
  // Keeps the answer to the next login from arriving; the start's own login was answered in the
  // frames above.
  t.lobby().next_reply("on_login_response", {0, 0});
  const auto ask = [&] {
    t.run("base.game:send_broadcast('登录entrance')");
    t.frames(20);
  };
  ask();
  EXPECT_EQ(t.logins(), before + 1);
  ask();
  EXPECT_EQ(t.logins(), before + 1) << "still pending";
  // The two calls of `ask` already took 20 ms each, so the time since the unanswered login is now
  // past the limit.
  t.frames(lobby::disconnect::LoginDesk::kAnswerMs);
  ask();
  EXPECT_EQ(t.logins(), before + 2);
  EXPECT_EQ(t.state->escaped_errors(), 0);
}

TEST(LoginFlow, ALoginElsewhere) {
  for (const bool sound : {true, false}) {
    SCOPED_TRACE(sound);
    TempRoot root;
    Launch t(root);
    t.stand_ins.app.ui_sound = sound;
    t.frames(50);
    // Set so that the check after the button can show that a running loading state is cleared.
    t.run("require('entrance.main_ui').SetBind('loading', true)");
    t.lobby().notify("on_login_at_other_place_notify", {});
    t.frames(20);
    EXPECT_EQ(t.dialog(), "检测到账号 player 在异地登录");
    EXPECT_EQ(t.asked("reset"), 0) << "not before the button";
    t.press_ok();
    EXPECT_EQ(t.asked("reset"), 1);
    EXPECT_TRUE(t.flags().need_relogin);
    EXPECT_EQ(t.page("login") + t.page("loading") + t.page("login_show"), "truefalsefalse");
    const auto& calls = t.stand_ins.app.calls();
    // An exact count: one click sound with the setting on, none with it off.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "play_ui_sound Audio/newUI/click"), sound ? 1 : 0);
  }
}

TEST(LoginFlow, ALoginElsewhereBeforeAnyLoginNamesNoOne) {
  TempRoot root;
  // With `local_test` the start sends no login of its own, so there is no account name yet.
  Launch t(root, {.args = {{"local_test", ""}}});
  t.lobby().notify("on_login_at_other_place_notify", {});
  t.frames(20);
  // The name is empty, which leaves the blanks on both sides of it next to each other.
  EXPECT_EQ(t.dialog(), "检测到账号  在异地登录");
}

}  // namespace
