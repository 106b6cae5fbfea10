#include "startup/launcher/launch_config.hpp"

namespace startup::launch {

Moment connect_host_moment(const MomentArgs& args) {
  if (args.auto_test) return Moment::after_unzip_shader_cache;
  if (args.editor_server_debug) return args.local_test ? Moment::immediately : Moment::after_update;
  return Moment::after_press_button;
}

FormalHosts default_formal_hosts() {
  return {CLIENT_FORMAL_ENTRANCE, CLIENT_FORMAL_ENTRANCE_APPSTORE, CLIENT_INTERNAL_TEST_ENTRANCE};
}

std::string formal_ip(const FormalHosts& hosts, std::string_view from, bool formal_49) {
  if (formal_49) return hosts.internal_test;
  if (from == "appstore") return hosts.appstore;
  return hosts.formal;
}

std::optional<std::string> lobby_map(const std::optional<std::string>& client_answer,
                                     const std::optional<std::string>& wx_lobby) {
  if (!wx_lobby) return client_answer;
  std::string name = *wx_lobby;
  constexpr std::string_view kSuffix = "_hd";
  if (name.size() >= kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
    name.erase(name.size() - kSuffix.size());
  }
  return name;
}

std::optional<std::string> map_path_name(std::string_view map_path) {
  for (std::string_view marker : {std::string_view("User/debug/"), std::string_view("/maps/")}) {
    const auto at = map_path.find(marker);
    if (at == std::string_view::npos) continue;
    const auto rest = map_path.substr(at + marker.size());
    if (rest.empty()) continue;
    return std::string(rest);
  }
  return std::nullopt;
}

std::optional<int> particle_level(PlatformKind kind) {
  switch (kind) {
    case PlatformKind::desktop_or_web:
      return 0;
    case PlatformKind::phone:
      return 2;
    case PlatformKind::other:
      break;
  }
  return std::nullopt;
}

}  // namespace startup::launch
