// The map server's messages: dispatch by type, the built-in handlers, the
// call registry, the pay page and script text, and the hot reload.
#include "host/headless/virtual_clock.hpp"
#include "world_state.hpp"

namespace {

using testing_support::WorldState;

// A handler that takes as many milliseconds of system time as its args say.
int take_time(lua_State* L) {
  auto* clock = static_cast<host::VirtualClock*>(lua_touserdata(L, lua_upvalueindex(1)));
  clock->advance_ms(lua_tonumber(L, 1));
  return 0;
}

TEST(MapServerChannel, BindWritesThePathAndRaisesTheEvent) {
  struct Case {
    const char* key;
    const char* after;  // hud's fields after the message, or the error
    bool event;
  } cases[] = {
      {"{'hp'}", "hp=9", true},
      {"{'bar', 'width'}", "bar.width=9", true},
      {"{'missing', 'width'}", "服务器访问了不存在的界面变量, 界面名 [hud], keys [\n\t\"missing\",\n\t\"width\"\n]", false},
      {"{}", "服务器访问了不存在的界面变量, 界面名 [hud], keys [\n]", false},
  };
  for (const auto& c : cases) {
    WorldState t;
    t.run(R"(
      base.ui.bind = base.ui.bind or {}
      base.ui.bind.hud = {bar = {}}
      events = {}
      base.game:event('服务器-变量更新', function(_, name, key) events[#events + 1] = name .. ':' .. key end)
    )");
    t.server_says("bind", std::string("{name = 'hud', key = ") + c.key + ", value = 9}");
    t.server_says("bind", "{name = 'nobody', key = {'hp'}, value = 1}");  // ignored
    if (c.event) {
      EXPECT_EQ(t.eval("tostring(base.ui.bind.hud.hp or base.ui.bind.hud.bar.width)"), "9") << c.key;
      EXPECT_EQ(t.eval("table.concat(events, ' ')"), std::string("hud:") + (c.key[2] == 'h' ? "hp" : "bar"));
      EXPECT_TRUE(t.lines(host::Level::error).empty()) << c.key;
    } else {
      EXPECT_EQ(t.eval("#events"), "0") << c.key;
      ASSERT_EQ(t.lines(host::Level::error).size(), 1u) << c.key;
      EXPECT_EQ(t.lines(host::Level::error)[0], c.after);
    }
  }
}

TEST(MapServerChannel, SubscribeInstallsANotifier) {
  WorldState t;
  t.run("base.ui.bind = base.ui.bind or {} base.ui.bind.hud = {button = {}}");
  t.server_says("subscribe", "{name = 'hud', key = {'button', 'on_click'}, value = 7}");
  t.run("base.ui.bind.hud.button.on_click('a', 2) base.ui.bind.hud.button.on_click()");
  EXPECT_EQ(t.sent(), (std::vector<std::string>{"{args={args=[\"a\",2],id=7},type=\"notify\"}",
                                                "{args={args={},id=7},type=\"notify\"}"}));
  t.run("ok, err = pcall(base.ui.bind.hud.button.on_click, function() end)");
  EXPECT_EQ(t.eval("ok"), "false");  // what the codec cannot carry raises to the sender
  EXPECT_TRUE(t.sent().empty());
}

TEST(MapServerChannel, RpcCallsReachRegisteredFunctionsOnly) {
  struct Case {
    const char* message;
    const char* requests;
    const char* warning;
  } cases[] = {
      {"{cls = 'actor', method = 'attach_to', args = {-1, 5, 'hand'}}", "attach_to_socket(1, 5, \"hand\")", ""},
      {"{cls = 'actor', method = 'attach_to', args = {-1, -3}}", "attach_to_socket(1, 2)", ""},
      {"{cls = 'actor', method = 'attach_to', args = {-1, -4}}", "", ""},
      {"{cls = 'actor', method = 'set_position', args = {-9, 1, 2, 3}}", "", ""},
      {"{cls = 'actor', method = 'set_scale', args = {-3, 2}}", "set_actor_scale(2, 2.0, true)", ""},
      {"{cls = 'unit', method = 'attach_to', args = {8, -3, 'head'}}", "attach_to_socket(8, 2, \"head\")", ""},
      {"{cls = 'unit', method = 'attach_to', args = {8, 0}}", "", ""},
      {"{cls = 'hero', method = 'x', args = {}}", "", "rpc method class没有注册"},
      {"{cls = 'actor', method = 'fly', args = {}}", "", "rpc method没有注册"},
  };
  for (const auto& c : cases) {
    WorldState t;
    t.server_says("s2c_rpc", "{cls = 'actor', method = 'create_actor', args = {-1, 'fire'}}");
    t.server_says("s2c_rpc", "{cls = 'actor', method = 'create_actor', args = {-3, 'mage'}}");
    t.requests();
    t.server_says("s2c_rpc", c.message);
    EXPECT_EQ(t.requests(), c.requests) << c.message;
    const auto warnings = t.lines(host::Level::warn);
    EXPECT_EQ(warnings.empty() ? "" : warnings.back(), c.warning) << c.message;
  }
}

TEST(MapServerChannel, ShellRunsTextAndAnswersItsFirstResult) {
  struct Case {
    const char* code;
    const char* answer;
  } cases[] = {
      {"return 1 + 1, 'second'", "{args={ret=2,session=4},type=\"__shell\"}"},
      {"error('boom', 0)", "{args={ret=\"boom\",session=4},type=\"__shell\"}"},
      {"shell_ran = true", "{args={session=4},type=\"__shell\"}"},
      {"return +", ""},
  };
  for (const auto& c : cases) {
    WorldState t;
    t.server_says("__shell", std::string("{code = [[") + c.code + "]], session = 4}");
    const auto sent = t.sent();
    EXPECT_EQ(sent.empty() ? "" : sent[0], c.answer) << c.code;
    EXPECT_TRUE(t.lines(host::Level::error).empty()) << c.code;
  }
}

TEST(MapServerChannel, ReceivingLogsWhatCannotBeHandled) {
  WorldState t;
  t.stand_ins.map_server.answer(std::string("\xc1", 1));
  t.stand_ins.map_server.deliver(*t.state);
  auto warnings = t.lines(host::Level::warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("服务器发送了不能反序列化的消息\r\n\xc1\r\n", 0), 0u) << warnings[0];
  t.logs.clear();

  t.server_says("nobody_handles", "{n = 1}");
  t.server_says("nobody_handles", "5");
  warnings = t.lines(host::Level::warn);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "服务器发送了没有处理者的消息\r\nnobody_handles\r\n[root]\n'n'=1");
  EXPECT_EQ(warnings[1], "服务器发送了没有处理者的消息\r\nnobody_handles\r\n5");
  const auto infos = t.lines(host::Level::info);
  EXPECT_EQ(std::count(infos.begin(), infos.end(), "base.event.on_ui_message\tnobody_handles"), 2);
}

TEST(MapServerChannel, SlowHandlersAreLoggedPastOneSecond) {
  for (const int ms : {1000, 1001}) {
    WorldState t;
    lua_pushlightuserdata(t.L(), &t.clock);
    lua_pushcclosure(t.L(), take_time, 1);
    lua_setglobal(t.L(), "take_time");
    t.run("base.proto.slow = take_time");
    t.server_says("slow", std::to_string(ms));
    const auto infos = t.lines(host::Level::info);
    const bool logged = std::any_of(infos.begin(), infos.end(), [](const std::string& line) {
      return line.rfind("处理服务器消息耗时过高\t1001\t", 0) == 0;
    });
    EXPECT_EQ(logged, ms == 1001);
  }
}

TEST(MapServerChannel, PayPagesOpenOverHttpsOnlyAndAreLoggedWithoutQuery) {
  WorldState t;
  EXPECT_EQ(t.eval("require('base.pay.proto').S2C.NOTIFY_PAY_URL"), "__pay_url");
  t.server_says("__pay_url", "{url = 'https://pay.example/order?token=secret#x'}");
  t.server_says("__pay_url", "{url = 'file:///etc/passwd'}");
  t.server_says("__pay_url", "{url = 'http://pay.example/order'}");
  EXPECT_EQ(t.stand_ins.browser.opened, (std::vector<std::string>{"https://pay.example/order?token=secret#x"}));
  const auto infos = t.lines(host::Level::info);
  EXPECT_EQ(std::count(infos.begin(), infos.end(), "[支付] 打开支付链接 => [https://pay.example/order]"), 1);
  for (const auto& line : t.logs.texts(host::Level::info)) EXPECT_EQ(line.find("secret"), std::string::npos);
  EXPECT_EQ(t.lines(host::Level::warn).size(), 2u);
}

TEST(MapServerChannel, AHotReloadKeepsTheAddedHandlers) {
  WorldState t;
  t.run("base.proto.mine = function(args) got = args end reload()");
  t.logs.clear();  // the reload's own lines
  t.server_says("mine", "3");
  EXPECT_EQ(t.eval("got"), "3");
  EXPECT_EQ(t.eval("type(base.proto.bind) .. type(base.proto.__shell) .. type(base.proto.__pay_url)"),
            "functionfunctionfunction");
  t.server_says("clock", "1234");  // handed to the framework's clock callback
  for (const auto& line : t.lines(host::Level::error)) ADD_FAILURE() << line;
}

}  // namespace
