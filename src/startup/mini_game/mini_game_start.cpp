#include "startup/mini_game/mini_game_start.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "framework/co/co_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/support/logging.hpp"
#include "framework/wx/wx_binding.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lobby/modules.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/launcher/launcher_state.hpp"
#include "startup/start_page/page_parts.hpp"

namespace startup::mini_game {

namespace {

using launcher_support::info;
using launcher_support::is;

constexpr const char* kDefaultLobbyMap = "App";

// The environment of the build (`prefix` "is_wx" or "is_qq").
const char* environment(lua_State* L, const std::string& prefix) {
  if (is(L, (prefix + "_ios").c_str())) return "iOS";
  if (is(L, (prefix + "_devtool").c_str())) return "开发者工具";
  if (is(L, (prefix + "_android").c_str())) return "安卓";
  return "";
}

// ---- the user-info button ----------------------------------------------------

// The touch area's rectangle, once the host reports one with finite sides.
std::optional<host::Rect> start_button_rect(lua_State* L) {
  host::NamedRects* rects = services(L).named_rects;
  if (!rects) return std::nullopt;
  const auto rect = rects->rect_by_name(state_of(L), start_page::kTouchAreaName);
  if (!rect || !std::isfinite(rect->x) || !std::isfinite(rect->y) || !std::isfinite(rect->width) ||
      !std::isfinite(rect->height)) {
    return std::nullopt;
  }
  return rect;
}

// Whole values as integers, so the host reads 12 and not 12.0.
void set_number(lua_State* L, const char* key, double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) lua_pushinteger(L, static_cast<lua_Integer>(value));
  else lua_pushnumber(L, value);
  lua_setfield(L, -2, key);
}

void create_button(lua_State* L, const host::Rect& rect) {
  info(L, "请求创建 user_info_button");
  lua_createtable(L, 0, 4);
  set_number(L, "x", rect.x);
  set_number(L, "y", rect.y);
  set_number(L, "w", rect.width);
  set_number(L, "h", rect.height);
  const int results = framework::call_mini_game_api(L, "create_user_info_button", 1);
  lua_pop(L, results);
}

// The mini-game host's "on_user_info_button_clicked" (): the start touch.
int on_button_clicked(lua_State* L) {
  launcher_support::broadcast(L, "请求开始游戏");
  return 0;
}

// The connection's coroutine; ctx counts the frames waited.
int connected_k(lua_State* L, int, lua_KContext frames) {
  lua_settop(L, 0);
  std::optional<host::Rect> rect;
  if (frames >= kFramesBeforeButton) rect = start_button_rect(L);
  if (!rect && frames < kFramesBeforeButton + kRectFrames) {
    lua_pushcfunction(L, lua::fn<framework::co_sleep_one_frame>);
    return lua::call<connected_k>(L, 0, 0, frames + 1);
  }
  if (rect) {
    create_button(L, *rect);
  } else {
    framework::log_line(L, host::Level::warn,
                        std::string("user_info_button: the host reports no rectangle of ") + start_page::kTouchAreaName);
  }
  lua::push<on_button_clicked>(L);
  framework::register_mini_game_handler(L, "on_user_info_button_clicked");
  return 0;
}

int connected_body(lua_State* L) { return connected_k(L, LUA_OK, 0); }

// "连接到entrance" ()
int on_connected(lua_State* L) {
  lua_pushcfunction(L, lua::fn<connected_body>);
  framework::start_coroutine(L, 0);
  return 0;
}

// ---- the quick start -----------------------------------------------------------

// The lobby client's own quick start of the lobby map ("App" while
// `LOBBY_MAP` holds no name).
int quick_start(lua_State* L) {
  lua_getglobal(L, "LOBBY_MAP");
  const std::string map = lua_type(L, -1) == LUA_TSTRING ? std::string(lua::to_view(L, -1)) : kDefaultLobbyMap;
  lua_pop(L, 1);
  if (host::LobbyClient* client = services(L).lobby) client->quick_start(map);
  return 0;
}

// "登录" (error code, ...)
int on_login(lua_State* L) {
  lua_settop(L, 1);
  const int type = lua_type(L, 1);
  const std::string shown = type == LUA_TNUMBER || type == LUA_TSTRING ? lua::to_text(L, 1) : luaL_typename(L, 1);
  info(L, "微信登录结果 " + shown);
  int whole = 0;
  const lua_Integer code = lua_tointegerx(L, 1, &whole);
  if (!whole || code != 0) return 0;  // read as the launcher reads it
  lua_getglobal(L, "IS_CHECKING_UPDATE");
  const bool updating = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (updating) {
    lua::push<quick_start>(L);
    framework::events::on_broadcast(L, "更新完毕");
  } else {
    quick_start(L);
  }
  return 0;
}

}  // namespace

void register_start_handlers(lua_State* L) {
  // Once per state: a module loaded again keeps the handlers it has.
  struct Registered {
    bool done = false;
  };
  if (std::exchange(state_of(L).data<Registered>().done, true)) return;
  const bool wx = is(L, "is_wx");
  info(L, std::string(wx ? "微信小游戏" : "QQ小游戏") + "，环境[" + environment(L, wx ? "is_wx" : "is_qq") + "]");
  lua::push<on_connected>(L);
  framework::events::on_broadcast(L, "连接到entrance");
  state_of(L).load(L, lobby::module_names::lobby);
  lobby::add_native_handler(L, "登录", lua::fn<on_login>);
}

}  // namespace startup::mini_game
