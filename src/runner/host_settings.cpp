#include "runner/host_settings.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "host/headless/screen_changes.hpp"

namespace runner {

namespace {

using Json = nlohmann::json;

// A refusal that names the key at fault; caught in `parse_host_settings`
// only, so it never leaves this file.
struct Refused {
  std::string message;
};

[[noreturn]] void refuse(const std::string& key, std::string_view what) {
  throw Refused{"'" + key + "' " + std::string(what)};
}

// Builds the dotted path used in messages: `lobby` and `rejoin` give `lobby.rejoin`, while an
// empty parent, as at the top level, gives the bare name.
std::string key_of(const std::string& parent, std::string_view name) {
  return parent.empty() ? std::string(name) : parent + "." + std::string(name);
}

// The object at `key`, with only the names allowed.
const Json& object(const Json& value, const std::string& key,
                   std::initializer_list<std::string_view> allowed) {
  if (!value.is_object()) refuse(key.empty() ? "the settings" : key, "must be an object");
  for (const auto& [name, item] : value.items()) {
    // Misspelled keys are refused here, so they cannot pass as settings left at their defaults.
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      throw Refused{"unknown key '" + key_of(key, name) + "'"};
    }
  }
  return value;
}

// Both bounds are accepted values. The finite test is needed because NaN would slip through the
// two comparisons.
double number(const Json& value, const std::string& key, double least, double most) {
  if (!value.is_number()) refuse(key, "must be a number");
  const double n = value.get<double>();
  if (!std::isfinite(n) || n < least || n > most) {
    refuse(key, "must lie between " + std::to_string(static_cast<std::int64_t>(least)) + " and " +
                    std::to_string(static_cast<std::int64_t>(most)));
  }
  return n;
}

// The test is on the value, not its spelling: 3.0 passes as 3, and 3.5 is refused. The bounds must
// themselves fit 64 bits for the cast to be defined.
std::int64_t whole(const Json& value, const std::string& key, double least, double most) {
  const double n = number(value, key, least, most);
  if (n != std::floor(n)) refuse(key, "must be a whole number");
  return static_cast<std::int64_t>(n);
}

std::string text(const Json& value, const std::string& key) {
  if (!value.is_string()) refuse(key, "must be a text");
  return value.get<std::string>();
}

bool flag(const Json& value, const std::string& key) {
  if (!value.is_boolean()) refuse(key, "must be true or false");
  return value.get<bool>();
}

const Json& array(const Json& value, const std::string& key) {
  if (!value.is_array()) refuse(key, "must be a list");
  return value;
}

// Codes and screen sides the host's 32-bit fields hold; times a double
// counts exactly in milliseconds.
constexpr double kMaxCode = std::numeric_limits<std::int32_t>::max();
constexpr double kMaxSide = 100'000;
// Lies below 2^53 (about 9.007e15), the limit up to which a double holds each whole number.
constexpr double kMaxMs = 1e15;
constexpr double kMaxFileWorkers = 64;

// A record of plain values, in the order given.
host::Record record(const Json& value, const std::string& key) {
  if (!value.is_object()) refuse(key, "must be an object");
  host::Record out;
  for (const auto& [name, item] : value.items()) {
    const std::string at = key_of(key, name);
    // The integer test must come before the general number test, which is true for integers as
    // well: 5 stays a 64-bit integer, 5.0 becomes a double. Null, lists and nested objects end in
    // the refusal.
    if (item.is_boolean()) out.emplace_back(name, item.get<bool>());
    else if (item.is_number_integer()) out.emplace_back(name, item.get<std::int64_t>());
    else if (item.is_number()) out.emplace_back(name, number(item, at, -1e300, 1e300));
    else if (item.is_string()) out.emplace_back(name, item.get<std::string>());
    else refuse(at, "must be a text, a number, true or false");
  }
  return out;
}

void read_screen(const Json& value, HostSettings& out) {
  const Json& screen = object(value, "screen", {"width", "height", "resolutions"});
  if (screen.contains("width")) out.screen_width = int(whole(screen["width"], "screen.width", 1, kMaxSide));
  if (screen.contains("height")) {
    out.screen_height = int(whole(screen["height"], "screen.height", 1, kMaxSide));
  }
  if (screen.contains("resolutions")) {
    const Json& sizes = array(screen["resolutions"], "screen.resolutions");
    if (sizes.empty()) refuse("screen.resolutions", "must name at least one size");
    // Collected apart and moved in whole, so the setting replaces the list of resolutions rather
    // than adding to it.
    std::vector<host::Resolution> read;
    for (size_t i = 0; i < sizes.size(); ++i) {
      const std::string key = "screen.resolutions[" + std::to_string(i) + "]";
      const Json& size = array(sizes[i], key);
      if (size.size() != 2) refuse(key, "must be a width and a height");
      read.push_back({int(whole(size[0], key + "[0]", 1, kMaxSide)), int(whole(size[1], key + "[1]", 1, kMaxSide))});
    }
    out.screen_resolutions = std::move(read);
  }
}

void read_lobby(const Json& value, HostSettings& out) {
  const Json& lobby =
      object(value, "lobby", {"login_codes", "entrance", "rejoin", "remote_login_ms"});
  if (lobby.contains("login_codes")) {
    const Json& codes = array(lobby["login_codes"], "lobby.login_codes");
    for (size_t i = 0; i < codes.size(); ++i) {
      // The range is symmetric, so -2147483647 is accepted and -2147483648 is not.
      out.login_codes.push_back(
          whole(codes[i], "lobby.login_codes[" + std::to_string(i) + "]", -kMaxCode, kMaxCode));
    }
  }
  if (lobby.contains("entrance")) {
    const Json& steps = array(lobby["entrance"], "lobby.entrance");
    for (size_t i = 0; i < steps.size(); ++i) {
      const std::string key = "lobby.entrance[" + std::to_string(i) + "]";
      const Json& step = object(steps[i], key, {"at_ms", "error", "message", "drop"});
      HostSettings::EntranceStep made;
      if (step.contains("at_ms")) made.at_ms = number(step["at_ms"], key + ".at_ms", 0, kMaxMs);
      if (step.contains("drop")) made.drop = flag(step["drop"], key + ".drop");
      if (step.contains("error")) made.error = whole(step["error"], key + ".error", -kMaxCode, kMaxCode);
      if (step.contains("message")) made.message = text(step["message"], key + ".message");
      // Equal sides mean both or neither were given. A step with only `at_ms` compares false with
      // false and is refused, as is a drop that also has an error; an error of 0 still counts as
      // given because presence is tested, not the value.
      if (made.drop == (step.contains("error") || step.contains("message"))) {
        refuse(key, "must be a drop or an error (with its message)");
      }
      out.entrance.push_back(std::move(made));
    }
    // `advance` walks this list by index and stops at the first step still in the future, so it
    // must be in time order. The stable sort keeps steps with equal times in the order they were
    // written.
    std::stable_sort(out.entrance.begin(), out.entrance.end(),
                     [](const auto& a, const auto& b) { return a.at_ms < b.at_ms; });
  }
  if (lobby.contains("rejoin")) {
    const Json& rejoin = object(lobby["rejoin"], "lobby.rejoin", {"can", "record"});
    // An empty `rejoin` object sets this to false rather than leaving it unset, and the schedule
    // then still gives an answer.
    out.rejoin_can = rejoin.contains("can") && flag(rejoin["can"], "lobby.rejoin.can");
    if (rejoin.contains("record")) out.rejoin_record = text(rejoin["record"], "lobby.rejoin.record");
  }
  if (lobby.contains("remote_login_ms")) {
    out.remote_login_ms = number(lobby["remote_login_ms"], "lobby.remote_login_ms", 0, kMaxMs);
  }
}

}  // namespace

