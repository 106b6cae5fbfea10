// The launcher's entrance connection: the first connection and what it
// leads to on each kind of start, the address check, the reconnects on the
// virtual clock and F8.
#include <algorithm>
#include <string>
#include <vector>

#include "launch_flow.hpp"

namespace {

using testing_support::Launch;
using testing_support::LaunchOptions;
using testing_support::TempRoot;

// Each row gets a new root and a new launch, so no saved choice or flag passes from one row to the
// next. After 50 ms of frames the counts of connections and logins show which way the start went.
TEST(Entrance, TheFirstConnectionAndWhatFollowsIt) {
  struct Case {
    const char* name;
    LaunchOptions options;
    bool store_login_first;  // a store login is under way when the connection comes
    int connects;
    int logins;
    const char* need_check_map;  // after the connection
  };
  // The rows with the game argument isolate its conditions: it skips the login only on the phone
  // without a saved choice. With saved_login 1, or on Windows, the same argument still leads to
  // one login. A store login under way holds the login back although the connection is made, and
  // local_test prevents the connection itself.
  const Case cases[] = {
      {"Windows", {}, false, 1, 1, "false"},
      {"a phone without game", {.platform = "Android"}, false, 1, 1, "false"},
      {"a phone with game: the update at once", {.platform = "Android", .args = {{"game", "Maltrune"}}}, false, 1, 0,
       "false"},
      {"a phone with game and a saved choice", {.platform = "Android", .args = {{"game", "Maltrune"}}, .saved_login = 1},
       false, 1, 1, "false"},
      {"Windows with game", {.args = {{"game", "Maltrune"}}}, false, 1, 1, "false"},
      {"during a store login", {}, true, 1, 0, "true"},
      {"local_test", {.args = {{"local_test", ""}}}, false, 0, 0, "true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    Launch t(root, c.options);
    // Started before the first frame, so the store login is already under way when the entrance
    // connects.
    if (c.store_login_first) t.run("require('base.account').sdk_login()");
    // No frame has run yet, so a count other than 0 would mean that the launch connects while it
    // is still loading.
    EXPECT_EQ(t.asked("connect_entrance"), 0) << "not before the next frame";
    t.frames(50);
    EXPECT_EQ(t.asked("connect_entrance"), c.connects);
    EXPECT_EQ(t.logins(), c.logins);
    EXPECT_EQ(t.global("ENTRANCE_CONNECTED"), c.connects ? "true" : "false");
    EXPECT_EQ(t.broadcasts("连接到entrance"), c.connects);
    EXPECT_EQ(t.global("NEED_CHECK_MAP"), c.need_check_map);
    if (c.connects) {
      // Other info lines may stand between these; only their relative order is checked.
      EXPECT_TRUE(testing_support::in_order(t.lines(host::Level::info),
                                            {"LOBBY_MAP : lobby", "entrance IP : entrance.vorn.example",
                                             "script env : ", "连接 entrance 成功"}));
      const auto addresses = t.lobby().calls();
      // The guest id has to be the very first call to the lobby, ahead of the connection that
      // follows it.
      EXPECT_EQ(addresses.front().name, "set_guest_id");
    }
    // Without a login to take over the page, the connection's own toast is still there to be read.
    if (c.connects && !c.logins) {
      EXPECT_EQ(t.page("error_message"), "连接成功");
    }
  }
}

TEST(Entrance, AnAddressOutsideTheScriptsEnvironmentReloadsFromItsUpdateFolder) {
  TempRoot root;
  // The server argument and the middle part of the environment's path name different hosts, which
  // is the mismatch under test. The path requested later is built from the argument: "Update/",
  // the address, "/Res".
  Launch t(root, {.args = {{"server", "10.0.0.5"}}, .environment = "Update/entrance.vorn.example/Res"});
  t.frames(30);
  EXPECT_EQ(t.asked("connect_entrance"), 0);
  EXPECT_EQ(t.dialog(), "entrance ip 和 script 环境不匹配，重新启动");
  bool warned = false;
  // The log line ends in " ..." and the dialog's text does not, so the two are compared
  // separately.
  for (const auto& line : t.lines(host::Level::warn)) warned |= line == "entrance ip 和 script 环境不匹配，重新启动 ...";
  EXPECT_TRUE(warned);
  EXPECT_FALSE(t.state->reload_requested()) << "not before the button";
  t.press_ok();
  t.frames(30);
  EXPECT_TRUE(t.state->reload_requested());
  EXPECT_EQ(t.state->requested_script_path(), "Update/10.0.0.5/Res");
  // Accepting the dialog must lead to the reload only; a connection here would go out from scripts
  // that belong to another address.
  EXPECT_EQ(t.asked("connect_entrance"), 0);
}

TEST(Entrance, AnAddressInsideTheEnvironmentOrNoEnvironmentConnects) {
  // The second pass has no environment at all, which leaves nothing to compare the address with,
  // so the check must let the connection through.
  for (const std::optional<std::string>& environment :
       {std::optional<std::string>("Update/entrance.vorn.example/Res"), std::optional<std::string>()}) {
    TempRoot root;
    Launch t(root, {.environment = environment});
    t.frames(30);
    EXPECT_EQ(t.asked("connect_entrance"), 1) << environment.value_or("none");
    EXPECT_EQ(t.dialog(), "hidden");
  }
}

TEST(Entrance, NoAddressConnectsNowhere) {
  TempRoot root;
  // An environment without slashes has no part to take an address from, so IP stays nil. The start
  // then logs an error and makes no attempt.
  Launch t(root, {.environment = "no slashes"});
  EXPECT_EQ(t.global("IP"), "nil");
  t.frames(30);
  EXPECT_EQ(t.asked("connect_entrance"), 0);
  EXPECT_FALSE(t.lines(host::Level::error).empty());
}

// Losses, failures and requests on the virtual clock: one attempt pending,
// each request replacing it, attempts without a limit.
TEST(Entrance, ReconnectsOnePendingAttemptAtATime) {
  TempRoot root;
  Launch t(root);
  t.frames(30);
  ASSERT_EQ(t.asked("connect_entrance"), 1);

  // Two losses 2000 ms apart: one attempt, 5000 ms after the second.
  t.lobby().drop_entrance();
  t.frames(20);
  EXPECT_EQ(t.page("error_message"), "正在重新加载，请稍后 ...");
  EXPECT_EQ(t.global("ENTRANCE_CONNECTED"), "false");
  // The first loss alone would have reconnected at 5000 ms. The next check comes about 2020 + 4950
  // = 6970 ms after it and still counts one connection, so the second loss must have restarted the
  // wait. The following 100 ms pass the second loss's own 5000 ms.
  t.frames(2000);
  t.lobby().drop_entrance();
  t.frames(4950);
  EXPECT_EQ(t.asked("connect_entrance"), 1);
  t.frames(100);
  EXPECT_EQ(t.asked("connect_entrance"), 2);
  EXPECT_EQ(t.logins(), 2) << "the connection logs in again";
  // Longer than one full delay, so an attempt left over from the first loss would show up here.
  t.frames(6000);
  EXPECT_EQ(t.asked("connect_entrance"), 2);

  // A second "已连接" without a loss does nothing.
  const auto broadcasts = t.broadcasts("连接到entrance");
  // The connection is already up, so this repeated notice must neither log in nor broadcast a
  // second time.
  t.lobby().notify("on_entrance_connected", {});
  t.frames(20);
  EXPECT_EQ(t.logins(), 2);
  EXPECT_EQ(t.broadcasts("连接到entrance"), broadcasts);

  // Failures with and without a message, retried 5000 ms later for ever.
  t.lobby().set_entrance_error(3, "refused");
  t.lobby().drop_entrance();
  // Each failure plans the next attempt, at about 5000, 10000 and 15000 ms. That makes three
  // attempts on top of the two already counted, hence 5; the extra 300 ms leave room for the
  // frames in between.
  t.frames(15300);
  EXPECT_EQ(t.asked("connect_entrance"), 5) << "one attempt about every 5000 ms";
  EXPECT_EQ(t.page("error_message"), "正在重新加载，请稍后 ...");
  EXPECT_TRUE(t.lines(host::Level::info).end() !=
              std::find(t.lines(host::Level::info).begin(), t.lines(host::Level::info).end(),
                        "连接entrance失败，错误码3, refused"));
  // Sent with a code and no message: the log line keeps its form and ends after the comma and the
  // space.
  t.lobby().notify("on_entrance_connect_error_catched", {std::int64_t{4}});
  t.frames(10);
  const auto lines = t.lines(host::Level::info);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "连接entrance失败，错误码4, "), lines.end());

