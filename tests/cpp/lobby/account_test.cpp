// The account record: its file in the user folder (missing, older, corrupt,
// round trip), the logins it sends, what login results change, the latest
// login between states, and the token kept out of every log and statistic.
#include <gtest/gtest.h>

#include <regex>

#include "lobby/lobby_test_state.hpp"
#include "temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::LobbyTestState;
using testing_support::TempRoot;
using Values = host::HeadlessLobby::Values;

constexpr const char* kFile = "User/user_info.json";

struct AccountState : LobbyTestState {
  // Only the path of the temporary folder is passed on. The tests declare the TempRoot before the
  // state, so the state is destroyed first and the folder object outlives it.
  explicit AccountState(const TempRoot& temp,
                        host::StateKind kind = host::StateKind::application,
                        std::vector<std::pair<std::string, std::string>> launch = {})
      : LobbyTestState(testing_support::Setup{{.kind = kind}, std::move(launch), {}, temp.path}) {}

  void load() { run("account = require 'base.account'"); }

  std::string file() const {
    // An empty file gives "" and a file that cannot be read gives "(missing)", so the two cases
    // stay distinct.
    const auto read = files.read(kFile);
    return read.code == 0 ? read.content : "(missing)";
  }
  // Counts saves by their log line, so it depends on the exact wording of that line; a changed
  // message would read as no saves.
  int saves() const {
    int n = 0;
    for (const auto& line : logs.texts(host::Level::info)) {
      n += line == "[account] save user_info_file.json: User/user_info.json";
    }
    return n;
  }
  // The names of the lobby client's operations asked, in order, from `from` on.
  std::string asked(std::size_t from = 0) const {
    // Arguments are joined to the name by colons, as in "token_login:13:tk-13", and operations by
    // spaces. To look at one step alone, a test passes the number of calls made before it as
    // `from`.
    std::string text;
    const auto& calls = stand_ins.lobby.calls();
    for (std::size_t i = from; i < calls.size(); ++i) {
      if (!text.empty()) text += ' ';
      text += calls[i].name;
      for (const auto& arg : calls[i].args) text += ":" + arg;
    }
    return text;
  }
  void login_result(Values values) {
    // The result is queued as a notification; the frame lets the script handle it before the test
    // reads anything.
    platform().notify("on_login_response", std::move(values));
    frame();
  }
};

// The exact text a save writes: tabs, keys in alphabetical order, spaces around the colon and no
// newline at the end. Nothing is escaped here, so guest ids and tokens passed in must be free of
// quotes and backslashes.
std::string record(const std::string& guest, int login, const std::string& token, int type) {
  return "{\n\t\"guest_id\" : \"" + guest + "\",\n\t\"login\" : " + std::to_string(login) +
         ",\n\t\"token\" : \"" + token + "\",\n\t\"token_type\" : " + std::to_string(type) + "\n}";
}

// The values go by position: result code, user id, login id, name, login way, token. Code 0 means
// success; the tests send a failure as a code alone.
Values success(std::int64_t way, const std::string& token, const std::string& name = "player") {
  return {std::int64_t{0}, std::string("u1"), std::string("l1"), name, way, token};
}

TEST(Account, FirstStartMakesAGuestIdAndAFileOnlyItsOwnerMayRead) {
  TempRoot root;
  AccountState t(root);
  t.load();
  const std::string guest = t.eval("account.get_guest_id()");
  // The date and time depend on the local time zone, so only their shape is checked; the last
  // number must be the virtual clock's reading.
  EXPECT_TRUE(std::regex_match(guest, std::regex(R"(GUEST_\d{4}-\d{2}-\d{2}_\d{2}_\d{2}_\d{2}_)" +
                                                 std::to_string(host::VirtualClock::kEpochMs))))
      << guest;
  EXPECT_EQ(t.file(), record(guest, 0, "", 999));
  EXPECT_EQ(t.saves(), 1);
  EXPECT_EQ(fs::status(root.path / kFile).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // Loading announces the guest id and nothing more: no login is sent until the script asks for
  // one.
  EXPECT_EQ(t.asked(), "set_guest_id:" + guest);
  // The account file and the four older names were tried.
  const auto warnings = t.lines(host::Level::warn);
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "[account] load user info failed"), 5);
  EXPECT_EQ(t.eval("account.get_login_state()"), "0");
  EXPECT_EQ(t.eval("tostring(account.token_valid())"), "false");
  EXPECT_EQ(t.eval("tostring(account.get_user_name())"), "nil");
}