HostSettingsResult parse_host_settings(const std::string& text_in, const std::filesystem::path& folder) {
  HostSettingsResult result;
  // With exceptions off, malformed text yields a discarded value, so the catch below has only
  // refusals to handle.
  const Json json = Json::parse(text_in, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    result.error = "not a JSON text";
    return result;
  }
  try {
    // Filled locally and handed to the result at the very end, so a refusal halfway leaves no
    // partial settings in it.
    HostSettings settings;
    const Json& top = object(json, "", {"screen", "orientation_switch", "app_data", "app_folder",
                                        "packages", "lobby", "file_workers"});
    if (top.contains("orientation_switch")) {
      settings.orientation_switch = flag(top["orientation_switch"], "orientation_switch");
    }
    if (top.contains("app_data")) settings.app_data = record(top["app_data"], "app_data");
    if (top.contains("screen")) read_screen(top["screen"], settings);
    if (top.contains("app_folder")) settings.app_folder = text(top["app_folder"], "app_folder");
    if (top.contains("packages")) {
      const std::string packages = text(top["packages"], "packages");
      if (packages.empty()) refuse("packages", "must name a folder");
      // A relative name is resolved against `folder`; an absolute one replaces it, as the path
      // operator defines.
      settings.packages = folder / packages;
    }
    if (top.contains("lobby")) read_lobby(top["lobby"], settings);
    if (top.contains("file_workers")) {
      settings.file_workers = int(whole(top["file_workers"], "file_workers", 1, kMaxFileWorkers));
    }
    result.settings = std::move(settings);
  } catch (const Refused& refused) {
    result.error = refused.message;
  }
  return result;
}

