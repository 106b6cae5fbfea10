// The entrance address `IP`: from the host's environment string, the
// built-in default or the launch argument `server`; set once per state; a
// value that could leave its folder is refused.
#include <gtest/gtest.h>

#include <optional>

#include "lobby/ip/ip.hpp"
#include "lobby/ip/ip_binding.hpp"
#include "lobby/modules.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TestState;

const std::string kDefault(lobby::ip::default_entrance());

TEST(ServerAddress, TheTextBetweenTheFirstTwoSlashes) {
  const struct {
    const char* environment;
    std::optional<std::string> address;
  } cases[] = {
      {"Update/entrance.a/Res", "entrance.a"},
      {"x/first/second/third", "first"},  // not the text after the second slash
      {"//rest", ""},
      {"one/", std::nullopt},
      {"no slashes", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lobby::ip::between_slashes(c.environment), c.address) << c.environment;
  }
}

TEST(ServerAddress, OnlyHostAndPortCharactersAreAccepted) {
  for (const char* good : {"entrance.vorn.example", "10.0.0.7:8080", "[::1]:443", "host_1-a", ""}) {
    EXPECT_TRUE(lobby::ip::acceptable(good)) << good;
  }
  for (const char* bad : {"..", ".", "a..b", "a/b", "a\\b", "host name", "a;b", "a\nb",
                          "%2e%2e", "~user"}) {
    EXPECT_FALSE(lobby::ip::acceptable(bad)) << bad;
  }
}

struct IpState : TestState {
  std::string load() {
    run("ip_value = require 'Res/script/common/base/ip'");
    return eval("tostring(IP)");
  }
  // The module's opener once more, as a reload of it runs it.
  std::string load_again() {
    run("package.loaded['Res/script/common/base/ip'] = nil");
    return load();
  }
  bool warned() const { return !lines(host::Level::warn).empty(); }
};

TEST(ServerAddress, IpFromEachSource) {
  const struct {
    std::optional<std::string> environment;
    std::optional<std::string> server;
    std::string ip;
    std::optional<std::string> logged;  // the "IP" line
    bool refused;
  } cases[] = {
      {"Update/entrance.a/Res", std::nullopt, "entrance.a", "IP\tentrance.a", false},
      {"x/first/second/third", "chosen.example:9", "chosen.example:9", "IP\tfirst", false},
      {"//rest", std::nullopt, "", "IP\t", false},
      {std::nullopt, std::nullopt, kDefault, std::nullopt, false},
      {std::nullopt, "chosen.example", "chosen.example", std::nullopt, false},
      {"no slashes", std::nullopt, "nil", std::nullopt, false},
      {"no slashes", "chosen.example", "chosen.example", std::nullopt, false},
      // Values that would leave the update folder or break the script path.
      {"Update/../Res", std::nullopt, kDefault, std::nullopt, true},
      {"a/x y;z/b", std::nullopt, kDefault, std::nullopt, true},
      {"Update/entrance.a/Res", "../../home", kDefault, "IP\tentrance.a", true},
      {std::nullopt, "a/b", kDefault, std::nullopt, true},
  };
  for (const auto& c : cases) {
    const std::string what = c.environment.value_or("(none)") + " + " + c.server.value_or("(none)");
    IpState t;
    t.stand_ins.environment.text = c.environment;
    if (c.server) t.args.add("server", *c.server);
    EXPECT_EQ(t.load(), c.ip) << what;
    if (c.ip != "nil") {
      EXPECT_EQ(t.eval("ip_value"), c.ip) << what;  // the module's value
    }
    const auto info = t.lines(host::Level::info);
    const bool logged = c.logged && std::find(info.begin(), info.end(), *c.logged) != info.end();
    EXPECT_EQ(logged, c.logged.has_value()) << what;
    EXPECT_EQ(t.warned(), c.refused) << what;
    if (c.refused) {
      // The refused text is not echoed into the log.
      for (const auto& line : t.lines(host::Level::warn)) {
        EXPECT_EQ(line.find(".."), std::string::npos) << line;
        EXPECT_EQ(line.find("a/b"), std::string::npos) << line;
      }
    }
  }
}

TEST(ServerAddress, SetOncePerStateAndTriedAgainWhileUnset) {
  IpState t;
  t.stand_ins.environment.text = "Update/first.example/Res";
  EXPECT_EQ(t.load(), "first.example");
  t.args.add("server", "later.example");
  t.stand_ins.environment.text = "Update/other.example/Res";
  EXPECT_EQ(t.load_again(), "first.example");

  IpState u;
  u.stand_ins.environment.text = "no slashes";
  EXPECT_EQ(u.load(), "nil");
  u.stand_ins.environment.text = "Update/now.example/Res";
  EXPECT_EQ(u.load_again(), "now.example");
}

// The address the updater and the launcher use is the state's own record:
// a script that rewrites `IP` changes nothing, the startup application's own
// choice changes both, and a choice the address rule refuses neither.
TEST(ServerAddress, TheRecordFollowsTheHostAndTheStartupApplicationNotTheGlobal) {
  IpState t;
  t.stand_ins.environment.text = "Update/first.example/Res";
  EXPECT_EQ(t.load(), "first.example");
  t.run("IP = '../../outside'");
  EXPECT_EQ(lobby::entrance_address(t.L()), "first.example");
  EXPECT_TRUE(lobby::choose_entrance_address(t.L(), "dev.example:9"));
  EXPECT_EQ(lobby::entrance_address(t.L()), "dev.example:9");
  EXPECT_EQ(t.eval("IP"), "dev.example:9");
  EXPECT_FALSE(lobby::choose_entrance_address(t.L(), "../x"));
  EXPECT_EQ(lobby::entrance_address(t.L()), "dev.example:9");
  EXPECT_EQ(t.eval("IP"), "dev.example:9");
}

}  // namespace