TEST(Account, WhatTheFileGivesAndWhatASaveWritesBack) {
  const struct {
    const char* what;
    const char* file;     // under User/user_info.json, or the older name below
    const char* older;    // nullptr: the current name
    const char* guest;    // expected, nullptr: a new one
    int login;
    const char* token;
    int type;
    bool saved_at_load;
  } cases[] = {
      {"keys in any order, extra keys",
       R"({"token_type": 13, "extra": [1], "token": "tk-9", "login": 1, "guest_id": "GUEST_old"})",
       nullptr, "GUEST_old", 1, "tk-9", 13, false},
      {"only the guest id", R"({"guest_id": "GUEST_only"})", nullptr, "GUEST_only", 0, "", 999,
       false},
      {"null and false keep the defaults",
       R"({"guest_id": "GUEST_n", "token": null, "token_type": false, "login": null})", nullptr,
       "GUEST_n", 0, "", 999, false},
      {"an older environment's file", R"({"guest_id": "GUEST_master", "login": 1})",
       "User/user_info-master.vorn.example.json", "GUEST_master", 1, "", 999, false},
      {"not JSON", "{\"guest_id\": \"GUEST_cut", nullptr, nullptr, 0, "", 999, true},
      {"JSON but not an object", "[\"GUEST_x\"]", nullptr, nullptr, 0, "", 999, true},
      {"empty", "", nullptr, nullptr, 0, "", 999, true},
  };
  // Each case goes through two steps: what loading makes of the file, then what an explicit save
  // writes back.
  for (const auto& c : cases) {
    TempRoot root;
    root.write(c.older ? c.older : kFile, c.file);
    AccountState t(root);
    t.load();
    const std::string guest = t.eval("account.get_guest_id()");
    if (c.guest) {
      EXPECT_EQ(guest, c.guest) << c.what;
    } else {
      // A new id continues with the year, so "GUEST_2" tells it from an id salvaged out of the
      // broken files, such as GUEST_cut or GUEST_x.
      EXPECT_TRUE(guest.starts_with("GUEST_2")) << c.what << ": " << guest;
    }
    EXPECT_EQ(t.eval("account.get_login_state()"), std::to_string(c.login)) << c.what;
    EXPECT_EQ(t.saves(), c.saved_at_load ? 1 : 0) << c.what;
    if (!c.saved_at_load) {
      // A file that could be used is not rewritten at load, so it keeps its bytes, extra keys
      // included. A record read from an older name leaves the current name without a file until
      // the first save.
      EXPECT_EQ(t.file(), c.older ? "(missing)" : c.file) << c.what;  // untouched
    }
    t.run("account.save()");
    // The save writes the four known keys under the current name, so "extra" is gone and defaults
    // are spelled out: the file with only a guest id gains login 0, an empty token and type 999.
    EXPECT_EQ(t.file(), record(guest, c.login, c.token, c.type)) << c.what;
    if (c.older) {
      EXPECT_TRUE(fs::exists(root.path / c.older)) << c.what;  // left in place
    }
  }
}