  // "重连entrance" with 10 replaces the pending 5000 ms attempt.
  t.lobby().set_entrance_error(0, "");
  // Taken just before the request, so the checks below count only what it causes. One more attempt
  // within 50 ms shows the short delay at work, and none in the next 6000 ms shows that the
  // replaced 5000 ms attempt is gone.
  const int before = t.asked("connect_entrance");
  t.run("base.game:send_broadcast('重连entrance', 10)");
  t.frames(50);
  EXPECT_EQ(t.asked("connect_entrance"), before + 1);
  t.frames(6000);
  EXPECT_EQ(t.asked("connect_entrance"), before + 1);
  EXPECT_TRUE(testing_support::in_order(t.lines(host::Level::info),
                                        {"will reconnect entrance with delay: 10", "重连entrance ..."}));
}

TEST(Entrance, RequestsThatReplaceEachOtherReconnectOnceAndLogInOnce) {
  TempRoot root;
  Launch t(root);
  t.frames(30);
  t.lobby().drop_entrance();
  t.frames(20);
  const int connects = t.asked("connect_entrance");
  t.run("base.game:send_broadcast('重连entrance', 300)");
  t.frames(100);
  t.run("base.game:send_broadcast('重连entrance', 300)");
  // The first request would fire at 300 ms and the second at 400 ms. The clock now stands at 350,
  // so an unchanged count means the first was dropped; the next 100 ms pass the second one's time.
  t.frames(250);
  EXPECT_EQ(t.asked("connect_entrance"), connects);
  t.frames(100);
  EXPECT_EQ(t.asked("connect_entrance"), connects + 1);
  t.frames(20);
  EXPECT_EQ(t.logins(), 2);  // the first, and one after the reconnect
  // Connected: a request's attempt finds the connection up.
  t.run("base.game:send_broadcast('重连entrance')");
  // The request names no delay, so 6000 ms are run to get past the default 5000. The attempt does
  // run, but it only logs that the connection is up.
  t.frames(6000);
  EXPECT_EQ(t.asked("connect_entrance"), connects + 1);
  const auto lines = t.lines(host::Level::info);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "检测到已经连接上 entrance!, 不用真的重连了"), lines.end());
}

