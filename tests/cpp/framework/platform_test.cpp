// The platform and channel predicates and the installer package, by host
// platform, launch arguments, page answers and mini-game system info.
#include <map>
#include <optional>
#include <set>

#include "test_state.hpp"

namespace {

using testing_support::Setup;
using testing_support::TestState;

const std::vector<std::string> kPredicates = {
    "is_win",        "is_web",        "is_web_pc",     "is_web_mobile", "is_web_ios",
    "is_web_android", "is_wx",        "is_wx_devtool", "is_wx_ios",     "is_wx_android",
    "is_qq",         "is_qq_devtool", "is_qq_ios",     "is_qq_android", "is_android",
    "is_ios",        "is_mobile",     "is_appstore",   "is_gossamo",    "is_ferrow",
    "is_offical",    "is_formal",     "is_app",
};

struct Case {
  std::string platform;
  std::vector<std::pair<std::string, std::string>> args;
  std::set<std::string> true_ones;
  std::optional<std::string> binary;
  std::map<std::string, std::string> page{};  // expression -> answer
  std::string system_info{};                  // JSON answer of get_system_info
  std::string map = "sample";
};

struct Platform {
  explicit Platform(const Case& c)
      : state(Setup{.info = {.map_name = c.map, .platform = c.platform}, .args = c.args}) {
    for (const auto& [expression, answer] : c.page) state.stand_ins.page.answer(expression, answer);
    if (!c.system_info.empty()) state.stand_ins.mini_game.answer("get_system_info", c.system_info);
    state.start_up();
    state.run("platform = require 'Res/script/common/base/platform'");
  }
  TestState state;
};

const std::map<std::string, std::string> kPcPage = {
    {"isMobile() + ''", "false"},
    {"isIOS() + ''", "false"},
    {"window.location.href", "https://play.vorn.example/game?token=secret"}};

TEST(Platform, PredicatesByPlatformAndArguments) {
  const std::vector<Case> cases = {
      {"Windows", {}, {"is_win", "is_offical"}, "Win"},
      {"Windows", {{"entrance", "lobby"}, {"SDK", ""}}, {"is_win", "is_formal"}, "Win"},
      {"Windows", {{"entrance", ""}}, {"is_win", "is_offical"}, "Win"},
      {"Windows", {}, {"is_win", "is_offical", "is_app"}, "Win", {}, {}, "Script"},
      // A desktop acting as a phone.
      {"Windows", {{"android", ""}, {"from", "vorn"}}, {"is_android", "is_mobile", "is_formal"},
       std::nullopt},
      {"Windows", {{"android", ""}, {"game", "g"}},
       {"is_android", "is_mobile", "is_formal", "is_offical"}, "g_Windows"},
      {"Windows", {{"ios", ""}}, {"is_ios", "is_mobile", "is_formal"}, std::nullopt},
      {"Android", {{"from", "vorn"}}, {"is_android", "is_mobile", "is_formal"}, "Android"},
      {"Android", {}, {"is_android", "is_mobile", "is_formal", "is_offical"}, "Android"},
      {"Android", {{"from", "jy"}}, {"is_android", "is_mobile", "is_formal", "is_offical"},
       "Android"},
      {"Android", {{"from", "gossamo"}, {"game", "g"}},
       {"is_android", "is_mobile", "is_formal", "is_gossamo"}, "g_Android"},
      {"iOS", {{"from", "appstore"}}, {"is_ios", "is_mobile", "is_formal", "is_appstore"},
       "ios-appstore"},
      {"iOS", {{"from", "enterprise"}}, {"is_ios", "is_mobile", "is_formal"}, "ios"},
      {"iOS", {{"from", "ferrow"}, {"game", "g"}},
       {"is_ios", "is_mobile", "is_formal", "is_ferrow"}, "g_iOS"},
      {"iOS", {{"from", "ferrow"}}, {"is_ios", "is_mobile", "is_formal", "is_ferrow"}, "ios_app"},
      {"iOS", {}, {"is_ios", "is_mobile", "is_formal"}, "ios_app"},
      {"Web", {}, {"is_web", "is_web_pc", "is_offical", "is_formal"}, std::nullopt, kPcPage},
      {"Web", {{"sdk", "zorrim"}}, {"is_web", "is_web_pc", "is_formal"}, std::nullopt, kPcPage},
      {"Web", {}, {"is_web", "is_web_mobile", "is_web_ios", "is_offical"}, std::nullopt,
       {{"isMobile() + ''", "true"}, {"isIOS() + ''", "true"}}},
      // Only the exact text "true" counts.
      {"Web", {}, {"is_web", "is_web_mobile", "is_web_android", "is_offical"}, std::nullopt,
       {{"isMobile() + ''", "true"}, {"isIOS() + ''", "True"}}},
      {"Web", {}, {"is_web", "is_web_pc"}, std::nullopt,
       {{"window.location.href", "https://zorrim.portal.example/?x"}}},
      {"Wx", {}, {"is_wx", "is_wx_devtool"}, std::nullopt, {},
       R"([{"brand":"devtools","system":"iOS 10.0.1"}])"},
      {"Wx", {}, {"is_wx", "is_wx_ios"}, std::nullopt, {},
       R"([{"brand":"Apple","system":"iOS 16.1"}])"},
      {"Wx", {}, {"is_wx", "is_wx_android"}, std::nullopt, {},
       R"([{"brand":"Xiaomi","system":"Android 13 ios"}])"},
      {"Wx", {{"qq", ""}}, {"is_qq", "is_qq_ios"}, std::nullopt, {},
       R"([{"brand":"Apple","system":"iOS 15"}])"},
      {"Wx", {{"qq", ""}}, {"is_qq", "is_qq_android"}, std::nullopt, {}, R"([{}])"},
      {"Linux", {{"entrance", "e"}}, {}, std::nullopt},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    Platform p(c);
    for (const auto& name : kPredicates) {
      const std::string expected = c.true_ones.contains(name) ? "true" : "false";
      EXPECT_EQ(p.state.eval("platform." + name + "()"), expected)
          << "case " << i << " (" << c.platform << "): " << name;
    }
    EXPECT_EQ(p.state.eval("platform.binary()"), c.binary.value_or("nil")) << "case " << i;
  }
}

TEST(Platform, FirstAnswersStayWhateverTheArguments) {
  Platform p(Case{"Windows", {}, {}, {}});
  EXPECT_EQ(p.state.eval("platform.is_win()"), "true");
  EXPECT_EQ(p.state.eval("platform.binary()"), "Win");
  p.state.args.add("android", "");
  p.state.args.add("from", "appstore");
  EXPECT_EQ(p.state.eval("platform.is_win()"), "true");
  EXPECT_EQ(p.state.eval("platform:is_win()"), "true");
  EXPECT_EQ(p.state.eval("platform.binary()"), "Win");
  // A predicate not asked before reads the facts as they are now.
  EXPECT_EQ(p.state.eval("platform.is_android()"), "true");
  EXPECT_EQ(p.state.eval("platform.is_appstore(platform)"), "true");
}

TEST(Platform, PageAndMiniGameAreAskedOncePerPredicate) {
  Platform web(Case{"Web", {}, {}, {}, {{"isMobile() + ''", "true"}, {"isIOS() + ''", "false"}}});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(web.state.eval("platform.is_web_android()"), "true");
  EXPECT_EQ(web.state.stand_ins.page.evaluations(),
            (std::vector<std::string>{"isMobile() + ''", "isIOS() + ''"}));

  Platform wx(Case{"Wx", {}, {}, {}, {}, R"([{"brand":"Xiaomi"}])"});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(wx.state.eval("platform.is_wx_android()"), "true");
  ASSERT_EQ(wx.state.stand_ins.mini_game.calls().size(), 1u);
  EXPECT_EQ(wx.state.stand_ins.mini_game.calls()[0].name, "get_system_info");
  EXPECT_EQ(wx.state.stand_ins.mini_game.calls()[0].json, "[\n]");
}

TEST(Platform, BinaryCanBeOverriddenAgainAndAgain) {
  Platform p(Case{"Wx", {}, {}, {}});
  EXPECT_EQ(p.state.eval("platform.binary()"), "nil");
  EXPECT_EQ(p.state.eval("platform.binary()"), "nil");
  p.state.run("platform.override_binary_map('first')");
  EXPECT_EQ(p.state.eval("platform.binary()"), "first");
  p.state.run("platform.override_binary_map('second')");
  EXPECT_EQ(p.state.eval("platform.binary()"), "second");
}

TEST(Platform, PathsAreAbsoluteByThePlatformsRule) {
  struct PathCase {
    std::string platform;
    std::vector<std::pair<std::string, std::string>> args;
    std::string text;
    bool absolute;
  };
  const std::vector<PathCase> cases = {
      {"Windows", {}, "C:/x", true},         {"Windows", {}, "C:\\x", false},
      {"Windows", {}, "/data", false},       {"Windows", {}, "", false},
      {"Windows", {}, "ab/file:/x", true},   {"Windows", {}, "9:/x", false},
      {"Android", {}, "/data", true},        {"Android", {}, "C:/x", false},
      {"iOS", {}, "", false},                {"Windows", {{"ios", ""}}, "/data", true},
      {"Windows", {{"android", ""}}, "C:/x", false},
  };
  for (const auto& c : cases) {
    TestState state({.info = {.platform = c.platform}, .args = c.args});
    state.start_up();
    state.run("path = require 'Res/script/common/base/path'");
    EXPECT_EQ(state.eval("path([[" + c.text + "]]):is_absolute()"), c.absolute ? "true" : "false")
        << c.platform << " " << c.text;
  }
}

}  // namespace