HostSchedule::HostSchedule(const HostSettings& settings, host::StandIns& stand_ins)
    : settings_(settings), stand_ins_(stand_ins) {
  auto& screen = stand_ins.screen.size;
  if (settings.screen_width) screen.width = *settings.screen_width;
  if (settings.screen_height) screen.height = *settings.screen_height;
  if (settings.screen_resolutions) stand_ins.app.resolutions = *settings.screen_resolutions;
  if (settings.app_folder) stand_ins.programs.folder = *settings.app_folder;
  if (settings.app_data) stand_ins.app.data = *settings.app_data;
  if (settings.orientation_switch) {
    stand_ins.app.turn = [this](bool landscape) {
      const auto& size = stand_ins_.screen.size;
      // A square screen counts as landscape. False means the screen already lies as asked and
      // nothing is noted; otherwise the turn is only recorded here and is carried out by a later
      // `advance` that has a state.
      if ((size.width >= size.height) == landscape) return false;
      turn_to_landscape_ = landscape;
      return true;
    };
  }
  stand_ins.lobby.queue_login_codes(settings.login_codes);
  // Tests whether the setting is present, not its value: an explicit false is answered too.
  if (settings.rejoin_can) {
    stand_ins.lobby.answer("on_can_reconnect_response",
                           {std::int64_t{0}, *settings.rejoin_can, settings.rejoin_record});
  }
  // Steps due at 0 take effect before a script state exists. Without a state, a turn would simply
  // stay pending.
  advance(0, nullptr);
}

// Meant for times that do not go back: steps once passed are not undone or repeated.
void HostSchedule::advance(double now_ms, host::ScriptState* state) {
  if (turn_to_landscape_ && state) {
    const bool landscape = *turn_to_landscape_;
    // Cleared before the calls below, so a turn requested while they run is kept for the next
    // advance.
    turn_to_landscape_.reset();
    // The sides as they are now (a size asked for since the turn counts).
    const auto [width, height] = stand_ins_.screen.size;
    // Sorting the sides makes the result independent of the present orientation: 720 by 1280
    // turned to landscape becomes 1280 by 720, and a screen already in landscape keeps its sides.
    const int longer = std::max(width, height);
    const int shorter = std::min(width, height);
    const host::Resolution turned = landscape ? host::Resolution{longer, shorter}
                                              : host::Resolution{shorter, longer};
    host::rotate(*state, stand_ins_, landscape ? "LandscapeRight" : "Portrait", turned);
    host::resize(*state, stand_ins_, turned);
  }
  auto& lobby = stand_ins_.lobby;
  // One call catches up on all overdue steps. With steps at 100, 200 and 500, a call at 250 runs
  // the first two and leaves the index on the third.
  for (; next_entrance_ < settings_.entrance.size() &&
         settings_.entrance[next_entrance_].at_ms <= now_ms;
       ++next_entrance_) {
    const auto& step = settings_.entrance[next_entrance_];
    if (!step.drop) {
      // A drop that falls due while the entrance is not connected is passed over and not tried
      // again later.
      lobby.set_entrance_error(step.error, step.message);
    } else if (lobby.entrance_connected()) {
      lobby.drop_entrance();
    }
  }
  // Sent at most once per schedule. The mark is set before the notice goes out, so a nested
  // `advance` would not send a second one.
  if (settings_.remote_login_ms && !remote_login_sent_ && *settings_.remote_login_ms <= now_ms) {
    remote_login_sent_ = true;
    lobby.notify("on_login_at_other_place_notify", {});
  }
}

}  // namespace runner