TEST(Account, LoginSendsATokenLoginOnlyForACachedTokenOfTheEditorOrPhoneWay) {
  const struct {
    int type;
    const char* token;
    const char* asked;
    const char* detail;
  } cases[] = {
      {13, "", "guest_login", "guest login"},
      {11, "", "guest_login", "guest login"},
      {13, "tk-13", "token_login:13:tk-13", "cache token"},
      {11, "tk-11", "token_login:11:tk-11", "cache token"},
      {999, "tk-guest", "guest_login", "guest login"},
  };
  for (const auto& c : cases) {
    TempRoot root;
    root.write(kFile, record("GUEST_a", 1, c.token, c.type));
    AccountState t(root);
    t.load();
    // Loading has already made a call of its own; counting from here leaves it out.
    const auto before = t.platform().calls().size();
    // Called twice on purpose: the second login is sent in full, flag included, although the first
    // has had no answer yet.
    t.run("account.login(); account.login()");
    const std::string one = std::string("set_game_flag:true ") + c.asked;
    EXPECT_EQ(t.asked(before), one + " " + one) << c.type << c.token;  // two requests
    const auto details = t.stand_ins.statistics.of("login_detail");
    // Stops the test when the count is wrong, because the next line indexes the first entry.
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0].record, (host::Record{{"detail", std::string(c.detail)},
                                               {"guest_id", std::string("GUEST_a")}}));
  }
}

TEST(Account, TheGameFlagIsOffInTheEditorAndWithEditorServerDebug) {
  const struct {
    host::StateKind kind;
    std::vector<std::pair<std::string, std::string>> args;
    const char* flag;
  } cases[] = {
      {host::StateKind::application, {}, "true"},
      {host::StateKind::editor, {}, "false"},
      {host::StateKind::application, {{"editor_server_debug", ""}}, "false"},
  };
  for (const auto& c : cases) {
    TempRoot root;
    AccountState t(root, c.kind, c.args);
    t.load();
    EXPECT_TRUE(t.logged(std::string("[account] lobby game_flag is:\t") + c.flag));
    t.run("account.login()");
    EXPECT_TRUE(t.asked().find(std::string("set_game_flag:") + c.flag) != std::string::npos);
  }
}

TEST(Account, LoginResultsUpdateTheRecordTheFlagsAndTheLatestLogin) {
  TempRoot root;
  AccountState t(root);
  t.load();
  const std::string guest = t.eval("account.get_guest_id()");

  // Without this mark a success leaves the saved login flag as it was; with it the flag becomes 1,
  // as the next check of the file shows.
  t.run("account.mark_login_next_success()");
  t.login_result(success(13, "tk-1", "alice"));
  EXPECT_EQ(t.file(), record(guest, 1, "tk-1", 13));
  EXPECT_EQ(t.eval("tostring(account.is_logined())"), "true");
  EXPECT_EQ(t.eval("account.get_user_name()"), "alice");
  // Joined without separators: u1, l1 and 13 give "u1l113".
  EXPECT_EQ(t.eval("account.latest_login_info.user_id .. account.latest_login_info.login_id .. "
                   "account.latest_login_info.login_way"),
            "u1l113");
  // The statistic carries code, name and login way but not the token; on a failure the missing
  // parts stay empty, which gives "5:::".
  EXPECT_EQ(t.stand_ins.statistics.of("login_result").back().text, "0:alice:13:");

  // A failure: login 0 saved, the token kept, the mark gone.
  t.login_result({std::int64_t{5}});
  EXPECT_EQ(t.file(), record(guest, 0, "tk-1", 13));
  EXPECT_EQ(t.eval("tostring(account.is_logined())"), "false");
  EXPECT_EQ(t.stand_ins.statistics.of("login_result").back().text, "5:::");
  // The failure has used up the mark, so this success stores its token but does not raise the
  // login flag again.
  t.login_result(success(13, "tk-2"));
  EXPECT_EQ(t.file(), record(guest, 0, "tk-2", 13));  // no mark: the login flag stays 0

  // Losing the entrance ends the logged-in state alone.
  t.platform().drop_entrance();
  t.frame();
  EXPECT_EQ(t.eval("tostring(account.is_logined())"), "false");
  EXPECT_EQ(t.file(), record(guest, 0, "tk-2", 13));

  // set_token alone does not save.
  t.run("account.set_token(nil, nil)");
  // The token is gone from memory while the file still holds tk-2; a separate save would be needed
  // to bring them together.
  EXPECT_EQ(t.eval("tostring(account.token_valid())"), "false");
  EXPECT_EQ(t.file(), record(guest, 0, "tk-2", 13));
}

