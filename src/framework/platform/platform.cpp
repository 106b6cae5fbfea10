/*
 * Answers which platform, channel and environment the client runs on, from the facts it is handed:
 * the host's platform name, start arguments, the web page and the mini-game's system information.
 * The base tests is_win to is_mobile stand at the end, and the finer ones above build on them.
 * Start arguments can override the host, so a Windows host may count as a phone. predicates lists
 * the tests by name, and binary picks the package name from the table of platforms and channels.
 */
#include "framework/platform/platform.hpp"

#include <array>

namespace framework::platform {

namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool host_is(Facts& facts, std::string_view name) { return facts.host_platform() == name; }

bool from_is(Facts& facts, std::string_view channel) { return facts.arg("from") == channel; }

// Adding '' in the page's script turns the boolean into text, hence the comparison with "true".
// The page is asked only on the Web, and any other answer counts as a desktop browser.
bool is_web_pc(Facts& facts) { return is_web(facts) && facts.page("isMobile() + ''") != "true"; }
bool is_web_mobile(Facts& facts) { return is_web(facts) && !is_web_pc(facts); }
bool is_web_ios(Facts& facts) { return is_web(facts) && facts.page("isIOS() + ''") == "true"; }
// Whatever is mobile on the Web and not iOS counts as Android.
bool is_web_android(Facts& facts) { return is_web_mobile(facts) && !is_web_ios(facts); }

// The three variants of one mini-game build (WeChat or QQ).
template <bool (*Build)(Facts&)>
bool is_devtool(Facts& facts) {
  // The developer tool is known by its brand, and the two phone variants below exclude it first.
  return Build(facts) && facts.system_info().brand == "devtools";
}

template <bool (*Build)(Facts&)>
bool is_build_ios(Facts& facts) {
  // The system text may be absent; the build then does not count as iOS.
  if (!Build(facts) || is_devtool<Build>(facts)) return false;
  const auto system = facts.system_info().system;
  return system && contains(*system, "iOS");
}

template <bool (*Build)(Facts&)>
bool is_build_android(Facts& facts) {
  // The remainder of the build: neither developer tool nor iOS. A missing system text therefore
  // ends up here.
  return Build(facts) && !is_devtool<Build>(facts) && !is_build_ios<Build>(facts);
}

bool is_appstore(Facts& facts) { return from_is(facts, "appstore"); }
bool is_gossamo(Facts& facts) { return from_is(facts, "gossamo"); }
bool is_ferrow(Facts& facts) { return from_is(facts, "ferrow"); }

// Whether the channel is the client's own.
bool is_offical(Facts& facts) {
  // The order decides: Web is settled by the portal SDK alone, and iOS is refused before the
  // arguments are looked at. On Android an absent channel counts as the client's own.
  if (is_web(facts)) return !facts.portal_sdk_known();
  if (is_ios(facts)) return false;
  if (is_win(facts)) return !facts.has_arg("SDK");
  if (is_android(facts)) return facts.arg("from").empty() || from_is(facts, "jy");
  return false;
}

// Whether the environment is the production one.
bool is_formal(Facts& facts) {
  // Only a match ends the test here. Another page goes on to the checks below, where an "android"
  // or "ios" argument can still make the result true.
  if (is_web(facts) && contains(facts.page("window.location.href"), production_domain())) {
    return true;
  }
  if (is_win(facts)) return !facts.arg("entrance").empty();
  return is_android(facts) || is_ios(facts);
}

bool is_app(Facts& facts) { return facts.map_name() == "Script"; }

// Each name is paired with its function; the mini-game variants are instances of the templates
// above, one set per build.
constexpr std::array kPredicates = {
    Predicate{"is_win", is_win},
    Predicate{"is_web", is_web},
    Predicate{"is_web_pc", is_web_pc},
    Predicate{"is_web_mobile", is_web_mobile},
    Predicate{"is_web_ios", is_web_ios},
    Predicate{"is_web_android", is_web_android},
    Predicate{"is_wx", is_wx},
    Predicate{"is_wx_devtool", is_devtool<is_wx>},
    Predicate{"is_wx_ios", is_build_ios<is_wx>},
    Predicate{"is_wx_android", is_build_android<is_wx>},
    Predicate{"is_qq", is_qq},
    Predicate{"is_qq_devtool", is_devtool<is_qq>},
    Predicate{"is_qq_ios", is_build_ios<is_qq>},
    Predicate{"is_qq_android", is_build_android<is_qq>},
    Predicate{"is_android", is_android},
    Predicate{"is_ios", is_ios},
    Predicate{"is_mobile", is_mobile},
    Predicate{"is_appstore", is_appstore},
    Predicate{"is_gossamo", is_gossamo},
    Predicate{"is_ferrow", is_ferrow},
    Predicate{"is_offical", is_offical},
    Predicate{"is_formal", is_formal},
    Predicate{"is_app", is_app},
};

struct Package {
  std::string_view platform;
  std::string_view channel;  // empty: the platform's only package
  std::string_view package;
};

// The first row of a phone platform is its default channel's.
constexpr std::array<Package, 5> kPackages = {{
    {"Windows", "", "Win"},
    {"Android", "vorn", "Android"},
    {"iOS", "vorn", "ios_app"},
    {"iOS", "enterprise", "ios"},
    {"iOS", "appstore", "ios-appstore"},
}};

}  // namespace

bool is_win(Facts& facts) {
  // Either argument makes a Windows host stop being Windows, and is_android or is_ios then holds
  // instead.
  return host_is(facts, "Windows") && !facts.has_arg("android") && !facts.has_arg("ios");
}
bool is_web(Facts& facts) { return host_is(facts, "Web"); }
// Both mini-game builds report the host "Wx"; the "qq" argument alone separates them, so is_wx and
// is_qq are never true together.
bool is_wx(Facts& facts) { return host_is(facts, "Wx") && !facts.has_arg("qq"); }
bool is_qq(Facts& facts) { return host_is(facts, "Wx") && facts.has_arg("qq"); }
bool is_android(Facts& facts) { return facts.has_arg("android") || host_is(facts, "Android"); }
bool is_ios(Facts& facts) { return facts.has_arg("ios") || host_is(facts, "iOS"); }
bool is_mobile(Facts& facts) { return is_ios(facts) || is_android(facts); }

std::span<const Predicate> predicates() { return kPredicates; }

// On iOS the channel "appstore" gives "ios-appstore". An unlisted channel with game "g" gives
// "g_iOS", and without a game the first iOS row, "ios_app". A host with no row, such as Web, gives
// nothing.
std::optional<std::string> binary(Facts& facts) {
  const std::string platform(facts.host_platform());
  const Package* first = nullptr;
  for (const Package& row : kPackages) {
    if (row.platform == platform) {
      first = &row;
      break;
    }
  }
  if (!first) return std::nullopt;
  // The rows are matched by host but this test heeds the arguments: a Windows host started with
  // "android" goes on, and gets "g_Windows" for game "g" or nothing without a game.
  if (!is_mobile(facts)) return std::string(first->package);

  const std::string channel = facts.arg("from");
  for (const Package& row : kPackages) {
    if (row.platform == platform && !row.channel.empty() && row.channel == channel) {
      return std::string(row.package);
    }
  }
  if (facts.has_arg("game")) return facts.arg("game") + "_" + platform;
  if (first->channel.empty()) return std::nullopt;  // a desktop has no default channel row
  return std::string(first->package);
}

std::string_view production_domain() { return CLIENT_PRODUCTION_DOMAIN; }

}  // namespace framework::platform
