// The phone registration dialog: made hidden under "register_ui", shown and
// hidden by `show_register`; the send-code button and its cool-down on the
// virtual clock; the two registration tries against the stand-in login
// service.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../app_state.hpp"
#include "lobby/lobby_test_state.hpp"
#include "temp_root.hpp"

namespace {

using host::HeadlessRequests;
using testing_support::LobbyTestState;
using testing_support::TempRoot;

struct Folder {
  TempRoot folder;
  Folder() { folder.write("User/user_info.json", R"({"guest_id":"GUEST_T","login":0})"); }
};

testing_support::Setup register_setup(const TempRoot& root, const std::string& platform,
                                      std::vector<std::pair<std::string, std::string>> launch) {
  auto setup = testing_support::app_setup(platform, std::move(launch));
  setup.root = root.path;
  return setup;
}

// A startup state with the dialog's module loaded (its bind interface as
// `reg`) and, unless told otherwise, the entrance connected.
struct Register : Folder, LobbyTestState {
  explicit Register(const std::string& platform = "Windows",
                    std::vector<std::pair<std::string, std::string>> launch = {}, bool connected = true)
      : LobbyTestState(register_setup(folder, platform, std::move(launch))) {
    if (connected) stand_ins.lobby.connect_entrance();
    run("require 'entrance.register' reg = base.ui.bind.register_ui");
    frame();
  }

