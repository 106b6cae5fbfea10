// The lobby status cache: refreshes on logins (and at load in a game
// state), the patches of team and matching notifications, what each
// announces, and replies of overlapping refreshes.
#include <gtest/gtest.h>

#include "lobby/lobby_test_state.hpp"

namespace {

using testing_support::LobbyTestState;
using Values = host::HeadlessLobby::Values;
using Packed = host::HeadlessLobby::Packed;

// The kind is passed on because it decides whether the wrapper asks for the status while it loads.
// The handler is registered after that load but before any frame, so it also hears what the
// replies to load-time requests announce.
struct StatusState : LobbyTestState {
  explicit StatusState(host::StateKind kind = host::StateKind::application)
      : LobbyTestState({.info = {.kind = kind}}) {
    // said() empties the list as it reads, so each check covers only what was announced since the
    // last one. Two announcements would come out joined by a space and fail a comparison with one
    // reason.
    run(R"(
      reasons = {}
      lobby.register_event('玩家大厅状态改变', function(reason) reasons[#reasons + 1] = reason end)
      function said() local r = table.concat(reasons, ' ') reasons = {} return r end
      function ids(list) local t = {} for i, m in ipairs(list) do t[i] = tostring(m.user_id) end return table.concat(t, ',') end
    )");
  }

  // Replaces the cache with a record made in the state.
  void cache(const std::string& record) {
    // The table is emptied and refilled in place, since the wrapper goes on patching the very
    // table the getter returned; assigning a new one to `c` would change only the local. Lua
    // permits setting existing fields to nil during a pairs loop.
    run("local c = lobby.get_lobby_status_cache() for k in pairs(c) do c[k] = nil end "
        "for k, v in pairs(" + record + ") do c[k] = v end");
  }

  // The notification, and the answers to what its handlers asked.
  void notify(std::string_view callback, Values values) {
    // Two frames are needed: the first hands out the notification, whose handler may send a
    // request, and the second hands out the reply to it. A reply given a longer delay needs
    // frames_for as well.
    platform().notify(callback, std::move(values));
    frame();
    frame();
  }
};

// The order of user_list matters, as the checks index it: 'b' is entry 3, 'c' entry 4, and a
// member who joins becomes entry 5. The members start without online, gaming or matching fields,
// so a nil in a check means the patch left that field alone.
constexpr const char* kTeamOfFour =
    "{user = {user_id = 'me', team_id = 7, matching = false},"
    " team = {team_id = 7, master = 'me', user_list = {{user_id = 'me'}, {user_id = 'a'},"
    " {user_id = 'b'}, {user_id = 'c'}}}}";

TEST(StatusCache, ASuccessfulLoginRefreshesTheCacheInTheStartupAndGameStatesOnly) {
  struct Case {
    host::StateKind kind;
    int at_load;  // requests sent while the wrapper loaded
  };
  for (const Case c : {Case{host::StateKind::application, 0}, Case{host::StateKind::game, 1},
                       Case{host::StateKind::editor, 0}}) {
    StatusState t(c.kind);
    EXPECT_EQ(t.platform().count("user_current_status"), c.at_load);
    t.frame();
    t.eval("said()");
    // Until a reply, the sample record of the reply's shape.
    if (c.at_load == 0) {
      EXPECT_EQ(t.eval("type(lobby.get_lobby_status_cache().team.user_list)"), "table");
    }
    const int before = t.platform().count("user_current_status");
    // A first value other than 0 is a failed login and must send no request. The count is compared
    // with `before` because a game state has already sent one at load.
    t.notify("on_login_response", Values{std::int64_t{3}});
    EXPECT_EQ(t.platform().count("user_current_status"), before);
    t.platform().answer("on_user_current_status_response", Values{Packed{"\x81\xa4user\x81\xa7user_id\xa2me"}});
    t.notify("on_login_response", Values{std::int64_t{0}, std::string("u"), std::string("l"),
                                         std::string("n"), std::int64_t{999}, std::string("t")});
    const bool refreshes = c.kind != host::StateKind::editor;
    EXPECT_EQ(t.platform().count("user_current_status"), before + (refreshes ? 1 : 0));
    EXPECT_EQ(t.eval("said()"), refreshes ? "获取大厅状态" : "");
    if (refreshes) {
      EXPECT_EQ(t.eval("lobby.get_lobby_status_cache().user.user_id"), "me");
      // The reply replaces the whole record instead of being merged into it: it carries only
      // `user`, so the team held before is gone.
      EXPECT_EQ(t.eval("lobby.get_lobby_status_cache().team"), "nil");
      EXPECT_TRUE(t.logged("玩家大厅状态改变, reason: 获取大厅状态, 当前状态: "));
    }
  }
}

TEST(StatusCache, AnOlderReplyDoesNotOverwriteANewerOne) {
  StatusState t;
  t.frame();
  // The first refresh's reply is slow, the second's quick.
  t.platform().next_reply("on_user_current_status_response", {.delay_ms = 500});
  const Values ok{std::int64_t{0}, std::string("u"), std::string("l"), std::string("n"),
                  std::int64_t{999}, std::string("t")};
  t.platform().answer("on_user_current_status_response", Values{Packed{"\x81\xa4mark\x01"}});
  t.platform().notify("on_login_response", ok);
  t.frame();
  t.platform().answer("on_user_current_status_response", Values{Packed{"\x81\xa4mark\x02"}});
  t.notify("on_login_response", ok);
  // The first reply is due 500 ms after its request, so 600 ms more are sure to bring it in. It
  // must then neither write its mark of 1 over the 2 nor announce itself, which is why two
  // refreshes leave one reason.
  t.frames_for(600);
  EXPECT_EQ(t.eval("lobby.get_lobby_status_cache().mark"), "2");
  EXPECT_EQ(t.eval("said()"), "获取大厅状态");
}

TEST(StatusCache, TeamNotificationsPatchTheCache) {
  struct Case {
    const char* name;
    const char* callback;
    Values values;
    const char* check;  // an expression over the cache `c`
    const char* expected;
    const char* reason;
  };
  // For a member's game status the first number picks the field and the second, if not 0, makes it
  // true: 0, 0 gives gaming = false, while 1, 42 gives middle_gaming = true. A member who is not
  // in the list changes nothing, yet the reason is still announced. A team status replaces the
  // team whole, so user_list becomes nil. The leader's 'b' is spelled \x62 because C++ would read
  // \xa1b as one hex escape.
  const Case cases[] = {
      {"leaving, another member", "on_leave_team_notify", {std::string("a")}, "ids(c.team.user_list)",
       "me,b,c", "离开队伍"},
      {"leaving, an unknown member", "on_leave_team_notify", {std::string("z")},
       "ids(c.team.user_list)", "me,a,b,c", "离开队伍"},
      {"leaving, the user", "on_leave_team_notify", {std::string("me")},
       "tostring(c.team) .. ' ' .. c.user.team_id", "nil 0", "离开队伍"},
      {"joining twice lists twice", "on_join_team_notify", {std::string("a")},
       "ids(c.team.user_list) .. ' ' .. tostring(c.team.user_list[5].online)", "me,a,b,c,a true",
       "加入队伍"},
      {"new leader", "on_team_master_changed_notify", {Packed{"\x81\xaanew_master\xa1\x62"}},
       "c.team.master", "b", "收到队长更换通知"},
      {"team status", "on_team_current_status_notify", {Packed{"\x81\xa7team_id\x09"}},
       "c.team.team_id .. ' ' .. tostring(c.team.user_list)", "9 nil", "收到队伍状态通知"},
      {"member in a game", "on_sync_user_game_status_notify",
       {std::string("b"), std::int64_t{0}, std::int64_t{0}},
       "tostring(c.team.user_list[3].gaming) .. ' ' .. tostring(c.team.user_list[3].middle_gaming)",
       "false nil", "收到本队人员游戏状态更新"},
      {"member in a middle game", "on_sync_user_game_status_notify",
       {std::string("b"), std::int64_t{1}, std::int64_t{42}},
       "tostring(c.team.user_list[3].gaming) .. ' ' .. tostring(c.team.user_list[3].middle_gaming)",
       "nil true", "收到本队人员游戏状态更新"},
      {"unknown member's game", "on_sync_user_game_status_notify",
       {std::string("z"), std::int64_t{0}, std::int64_t{1}}, "ids(c.team.user_list)", "me,a,b,c",
       "收到本队人员游戏状态更新"},
      {"member matching", "on_sync_user_match_status_notify", {std::string("c"), true},
       "tostring(c.team.user_list[4].matching)", "true", "收到本队人员匹配状态更新"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case, so no patch or announcement carries over into the next.
    StatusState t;
    t.cache(kTeamOfFour);
    t.notify(c.callback, c.values);
    EXPECT_EQ(t.eval(std::string("(function(c) return ") + c.check +
                     " end)(lobby.get_lobby_status_cache())"),
              c.expected);
    EXPECT_EQ(t.eval("said()"), c.reason);  // announced once
  }
}

TEST(StatusCache, MatchingStartsAndEnds) {
  StatusState t;
  t.cache(kTeamOfFour);
  // Nothing matched: an end changes nothing and announces nothing.
  t.notify("on_match_info_changed_notify", Values{std::string("failed"), std::int64_t{3}});
  EXPECT_EQ(t.eval("said()"), "");
  t.notify("on_match_info_changed_notify",
           Values{std::string("start"), Packed{"\x81\xa8map_name\xa1m"}});
  EXPECT_EQ(t.eval("lobby.get_lobby_status_cache().match.map_name .. ' ' .. "
                   "tostring(lobby.get_lobby_status_cache().user.matching)"),
            "m true");
  for (const auto& [kind, reason] :
       {std::pair{"success", "匹配成功"}, std::pair{"cancelled", "取消匹配"}}) {
    // Each round needs a match of its own, as the end in the round before cleared it. The said()
    // after it discards whatever the start announced, leaving only the reason for the end to
    // compare.
    t.notify("on_match_info_changed_notify",
             Values{std::string("start"), Packed{"\x81\xa8map_name\xa1m"}});
    t.eval("said()");
    t.notify("on_match_info_changed_notify", Values{std::string(kind)});
    EXPECT_EQ(t.eval("tostring(lobby.get_lobby_status_cache().match) .. ' ' .. "
                     "tostring(lobby.get_lobby_status_cache().user.matching)"),
              "nil false");
    EXPECT_EQ(t.eval("said()"), reason);
  }
}

TEST(StatusCache, NotificationsWithoutTheirPartsChangeAndAnnounceNothing) {
  StatusState t;
  t.cache("{user = {user_id = 'me'}}");  // no team, no match
  t.notify("on_leave_team_notify", Values{std::string("me")});
  t.notify("on_join_team_notify", Values{std::string("a")});
  t.notify("on_team_master_changed_notify", Values{Packed{"\x81\xaanew_master\xa1\x62"}});
  t.notify("on_sync_user_match_status_notify", Values{std::string("a"), true});
  t.notify("on_match_info_changed_notify", Values{std::string("cancelled")});
  // One check covers all five notifications, since said() was not called between them. The team is
  // still nil afterwards, so a join does not create one.
  EXPECT_EQ(t.eval("said()"), "");
  EXPECT_EQ(t.eval("lobby.get_lobby_status_cache().team"), "nil");
}

}  // namespace