TEST(Entrance, ARequestedDelayThatIsNoNumberOfMillisecondsWaitsTheDefault) {
  // A string, a negative number, a boolean and nil each fall back to 5000 ms. The counts at 4900
  // and 5100 ms after the request bracket that delay, so both an immediate attempt and a missing
  // one would fail.
  for (const char* delay : {"'soon'", "-1", "true", "nil"}) {
    SCOPED_TRACE(delay);
    TempRoot root;
    Launch t(root);
    t.frames(30);
    t.lobby().set_entrance_error(3, "refused");
    t.lobby().disconnect();
    t.frames(20);
    t.run(std::string("base.game:send_broadcast('重连entrance', ") + delay + ")");
    t.frames(4900);
    EXPECT_EQ(t.asked("connect_entrance"), 1);
    t.frames(200);
    EXPECT_EQ(t.asked("connect_entrance"), 2);
  }
}

TEST(Entrance, WithLocalTestReconnectsOnlyWriteTheirText) {
  TempRoot root;
  Launch t(root, {.args = {{"local_test", ""}}});
  t.run("base.game:send_broadcast('重连entrance', 10)");
  // Outlasts the requested 10 ms and the default delay, so no attempt is made on either schedule,
  // though the toast is still written.
  t.frames(6000);
  EXPECT_EQ(t.asked("connect_entrance"), 0);
  EXPECT_EQ(t.page("error_message"), "正在重新加载，请稍后 ...");
}

TEST(Entrance, F8StopsReconnectsForGood) {
  TempRoot root;
  Launch t(root);
  t.frames(30);
  // A reconnect pending when F8 comes is dropped too.
  t.lobby().notify("on_entrance_connect_error_catched", {std::int64_t{2}, std::string("x")});
  t.frames(20);
  t.state->callback("game_events", "on_key_down", "F8");
  t.frames(20);
  EXPECT_EQ(t.asked("disconnect"), 1);
  EXPECT_EQ(t.global("NEED_CHECK_MAP"), "true");
  EXPECT_FALSE(t.flags().need_reconnect);
  EXPECT_EQ(t.page("error_message"), "断开服务器连接") << "the loss shows its toast";
  EXPECT_TRUE(testing_support::in_order(t.lines(host::Level::info),
                                        {"f8 pressed, change on start game button", "断开服务器连接"}));
  t.run("base.game:send_broadcast('重连entrance', 10)");
  // Covers more than two default delays, so neither the pending attempt nor the request for 10 ms
  // can still be on its way. The count stays at the launch's first connection.
  t.frames(12000);
  EXPECT_EQ(t.asked("connect_entrance"), 1);
  // Unlike a request under local_test, one made after F8 does not even write its text: the toast
  // of the loss is still there.
  EXPECT_EQ(t.page("error_message"), "断开服务器连接");
}

}  // namespace