TEST(Account, TheStoreLoginFlagLastsUntilAResultOfAnotherWayThanTheGuests) {
  TempRoot root;
  AccountState t(root);
  t.load();
  t.run("account.sdk_login()");  // the stand-in's store kit gives no result of its own
  EXPECT_EQ(t.platform().count("store_login"), 1);
  EXPECT_EQ(t.eval("tostring(account.is_during_sdk_login())"), "true");
  EXPECT_EQ(t.stand_ins.statistics.of("login_detail").back().record.front().second,
            host::Value(std::string("open Ferrow")));
  // Way 999 is the guest's own, which can arrive while the store login is still open, so it must
  // not end it; way 13 does.
  t.login_result(success(999, "guest-token"));
  EXPECT_EQ(t.eval("tostring(account.is_during_sdk_login())"), "true");
  t.login_result(success(13, "store-token"));
  EXPECT_EQ(t.eval("tostring(account.is_during_sdk_login())"), "false");
}

// The lobby client's own guest login reports the guest's way: the record
// keeps it and a store login under way is still under way.
TEST(Account, AGuestLoginOfTheLobbyClientIsRecordedAsTheGuestWay) {
  TempRoot root;
  AccountState t(root);
  t.load();
  const std::string guest = t.eval("account.get_guest_id()");
  // The order matters: the store login is already open and the mark already set when the guest
  // login is sent, so its answer meets both.
  t.run("account.sdk_login(); account.mark_login_next_success(); account.login()");
  t.frame();
  EXPECT_EQ(t.platform().count("guest_login"), 1);
  EXPECT_EQ(t.eval("account.latest_login_info.login_way"), "999");
  EXPECT_EQ(t.eval("tostring(account.is_during_sdk_login())"), "true");
  EXPECT_EQ(t.eval("tostring(account.token_valid())"), "false");
  EXPECT_EQ(t.file(), record(guest, 1, "token-1", 999));
}

TEST(Account, LogoutForgetsTheTokenAndLogsInAsAGuest) {
  TempRoot root;
  root.write(kFile, record("GUEST_a", 1, "tk-13", 13));
  AccountState t(root);
  t.load();
  const auto before = t.platform().calls().size();
  t.run("account.logout()");
  EXPECT_EQ(t.file(), record("GUEST_a", 0, "", 999));
  // The cached token of way 13 would have led to a token login; guest_login shows that it was
  // cleared before the new login was sent.
  EXPECT_EQ(t.asked(before), "store_logout set_game_flag:true guest_login");
  EXPECT_TRUE(t.logged("[account] account.logout()"));

  // A host without the store logout skips it.
  TempRoot other;
  AccountState u(other);
  u.platform().withhold("store_logout");
  u.load();
  const auto from = u.platform().calls().size();
  u.run("account.logout()");
  EXPECT_EQ(u.asked(from), "set_game_flag:true guest_login");
}