  HeadlessRequests& login() { return stand_ins.requests; }
  void answer(const char* operation, long long code) { login().answer("login", operation, {code}); }
  void type(const char* field, const char* text) {
    if (text) run(std::string("reg.") + field + "('" + text + "', false)");
  }
  std::string value(const std::string& key) { return eval("tostring(reg." + key + ")"); }
  // The requests of `operation` so far, each as its values joined by "|".
  std::vector<std::string> sent(const std::string& operation) {
    std::vector<std::string> out;
    for (const auto& call : login().calls()) {
      if (call.service != "login" || call.operation != operation) continue;
      std::string joined;
      for (const auto& arg : call.args) joined += (joined.empty() ? "" : "|") + arg;
      out.push_back(joined);
    }
    return out;
  }
  size_t statistics(const char* key) const { return stand_ins.statistics.of(key).size(); }
};

TEST(Registration, TheDialogIsMadeHiddenAndShowRegisterSendsItsStatisticEveryTime) {
  Register t;
  EXPECT_EQ(t.eval("base.ui.list.register_ui.z_index or base.ui.list.register_ui.__template.z_index"), "1001");
  EXPECT_EQ(t.value("show"), "false");
  t.run("show_register(true)");
  EXPECT_EQ(t.value("show"), "true");
  t.run("show_register(false) show_register(false)");
  EXPECT_EQ(t.value("show"), "false");
  EXPECT_EQ(t.statistics("register"), 3u);
  t.run("show_register(true) reg.return_login()");
  EXPECT_EQ(t.value("show"), "false");
  EXPECT_EQ(t.stand_ins.app.calls().back(), "play_ui_sound Audio/newUI/back");
}

TEST(Registration, TwoTriesAsTheFirstAnswerSays) {
  constexpr const char* kFilled = "138|pw|4321";
  struct Case {
    const char* what;
    const char* phone = "138";
    const char* code = "4321";
    const char* password = "pw";
    const char* repeat = "pw";
    long long first = 0;
    long long second = 0;
    bool first_dropped = false;  // no answer: the proxy's time-out
    bool connected = true;
    const char* status = "注册成功!";
    size_t tries = 1;
  };
  const Case cases[] = {
      {.what = "made at the first try"},
      {.what = "the guest bound already, made at the second", .first = 7, .tries = 2},
      {.what = "a wrong code at the second", .first = 7, .second = 1, .status = "注册失败，验证码错误", .tries = 2},
      {.what = "another failure at the second", .first = 7, .second = 9, .status = "系统错误，错误码 9", .tries = 2},
      {.what = "a wrong code at the first", .first = 1, .status = "注册失败，验证码错误"},
      {.what = "the phone has an account", .first = 2, .status = "注册失败，当前手机号已经注册过账号"},
      {.what = "no answer in time", .first_dropped = true, .status = "系统错误，错误码 -2"},
      {.what = "no entrance", .connected = false, .status = "系统错误，错误码 -1", .tries = 0},
      {.what = "the passwords differ", .repeat = "px", .status = "两次输入密码不一致!", .tries = 0},
      {.what = "the repeat untyped", .repeat = nullptr, .status = "两次输入密码不一致!", .tries = 0},
      {.what = "no phone", .phone = nullptr, .status = "请输入手机号", .tries = 0},
      {.what = "an empty phone", .phone = "", .status = "请输入手机号", .tries = 0},
      {.what = "no code", .code = nullptr, .status = "请输入验证码", .tries = 0},
      {.what = "no password", .password = nullptr, .repeat = nullptr, .status = "请输入密码", .tries = 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Register t("Windows", {}, c.connected);
    t.run("show_register(true)");
    t.type("phone", c.phone);
    t.type("code", c.code);
    t.type("password", c.password);
    t.type("password2", c.repeat);
    t.answer("register_account", c.first);
    if (c.first_dropped) t.login().next_reply({.copies = 0});
    t.run("reg.register()");
    t.answer("register_account", c.second);  // what a second try hears
    t.frames_for(c.first_dropped ? 5100 : 50);
    EXPECT_EQ(t.value("status"), c.status);
    EXPECT_TRUE(t.lines(host::Level::error).empty());
    const auto tries = t.sent("register_account");
    ASSERT_EQ(tries.size(), c.tries);
    if (c.tries >= 1) {
      EXPECT_EQ(tries[0], std::string(kFilled) + "|||GUEST_T");
    }
    if (c.tries == 2) {
      EXPECT_EQ(tries[1], std::string(kFilled) + "|Windows|default") << "no guest id";
      EXPECT_TRUE(t.logged("游客id已经绑定过或不存在，新注册账号 ..."));
    }
    const bool made = std::string(c.status) == "注册成功!";
    EXPECT_EQ(t.statistics("register_ok"), made ? 1u : 0u);
    EXPECT_EQ(t.value("show"), made ? "false" : "true");
    EXPECT_EQ(t.statistics("register"), made ? 2u : 1u);
    EXPECT_FALSE(t.logged("pw")) << "no password in a log";
  }
}

TEST(Registration, TheAgencyOfTheSecondTry) {
  struct Case {
    const char* platform;
    std::vector<std::pair<std::string, std::string>> launch;
    const char* referrer;
    const char* agency;
  } cases[] = {
      {"Windows", {{"from", "vy"}}, nullptr, "vy"},
      {"Web", {{"from", "vy"}}, "https://portal.example/", "vy"},
      {"Web", {}, "https://portal.example/", "https://portal.example/"},
      {"Web", {}, "", "default"},
      {"Windows", {{"from", ""}}, nullptr, "default"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " " + c.agency);
    Register t(c.platform, c.launch);
    if (c.referrer) t.stand_ins.page.answer("document.referrer", c.referrer);
    t.type("phone", "138");
    t.type("code", "1");
    t.type("password", "pw");
    t.type("password2", "pw");
    t.answer("register_account", 7);
    t.run("reg.register()");
    t.answer("register_account", 0);
    t.frames_for(50);
    const auto tries = t.sent("register_account");
    ASSERT_EQ(tries.size(), 2u);
    EXPECT_EQ(tries[1], "138|pw|1|" + std::string(c.platform) + "|" + c.agency);
  }
}

TEST(Registration, TheSendCodeCoolDownOnTheVirtualClock) {
  Register t;
  t.run("show_register(true)");
  t.type("phone", "13800000000");
  t.run("reg.send_code()");
  EXPECT_EQ(t.value("status"), "正在发送验证码 ...");
  t.frame(10);
  EXPECT_EQ(t.value("status"), "发送验证码成功");
  EXPECT_EQ(t.value("code_text"), "发送验证码") << "the first second";
  EXPECT_EQ(t.sent("send_verification_code"), std::vector<std::string>{"13800000000"});
  EXPECT_EQ(t.statistics("sms_code"), 1u);
  t.frames_for(1000);
  EXPECT_EQ(t.value("code_text"), "发送成功(59)");
  const size_t sounds = t.stand_ins.app.calls().size();
  t.run("reg.send_code()");
  EXPECT_EQ(t.stand_ins.app.calls().size(), sounds + 1) << "only the click";
  EXPECT_EQ(t.sent("send_verification_code").size(), 1u);

  // Closed and opened again, it is still counting.
  t.run("reg.return_login()");
  t.frames_for(20000);
  t.run("show_register(true)");
  EXPECT_EQ(t.value("code_text"), "发送成功(39)");
  t.frames_for(38000);
  EXPECT_EQ(t.value("code_text"), "发送成功(1)");
  t.frames_for(1000);
  EXPECT_EQ(t.value("code_text"), "发送验证码");
  t.run("reg.send_code()");
  EXPECT_EQ(t.sent("send_verification_code").size(), 2u) << "sending again after 60 s";

  // A failure allows the next request at once.
  t.frames_for(2000);
  Register failing;
  failing.answer("send_verification_code", 1);
  failing.run("reg.send_code()");
  failing.frame();
  EXPECT_EQ(failing.value("status"), "发送验证码失败，无效的手机号");
  failing.answer("send_verification_code", 5);
  failing.run("reg.send_code()");
  failing.frame();
  EXPECT_EQ(failing.value("status"), "发送验证码失败，错误码 5");
  EXPECT_EQ(failing.sent("send_verification_code"), (std::vector<std::string>{"", ""}));

  Register offline("Windows", {}, false);
  offline.run("reg.send_code()");
  offline.frame();
  offline.frame();  // the proxy answers from the next-frame queue
  EXPECT_EQ(offline.value("status"), "发送验证码失败，错误码 -1");
  offline.run("reg.send_code()");
  EXPECT_EQ(offline.value("status"), "正在发送验证码 ...") << "repeated at once";
}

}  // namespace
