// The request proxy for the host's request services: ids from a random
// start, exactly one answer per request (the reply, -1 without or after
// losing the entrance, -2 after 5000 ms), server pushes and stray answers.
#include <gtest/gtest.h>

#include "lobby/lobby_test_state.hpp"

namespace {

using testing_support::LobbyTestState;
using Fate = host::HeadlessRequests::Fate;

// `cb` records the text of each call's values; `calls()` joins them by ';'.
constexpr const char* kSetup = R"(
  create_request = require 'Res/script/common/base/request'
  updater = create_request('updater')
  login = create_request('login')
  seen = {}
  function cb(...)
    local parts = {}
    for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
    seen[#seen + 1] = table.concat(parts, ' ')
  end
  function calls() return table.concat(seen, ';') end
)";

struct RequestState : LobbyTestState {
  explicit RequestState(bool connected = true) {
    if (connected) platform().connect_entrance();
    frame();
    run(kSetup);
  }
  host::HeadlessRequests& requests() { return stand_ins.requests; }
  // The counter's start, as the module logged it at load.
  long long start() const {
    for (const auto& line : logs.texts(host::Level::info)) {
      if (line.starts_with("init request_id_top: ")) return std::stoll(line.substr(21));
    }
    ADD_FAILURE() << "no start logged";
    return 0;
  }
  std::string id(int n) const { return std::to_string(start() + n); }
  int count_logged(std::string_view text) const {
    int n = 0;
    for (const auto& line : logs.lines()) n += line.text.find(text) != std::string::npos;
    return n;
  }
};

TEST(RequestProxy, IdsCountUpFromARandomStartAndAnswersComeOnTheFrameLoop) {
  RequestState t;
  const long long start = t.start();
  EXPECT_GE(start, 100000000);
  EXPECT_LE(start, 999999999);
  t.requests().answer("updater", "http_address", {std::int64_t{0}, std::string("pkg.example"),
                                                  std::int64_t{8080}});
  t.run("updater.http_address(cb)");
  t.run("login.register_account('13800000000', nil, '1234', '', '', 'GUEST_x', cb)");
  ASSERT_EQ(t.requests().calls().size(), 2u);
  const auto& first = t.requests().calls()[0];
  EXPECT_EQ(first.service + "." + first.operation + " " + first.id, "updater.http_address " + t.id(1));
  const auto& second = t.requests().calls()[1];
  EXPECT_EQ(second.id, t.id(2));
  // The arguments in order, the absent one between them included.
  EXPECT_EQ(second.args, (std::vector<std::string>{"13800000000", "nil", "1234", "", "",
                                                   "GUEST_x"}));
  EXPECT_EQ(t.eval("calls()"), "");  // nothing during the call
  EXPECT_TRUE(t.frame().empty());
  EXPECT_EQ(t.eval("calls()"), "0 pkg.example 8080;0");
  // Later answers of those ids find nothing and say so; a push for nobody too.
  t.run("dispatch_request_event('" + t.id(1) + "', 0)");
  EXPECT_EQ(t.count_logged("dispatcher[" + t.id(1) + "] is nil"), 1);
  t.frames_for(6000);  // the time-outs went with the answers
  EXPECT_EQ(t.eval("calls()"), "0 pkg.example 8080;0");
  EXPECT_EQ(t.count_logged("请求超时"), 0);
}

// A host that answers from inside the request call, as a real one may.
struct AnsweringAtOnce final : host::RequestServices {
  void attach(host::ScriptState&) override {}
  void detach(host::ScriptState&) override {}
  bool offers(std::string_view, std::string_view) const override { return true; }
  void request(host::ScriptState& from, std::string_view, std::string_view, std::string_view id,
               const host::Values&) override {
    from.callback_pushing(nullptr, "dispatch_request_event", [&](lua_State* L) {
      lua_pushlstring(L, id.data(), id.size());
      lua_pushinteger(L, 7);
      return 2;
    });
  }
};

TEST(RequestProxy, AnAnswerGivenDuringTheHostCallIsTaken) {
  LobbyTestState t;
  t.platform().connect_entrance();
  AnsweringAtOnce host_services;
  host::Services services = t.state->services();
  services.requests = &host_services;
  host::ScriptState s(services, {}, t.registry, {t.root});
  ASSERT_TRUE(s.require("base").ok);
  ASSERT_TRUE(s.run_string(kSetup).ok);
  ASSERT_TRUE(s.run_string("updater.http_address(cb)").ok);
  EXPECT_EQ(testing_support::eval_in(s.lua(), "calls()"), "7");
  EXPECT_FALSE(t.logged("] is nil"));
}

TEST(RequestProxy, EachRequestEndsOnceLateTimedOutOrCutByADisconnect) {
  struct Case {
    const char* what;
    Fate fate;
    double drop_at_ms;  // the entrance drops then (0: never)
    const char* received;
    int timeout_lines;
    int stray_lines;  // "dispatcher[...] is nil"
  };
  const Case cases[] = {
      {"answered late", {.delay_ms = 3000}, 0, "0 127.0.0.1 80", 0, 0},
      {"timed out, the answer after it dropped", {.delay_ms = 6000}, 0, "-2", 1, 1},
      {"never answered", {.copies = 0}, 0, "-2", 1, 0},
      // The entry stays after a disconnect: its late answer is taken silently.
      {"cut by a disconnect", {.delay_ms = 3000}, 1000, "-1", 0, 0},
      {"cut by a disconnect, never answered", {.copies = 0}, 1000, "-1", 0, 0},
  };
  for (const auto& c : cases) {
    RequestState t;
    t.requests().next_reply(c.fate);
    t.run("updater.http_address(cb)");
    if (c.drop_at_ms > 0) {
      t.frames_for(c.drop_at_ms - 10);
      EXPECT_EQ(t.eval("calls()"), "") << c.what;
      t.platform().drop_entrance();
      t.frame(10);
      EXPECT_EQ(t.eval("calls()"), c.received) << c.what;  // at once
    }
    t.frames_for(4900);
    t.frames_for(3000);
    EXPECT_EQ(t.eval("calls()"), c.received) << c.what;  // once, never twice
    EXPECT_EQ(t.count_logged("请求超时 updater.http_address, request_id: " + t.id(1) + " "),
              c.timeout_lines)
        << c.what;
    EXPECT_EQ(t.count_logged("] is nil"), c.stray_lines) << c.what;
  }
}

TEST(RequestProxy, WithoutTheEntranceTheCallbackHasMinusOneOnALaterFrameAndTheHostNothing) {
  RequestState t(false);
  t.run("login.send_verification_code('13800000000', cb)");
  EXPECT_EQ(t.eval("calls()"), "");
  t.frames_for(50);
  EXPECT_EQ(t.eval("calls()"), "-1");
  EXPECT_TRUE(t.requests().calls().empty());
  // The id was used up all the same.
  t.platform().connect_entrance();
  t.run("login.send_verification_code('13800000000', cb)");
  ASSERT_EQ(t.requests().calls().size(), 1u);
  EXPECT_EQ(t.requests().calls()[0].id, t.id(2));
}

TEST(RequestProxy, ServerPushesBecomeGameEventsAndTheModuleLogsMapUpdates) {
  RequestState t;
  t.run(R"(
    base.game:event('on_map_update_notify', function(_, ...) pushed = table.concat({...}, ',') end)
    base.game:event('some_notice', function(_, a, b) other = tostring(a) .. tostring(b) end)
  )");
  t.requests().push("on_map_update_notify",
                    {std::string("arena"), std::string("beta"), std::int64_t{12}});
  t.requests().push("some_notice", {true});
  EXPECT_TRUE(t.frame().empty());
  EXPECT_EQ(t.eval("pushed"), "arena,beta,12");
  EXPECT_EQ(t.eval("other"), "truenil");
  EXPECT_EQ(t.count_logged("on_map_update_notify, map[arena] env[beta] version[12]"), 1);
}

TEST(RequestProxy, MisuseIsAnErrorAtTheCallAndTheCallbackTablesExist) {
  RequestState t;
  EXPECT_EQ(t.eval("type(updater_events) .. type(login_events)"), "tabletable");
  struct Case {
    const char* call;
    const char* error;
  };
  const Case cases[] = {
      {"updater.http_address()", "callback last"},
      {"updater.http_address(1)", "callback last"},
      {"updater.no_such_thing(cb)", "no request updater.no_such_thing"},
      {"create_request('nobody').x(cb)", "no request nobody.x"},
      {"login.send_verification_code({}, cb)", "cannot be handed to the host"},
  };
  for (const auto& c : cases) {
    const auto outcome = t.state->run_string(c.call);
    EXPECT_FALSE(outcome.ok) << c.call;
    EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
  }
  EXPECT_TRUE(t.requests().calls().empty());
  t.frames_for(6000);
  EXPECT_EQ(t.eval("calls()"), "");
  // Another load keeps tables a script filled.
  t.run("updater_events.mine = 1; package.loaded['Res/script/common/base/request'] = nil");
  t.run("require 'Res/script/common/base/request'");
  EXPECT_EQ(t.eval("updater_events.mine"), "1");
}

}  // namespace