TEST(Account, AGameStateLearnsTheLatestLoginFromTheStartupState) {
  TempRoot root;
  root.write(kFile, record("GUEST_a", 1, "tk-13", 13));
  AccountState startup(root);
  startup.load();
  // The game state lives beside the startup state and reads the same user folder, which is why it
  // knows the login flag of 1 before any login has happened.
  host::ScriptState* game = startup.lobby_state({.kind = host::StateKind::game});
  const auto eval = [&](const char* e) { return testing_support::eval_in(game->lua(), e); };

  // Before any login: the game state asks, the startup state has nothing.
  ASSERT_TRUE(game->run_string("account = require 'base.account'").ok);
  startup.frame();
  // The logged message says that there is no login yet, so the account information cannot be
  // passed to the game state.
  EXPECT_TRUE(startup.logged("[account] 目前还没有登录, 无法同步account信息给StateGame"));
  EXPECT_EQ(eval("tostring(next(account.latest_login_info))"), "nil");
  EXPECT_EQ(eval("account.get_login_state()"), "1");  // the file's flag

  // A login seen by both: only the startup state records it.
  startup.login_result(success(13, "tk-new", "bob"));
  // A game state that is already running does not take over a login result itself, even when it
  // arrives while the state is alive.
  EXPECT_EQ(eval("tostring(account.is_logined())"), "false");
  EXPECT_EQ(eval("tostring(account.get_user_name())"), "nil");
  EXPECT_EQ(startup.eval("account.get_user_name()"), "bob");

  // A game state made now gets the answer.
  host::ScriptState* later = startup.lobby_state({.kind = host::StateKind::game});
  ASSERT_TRUE(later->run_string("account = require 'base.account'").ok);
  // Two frames give the request of the new state and the answer of the startup state time to
  // cross.
  startup.frame();
  startup.frame();
  // The name bob, the user id u1 and the way 13 join to "bobu113".
  EXPECT_EQ(testing_support::eval_in(later->lua(),
                                     "account.get_user_name() .. account.latest_login_info.user_id "
                                     ".. account.latest_login_info.login_way"),
            "bobu113");
}

TEST(Account, TheTokenIsNeverLoggedNorSentAsAStatistic) {
  // Each token in this test contains the word "secret", whichever way it enters: from the file,
  // from a login result or through set_token. One search therefore covers them all, and a new path
  // added here should use such a token too.
  TempRoot root;
  root.write(kFile, record("GUEST_a", 1, "secret-cached", 13));
  AccountState t(root);
  t.load();
  t.run("account.login()");
  t.frame();  // the stand-in answers with the token it was given
  t.login_result(success(13, "secret-new"));
  t.run("account.set_token('secret-set', 11); account.save(); account.sdk_login()");
  t.frame();
  t.run("account.logout()");
  t.frame();
  for (const auto& line : t.logs.lines()) {
    EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
  }
  for (const auto& entry : t.stand_ins.statistics.entries) {
    // The text of an entry is optional; an absent one is searched as an empty string.
    EXPECT_EQ(entry.text.value_or("").find("secret"), std::string::npos) << entry.key;
    for (const auto& [name, value] : entry.record) {
      EXPECT_EQ(host::text_of(value).find("secret"), std::string::npos) << name;
    }
  }
  // It went where it belongs: the token login and the file.
  EXPECT_NE(t.asked().find("token_login:13:secret-cached"), std::string::npos);
}

TEST(Account, AGameStateWritesNoAccountFile) {
  TempRoot root;
  AccountState game(root, host::StateKind::game);
  game.load();
  EXPECT_FALSE(fs::exists(root.path / kFile));
  EXPECT_EQ(game.saves(), 0);
  // The state still has a guest id in memory; it just does not write it to a file.
  EXPECT_NE(game.eval("account.get_guest_id()"), "");
  // Each call that would change the record must raise an error with this message rather than be
  // ignored, so a script that tries it in a game state notices.
  for (const char* call : {"account.save()", "account.set_token('t', 13)", "account.logout()",
                           "account.mark_login_next_success()"}) {
    const auto outcome = game.state->run_string(call);
    EXPECT_FALSE(outcome.ok) << call;
    EXPECT_NE(outcome.error.find("the account record is read-only in a game state"), std::string::npos)
        << outcome.error;
  }
  EXPECT_FALSE(fs::exists(root.path / kFile));
  // "login" is part of every login operation's name but not of "store_logout", so the search finds
  // only logins.
  EXPECT_EQ(game.asked().find("login"), std::string::npos);  // logout sent no guest login
}

}  // namespace
