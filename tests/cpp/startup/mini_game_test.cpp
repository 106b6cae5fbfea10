// The start in a WeChat or QQ mini-game: the user-info button over the
// start page's touch area at each entrance connection, its clicks reaching
// the start touch, and the lobby client's quick start at a successful login
// or at the end of the update that was running.
#include <algorithm>
#include <string>
#include <vector>

#include "launch_flow.hpp"
#include "startup/launcher/start_binding.hpp"
#include "startup/mini_game/mini_game_start.hpp"
#include "startup/start_page/page_parts.hpp"

namespace {

using testing_support::Launch;
using testing_support::LaunchOptions;
using testing_support::TempRoot;

struct MiniGame : Launch {
  using Launch::Launch;

  // The records of the user-info buttons asked for, as compact JSON.
  std::vector<std::string> buttons() {
    std::vector<std::string> made;
    for (const auto& call : stand_ins.mini_game.calls()) {
      if (call.name != "create_user_info_button") continue;
      std::string compact = call.json;  // no texts inside: every blank is layout
      std::erase_if(compact, [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
      made.push_back(std::move(compact));
    }
    return made;
  }
  // The lobby client's own quick starts, by map.
  std::vector<std::string> quick_starts() {
    std::vector<std::string> maps;
    for (const auto& call : lobby().calls()) {
      if (call.name == "quick_start") maps.push_back(call.args.at(0));
    }
    return maps;
  }
  void click_button() { run("base.wx.on_event.on_user_info_button_clicked('[]')"); }
  bool logged(const std::string& line) {
    for (const auto& text : lines(host::Level::info)) {
      if (text == line) return true;
    }
    return false;
  }
};

// The JSON the host receives for a rectangle.
std::string button_json(const host::Rect& r) {
  const auto n = [](double v) { return std::to_string(static_cast<long long>(v)); };
  return "[{\"h\":" + n(r.height) + ",\"w\":" + n(r.width) + ",\"x\":" + n(r.x) + ",\"y\":" + n(r.y) + "}]";
}

TEST(MiniGameStart, OnlyAMiniGameLaysTheButtonAndQuickStartsAtItsLogin) {
  struct Case {
    const char* name;
    std::string platform;
    std::vector<std::pair<std::string, std::string>> args;
    const char* system_info;  // the mini-game host's answer, JSON
    bool lobby_map;           // the lobby client names the lobby map ("lobby")
    std::vector<std::int64_t> login_codes;
    const char* environment;  // the logged line; none outside a mini-game
    std::vector<std::string> quick_starts;
  };
  const Case cases[] = {
      {"Windows", "Windows", {}, "[]", true, {}, nullptr, {}},
      {"a phone", "Android", {}, "[]", true, {}, nullptr, {}},
      {"WeChat on Android", "Wx", {}, R"([{"system":"Android 12"}])", true, {}, "微信小游戏，环境[安卓]", {"lobby"}},
      {"WeChat's developer tool", "Wx", {}, R"([{"brand":"devtools"}])", true, {}, "微信小游戏，环境[开发者工具]",
       {"lobby"}},
      {"QQ on iOS", "Wx", {{"qq", ""}}, R"([{"system":"iOS 16.1"}])", true, {}, "QQ小游戏，环境[iOS]", {"lobby"}},
      {"no lobby map asks for App", "Wx", {}, "[]", false, {}, "微信小游戏，环境[安卓]", {"App"}},
      {"a failed login asks nothing", "Wx", {}, "[]", true, {3}, "微信小游戏，环境[安卓]", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    MiniGame t(root, {.platform = c.platform,
                      .args = c.args,
                      .prepare = [&](testing_support::TestState& s) {
                        s.stand_ins.mini_game.answer("get_system_info", c.system_info);
                        if (!c.lobby_map) s.stand_ins.lobby.withhold("lobby_map_name");
                        s.stand_ins.lobby.queue_login_codes(c.login_codes);
                      }});
    t.frames(100);
    const bool mini = c.environment != nullptr;
    EXPECT_EQ(t.logged(c.environment ? c.environment : "微信小游戏，环境[安卓]"), mini);
    EXPECT_EQ(t.quick_starts(), c.quick_starts);
    if (mini) {
      const std::string code = c.login_codes.empty() ? "0" : std::to_string(c.login_codes[0]);
      EXPECT_TRUE(t.logged("微信登录结果 " + code));
    }
    // The button covers the page's touch area as the host laid it out.
    const std::string area = t.controls.named(startup::start_page::kTouchAreaName);
    ASSERT_FALSE(area.empty());
    const auto rect = t.controls.rect(area);
    ASSERT_TRUE(rect);
    EXPECT_GT(rect->width, 0);
    EXPECT_EQ(t.buttons(), mini ? std::vector<std::string>{button_json(*rect)} : std::vector<std::string>{});
    EXPECT_EQ(t.logged("请求创建 user_info_button"), mini);
    EXPECT_EQ(t.quick_starts().size(), c.quick_starts.size()) << "nothing more later";
  }
}

TEST(MiniGameStart, TwoConnectionsThenOneClickBroadcastTwiceAndStartOnce) {
  TempRoot root;
  MiniGame t(root, {.platform = "Wx"});
  t.frames(100);
  ASSERT_EQ(t.buttons().size(), 1u);
  t.lobby().drop_entrance();
  t.frames(5200);  // the reconnect
  ASSERT_EQ(t.asked("connect_entrance"), 2);
  EXPECT_EQ(t.buttons().size(), 2u) << "the button again at every connection";

  // The start touch armed: logged in, updated, settled, no rejoin offered.
  t.flags().res_update_ready = true;
  t.flags().login_success = true;
  startup::evaluate_start_state(t.L());
  t.frames(50);
  const int starts = t.asked("join_middle_game");
  t.click_button();
  t.frames(20);
  EXPECT_EQ(t.broadcasts("请求开始游戏"), 2);
  EXPECT_EQ(t.asked("join_middle_game") - starts, 1);
}

TEST(MiniGameStart, ALoginDuringAnUpdateQuickStartsAtEachLaterEndOfAnUpdate) {
  TempRoot root;
  MiniGame t(root, {.platform = "Wx"});
  t.frames(100);
  ASSERT_EQ(t.quick_starts(), std::vector<std::string>{"lobby"}) << "the first login, before the update";
  ASSERT_EQ(t.global("IS_CHECKING_UPDATE"), "true");

  t.lobby().guest_login();
  t.lobby().queue_login_codes({5});
  t.lobby().guest_login();  // a failure registers nothing
  t.frames(20);
  EXPECT_EQ(t.quick_starts().size(), 1u) << "not while the update runs";
  t.stand_ins.app.broadcast(R"(["更新完毕"])");
  t.frames(20);
  EXPECT_EQ(t.quick_starts(), (std::vector<std::string>{"lobby", "lobby"}));

  // The handlers stay: a second login during the next update adds one.
  t.lobby().guest_login();
  t.frames(20);
  t.run("LOBBY_MAP = nil");
  t.stand_ins.app.broadcast(R"(["更新完毕"])");
  t.frames(20);
  EXPECT_EQ(t.quick_starts(), (std::vector<std::string>{"lobby", "lobby", "App", "App"}));
}

TEST(MiniGameStart, TheButtonWaitsForTheHostToReportTheTouchArea) {
  constexpr const char* kName = startup::start_page::kTouchAreaName;
  {
    SCOPED_TRACE("reported late");
    TempRoot root;
    MiniGame t(root, {.platform = "Wx"});
    t.stand_ins.named_rects.script(kName, std::nullopt);
    t.frames(200);
    EXPECT_TRUE(t.buttons().empty());
    t.stand_ins.named_rects.script(kName, host::Rect{12, 300, 400, 80.5});
    t.frames(10);
    EXPECT_EQ(t.buttons(), std::vector<std::string>{R"([{"h":80.5,"w":400,"x":12,"y":300}])"});
    t.frames(100);
    EXPECT_EQ(t.buttons().size(), 1u);
  }
  {
    SCOPED_TRACE("never reported");
    TempRoot root;
    MiniGame t(root, {.platform = "Wx"});
    t.stand_ins.named_rects.script(kName, std::nullopt);
    t.frames(2000);
    EXPECT_TRUE(t.buttons().empty());
    EXPECT_EQ(t.stand_ins.named_rects.asked().size(), static_cast<size_t>(startup::mini_game::kRectFrames + 1));
    const auto warnings = t.lines(host::Level::warn);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        std::string("user_info_button: the host reports no rectangle of ") + kName),
              warnings.end());
    t.click_button();
    t.frames(20);
    EXPECT_EQ(t.broadcasts("请求开始游戏"), 1) << "the click handler is registered all the same";
  }
}

}  // namespace
