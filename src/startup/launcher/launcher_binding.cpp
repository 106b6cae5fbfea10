// The launcher's loading, one function per step in the order they run.
// Steps whose work belongs to the test hooks are named here and left empty
// until those are built, so the order stays as it is.
#include "startup/launcher/launcher_binding.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "framework/module_names.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/logging.hpp"
#include "framework/timer/timer_binding.hpp"
#include "host/script_state.hpp"
#include "lobby/account/account_binding.hpp"
#include "lobby/ip/ip.hpp"
#include "lobby/ip/ip_binding.hpp"
#include "lobby/modules.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/launcher/entrance_binding.hpp"
#include "startup/launcher/launch_config.hpp"
#include "startup/launcher/launcher_state.hpp"
#include "startup/launcher/login_binding.hpp"
#include "startup/launcher/start_binding.hpp"
#include "startup/launcher/update_binding.hpp"
#include "startup/module_names.hpp"
#include "startup/start_page/page_parts.hpp"
#include "startup/test_hooks/test_hooks_binding.hpp"
#include "startup/test_hooks/url_launch.hpp"
#include "updater/modules.hpp"

namespace startup {

namespace {

constexpr const char* kVertexFeatures =
    "VERTEX_ANIMATION VERTEX_NORMALMAP_SLOT=1 VERTEX_NORMALMAP_SLOT=2 VERTEX_NORMALMAP_SLOT=3";

using namespace launcher_support;

void call_module(lua_State* L, const char* module, const char* name, int results) {
  launcher_support::call_module(L, module, name, 0, results);
}

// ---- the steps -----------------------------------------------------------------

// 1. The modules the launcher uses, in this order.
void load_modules(lua_State* L) {
  namespace fw = framework::module_names;
  for (const char* name :
       {fw::co, fw::argv, fw::console, fw::confirm, fw::platform, lobby::module_names::lobby,
        lobby::module_names::account, fw::path, fw::web, updater::module_names::replay, lobby::module_names::ip,
        fw::updater_entry, module_names::start_page, updater::module_names::check_log, module_names::notice,
        fw::restart, module_names::extractor, module_names::mini_game, fw::auto_test, fw::device_settings}) {
    state_of(L).load(L, name);
  }
}

// 2. The device's default render settings.
void apply_render_defaults(lua_State* L) {
  call_module(L, framework::module_names::device_settings, "apply_renderer_default_settings", 0);
}

// 3. Vertex features left out, off Windows where the host can.
void exclude_vertex_features(lua_State* L) {
  if (!is(L, "is_win") && services(L).app.can_exclude_vertex_features()) {
    services(L).app.exclude_vertex_features(kVertexFeatures);
  }
}

// 4.
void raise_window(lua_State* L) { services(L).app.raise_window(); }

// 5.
void choose_moment(lua_State* L) {
  const auto& args = services(L).args;
  launcher(L).moment = launch::connect_host_moment(
      {args.has("editor_server_debug"), args.has("local_test"), args.has("auto_test")});
  info(L, "connect_host_opportunity: " + std::to_string(static_cast<int>(launcher(L).moment)));
}

// 6. The settings, on every platform but the mini-games.
void load_settings(lua_State* L) {
  if (!is(L, "is_wx") && !is(L, "is_qq")) state_of(L).load(L, module_names::settings);
}

// The lobby map's name: the lobby client's answer, or `wx_lobby`; handed
// to the lobby client's setter when it has one (the empty text when there
// is no name).
void set_lobby_map(lua_State* L) {
  host::LobbyClient* client = services(L).lobby;
  std::optional<std::string> answer;
  if (client && client->offers("lobby_map_name")) answer = client->lobby_map_name();
  const auto name = launch::lobby_map(answer, argument(L, "wx_lobby"));
  if (name) lua::push(L, *name);
  else lua_pushnil(L);
  lua_setglobal(L, "LOBBY_MAP");
  if (client && client->offers("set_lobby_map_name")) client->set_lobby_map_name(name.value_or(""));
}

// 7. The launcher's globals.
void set_globals(lua_State* L) {
  const auto from = argument(L, "from").value_or("");
  lua::push(L, launch::formal_ip(launch::default_formal_hosts(), from, services(L).args.has("formal_49")));
  lua_setglobal(L, "FORMAL_IP");
  lua_pushnil(L);
  lua_setglobal(L, "CURRENT_MAP");
  set_global_flag(L, "ENTRANCE_CONNECTED", false);
  set_global_flag(L, "NEED_CHECK_MAP", true);
  set_global_flag(L, "IS_CHECKING_UPDATE", false);
  set_lobby_map(L);
}

// 8. The launcher's flags, and the page's first values.
void set_flags(lua_State* L) {
  auto& l = launcher(L);
  const launch::Moment moment = l.moment;
  l.res_update_ready = false;
  l.need_reconnect = true;
  l.is_logind = l.login_success = l.need_relogin = l.start_game = l.is_logout = false;
  l.map_load_finish = l.map_prepare_to_enter = false;
  l.protocol = true;
  l.entrance_connected = false;
  l.chosen_login = false;
  l.moment = moment;
  set_page_flag(L, "background_show", true);
  set_page_text(L, "protocol_image", "image/协议选中.png");
}

// 9. The login callbacks (the login flow stores them) and the particle
// levels' names.
void store_callbacks_and_levels(lua_State* L) {
  login::store_callbacks(L);
  lua_createtable(L, 0, 3);
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "HIGHT");
  lua_pushinteger(L, 1);
  lua_setfield(L, -2, "MIDDLE");
  lua_pushinteger(L, 2);
  lua_setfield(L, -2, "LOW");
  lua_setglobal(L, "PARTICLE_LOD_LEVEL");
}

// 10. The package list and its texture variants.
void build_package_list(lua_State* L) { update::build_package_list(L); }

// The version for "%d": whole, finite and in range, else 0.
long long whole(double value) {
  return std::isfinite(value) && std::fabs(value) < 9.0e15 ? static_cast<long long>(value) : 0;
}

// 11. The start in the log; `server` as `IP` only when the address rule
// accepts it.
void log_start(lua_State* L) {
  const auto& s = services(L);
  info(L, "初始化启动页");
  info(L, "游戏版本 : " + std::to_string(whole(s.app.version())));
  info(L, s.environment.environment_string().value_or(""));
  info(L, argument(L, "from").value_or("no from"));
  info(L, state_of(L).info().platform);
  if (const auto server = argument(L, "server")) {
    if (lobby::ip::acceptable(*server)) {
      lua::push(L, *server);
      lua_setglobal(L, "IP");
    } else {
      framework::log_line(L, host::Level::warn,
                          "IP 含有主机名和端口以外的字符, 保留 " + lobby::entrance_address(L) + ", 来源: server");
    }
  }
}

// 12. The start picture of three games.
void set_start_picture(lua_State* L) {
  const auto game = argument(L, "game").value_or("");
  const char* picture = nullptr;
  if (game == "Maltrune") picture = "image/Maltrune.png";
  else if (game == "Drovask") picture = "image/Drovask.drawio.png";
  else if (game == "Fenwhist") picture = "image/Fenwhist.jpg";
  if (!picture) return;
  set_page_text(L, "background_image", picture);
  set_page_text(L, "background_image2", picture);
}

// 13. "map_to_enter", "back_to_startup" and "退出游戏返回大厅" (the quick
// start and the login flow).
void register_map_messages(lua_State* L) {
  start::register_map_messages(L);
  login::register_logout_request(L);
}

// 14. The developer map folder's loading picture.
void set_map_path_picture(lua_State* L) {
  const auto path = argument(L, "map_path");
  if (!path) return;
  const auto name = launch::map_path_name(*path);
  if (!name) {
    info(L, "failed to match map_path " + *path);
    return;
  }
  info(L, *name);
  const std::string picture = "@" + *name + "/image/start_loading.png";
  set_page_text(L, "background_image", picture);
  set_page_text(L, "background_image2", picture);
}

int send_game_loaded(lua_State* L) {
  services(L).mini_game.send_event("game_loaded", "[]");
  return 0;
}

// 15. The page or the mini-game host learns that the game has loaded.
void tell_loaded(lua_State* L) {
  if (is(L, "is_web")) {
    services(L).page.run("onGameLoaded()");
  } else if (is(L, "is_wx") || is(L, "is_qq")) {
    lua_pushcfunction(L, lua::fn<framework::timers::next>);
    lua_pushcfunction(L, lua::fn<send_game_loaded>);
    lua_call(L, 1, 0);
  }
}

// 16.
void read_account(lua_State* L) { call_module(L, lobby::module_names::account, "init", 0); }

// 17. The entrance connection at the next frame, unless `local_test` (the
// entrance connection).
void connect_entrance(lua_State* L) { entrance::connect_at_next_frame(L); }

// 18. The map-loading handlers and "map_prepare_to_enter".
void register_map_loading(lua_State* L) { start::register_map_loading(L); }

// 19. The first panel: none on a portal's web page, else the start panel.
void show_first_panel(lua_State* L) {
  set_page_flag(L, "loading", false);
  bool portal = false;
  if (is(L, "is_web")) {
    call_module(L, framework::module_names::web, "is_sdk", 1);
    portal = lua_toboolean(L, -1);
    lua_pop(L, 1);
  }
  if (portal) {
    info(L, "is web and is sdk");
    set_page_flag(L, "loading", true);
  } else {
    info(L, "is not web or is not sdk");
    set_page_flag(L, "login", true);
  }
  services(L).statistics.send("startup_ui_show", lobby::account_guest_id(L));
}

// 20. "test_start_game" with a valid test id (the test hooks).
void register_test_start(lua_State* L) {
  call_module(L, framework::module_names::auto_test, "check_test_id", 1);
  const bool valid = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (valid) test_hooks::register_test_start(L);
}

// 21. The start state, evaluated once (the quick start).
void evaluate_start(lua_State* L) { evaluate_start_state(L); }

// 22. "请求开始游戏" (the quick start), the empty info text, "删除缓存重新更新"
// (the update orchestration).
void register_start_requests(lua_State* L) {
  start::register_start_request(L);
  set_page_text(L, "error_message", "");
  update::register_redownload(L);
}

// 23. "已连接", "开始游戏", "断开连接", "连接错误", "登录", "异地登录" (the entrance
// connection, the login flow and the quick start).
void register_lobby_handlers(lua_State* L) {
  entrance::register_lobby_handlers(L);
  start::register_lobby_handlers(L);
  login::register_lobby_handlers(L);
}

// 24. The particle detail level.
void set_particle_level(lua_State* L) {
  auto kind = launch::PlatformKind::other;
  if (is(L, "is_win") || is(L, "is_web")) kind = launch::PlatformKind::desktop_or_web;
  else if (is(L, "is_ios") || is(L, "is_android")) kind = launch::PlatformKind::phone;
  if (const auto level = launch::particle_level(kind)) services(L).app.set_particle_level(*level);
}

// 25. "保存账号", "重连entrance", "登录entrance", "启动页更新完毕" (the test hooks,
// the entrance connection, the login flow, the update orchestration).
void register_broadcasts(lua_State* L) {
  test_hooks::register_save_account(L);
  entrance::register_reconnect_request(L);
  login::register_login_request(L);
  update::register_startup_updated(L);
}

// 26. The low-frame-rate loop (the test hooks).
void start_frame_rate_loop(lua_State* L) { test_hooks::start_frame_rate_loop(L); }

// 27. F8 (the entrance connection).
void register_f8(lua_State* L) { entrance::register_f8(L); }

// 28. Replay and resource-server arguments, `merge_table`, connect-host
// moments 1 and 3, the URL launch (the test hooks).
void start_hooks(lua_State* L) {
  test_hooks::install_merge_table(L);
  test_hooks::install_url_launch(L);
  test_hooks::start_developer_hooks(L);
}

using Step = void (*)(lua_State*);
constexpr Step kSteps[] = {
    load_modules,          apply_render_defaults, exclude_vertex_features, raise_window,
    choose_moment,         load_settings,         set_globals,             set_flags,
    store_callbacks_and_levels, build_package_list,    log_start,               set_start_picture,
    register_map_messages, set_map_path_picture,  tell_loaded,             read_account,
    connect_entrance,      register_map_loading,  show_first_panel,        register_test_start,
    evaluate_start,        register_start_requests, register_lobby_handlers, set_particle_level,
    register_broadcasts,   start_frame_rate_loop, register_f8,             start_hooks,
};

}  // namespace

int open_launcher(lua_State* L) {
  if (!launcher(L).loaded) {
    launcher(L).loaded = true;
    for (Step step : kSteps) step(L);
  }
  return 0;
}

}  // namespace startup
