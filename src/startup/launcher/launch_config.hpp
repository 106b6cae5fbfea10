// The launcher's launch configuration, worked out from the launch
// arguments and the host's answers: the connect-host moment, the formal
// entrance, the lobby map's name, the developer map folder's name and the
// particle detail level.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace startup::launch {

// When developer and test runs connect straight to a game host.
enum class Moment {
  after_press_button = 0,        // CONNECT_HOST_AFTER_PRESS_BUTTON: through the lobby
  immediately = 1,               // CONNECT_HOST_IMMEDIATELY
  after_update = 2,              // CONNECT_HOST_AFTER_UPDATE
  after_unzip_shader_cache = 3,  // CONNECT_HOST_AFTER_UNZIP_SHADERCACHE
};

struct MomentArgs {
  bool editor_server_debug = false;
  bool local_test = false;
  bool auto_test = false;
};
Moment connect_host_moment(const MomentArgs& args);

// The formal entrance hosts (build settings).
struct FormalHosts {
  std::string formal;
  std::string appstore;
  std::string internal_test;
};
FormalHosts default_formal_hosts();
// `formal_49` wins over `from` = "appstore".
std::string formal_ip(const FormalHosts& hosts, std::string_view from, bool formal_49);

// The lobby map's name: the lobby client's answer when it offers the
// query, replaced by `wx_lobby` (less a trailing "_hd") when given;
// nothing when neither is there.
std::optional<std::string> lobby_map(const std::optional<std::string>& client_answer,
                                     const std::optional<std::string>& wx_lobby);

// The map name of a developer's map folder: what follows the first
// "User/debug/", else the first "/maps/"; nothing when neither is there or
// nothing follows.
std::optional<std::string> map_path_name(std::string_view map_path);

// The particle detail level by platform kind: high (0) on desktop and the
// web, low (2) on phones, none elsewhere (the mini-games).
enum class PlatformKind { desktop_or_web, phone, other };
std::optional<int> particle_level(PlatformKind kind);

}  // namespace startup::launch
