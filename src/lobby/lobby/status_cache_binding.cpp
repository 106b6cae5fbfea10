// The lobby status cache: a copy of the user's lobby status (the user, the
// team, the matching, the games), fetched with `user_current_status`,
// patched from team and matching notifications, and announced after every
// change as the lobby event "玩家大厅状态改变" with a reason. The record is
// a Lua table the maps read and may hold; a refresh replaces it whole.
#include <string>

#include "framework/json/json.hpp"
#include "framework/support/logging.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace lobby {

namespace {

constexpr const char* kChanged = "玩家大厅状态改变";
constexpr const char* kRefreshed = "获取大厅状态";

int done(lua_State*, int, lua_KContext) { return 0; }

// ---- the record ------------------------------------------------------------

// Pushes the cache; false (and nothing pushed) when there is none.
bool push_cache(lua_State* L) {
  auto& s = lobby_state(L);
  s.anchors.push(L, s.status);
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

void set_text(lua_State* L, const char* field, const char* value) {
  lua_pushstring(L, value);
  lua_setfield(L, -2, field);
}

void set_flag(lua_State* L, const char* field, bool value) {
  lua_pushboolean(L, value);
  lua_setfield(L, -2, field);
}

void set_number(lua_State* L, const char* field, lua_Integer value) {
  lua_pushinteger(L, value);
  lua_setfield(L, -2, field);
}

// {user_id, online}, with the three activity flags when `flags`.
void push_member(lua_State* L, bool flags) {
  lua_createtable(L, 0, 5);
  set_text(L, "user_id", "sample_user");
  set_flag(L, "online", true);
  if (flags) {
    for (const char* f : {"matching", "gaming", "middle_gaming"}) set_flag(L, f, false);
  }
}

// A list of one member.
void push_members(lua_State* L, bool flags) {
  lua_createtable(L, 1, 0);
  push_member(L, flags);
  lua_rawseti(L, -2, 1);
}

void push_game(lua_State* L) {
  lua_createtable(L, 0, 2);
  set_text(L, "game_session_id", "sample_session");
  push_members(L, false);
  lua_setfield(L, -2, "user_list");
}

// The record the cache holds until the first refresh is answered: the
// shape of a reply, with placeholder ids and names.
void push_sample(lua_State* L) {
  lua_createtable(L, 0, 5);
  push_member(L, true);
  set_number(L, "team_id", 0);
  set_number(L, "room_id", 0);
  lua_setfield(L, -2, "user");

  lua_createtable(L, 0, 4);
  set_text(L, "team_id", "sample_team");
  set_text(L, "master", "sample_user");
  push_members(L, true);
  lua_setfield(L, -2, "user_list");
  set_text(L, "team_custom_data", "");
  lua_setfield(L, -2, "team");

  lua_createtable(L, 0, 4);
  set_text(L, "map_name", "sample_map");
  set_text(L, "match_info", "");
  set_text(L, "operator_user_id", "sample_user");
  push_members(L, false);
  lua_setfield(L, -2, "user_list");
  lua_setfield(L, -2, "match");

  push_game(L);
  lua_setfield(L, -2, "game");
  push_game(L);
  lua_setfield(L, -2, "middle_game");
}

// Pushes the cache's field `field` when the cache and the field are
// tables; false (and nothing pushed) otherwise.
bool push_part(lua_State* L, const char* field) {
  if (!push_cache(L)) return false;
  lua_getfield(L, -1, field);
  lua_remove(L, -2);
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

// Pushes the cached team and its member list: true with both pushed, false
// with nothing pushed when either is missing.
bool push_team_members(lua_State* L) {
  if (!push_part(L, "team")) return false;
  lua_getfield(L, -1, "user_list");
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 2);
  return false;
}

// The position of the first member of the list at `list` whose `user_id`
// equals the value at `id`; 0 when none.
lua_Integer find_member(lua_State* L, int list, int id) {
  list = lua_absindex(L, list);
  id = lua_absindex(L, id);
  const lua_Integer n = luaL_len(L, list);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_geti(L, list, i);
    bool same = false;
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "user_id");
      same = lua_compare(L, -1, id, LUA_OPEQ);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (same) return i;
  }
  return 0;
}

// Sets the user record's field to the flag, when there is a user record.
void set_user_flag(lua_State* L, const char* field, bool value) {
  if (!push_part(L, "user")) return;
  set_flag(L, field, value);
  lua_pop(L, 1);
}

// ---- announcing --------------------------------------------------------------

int raise_changed(lua_State* L) { return dispatch(L); }

// Raises "玩家大厅状态改变" with the reason through the wrapper's dispatch;
// unguarded. Use it as the return expression of a handler.
int announce(lua_State* L, const char* reason) {
  lua_pushcfunction(L, lua::fn<raise_changed>);
  lua_pushstring(L, kChanged);
  lua_pushstring(L, reason);
  return lua::call<done>(L, 2, 0, 0);
}

// The wrapper's own handler of "玩家大厅状态改变" (reason).
int on_changed(lua_State* L) {
  lua_settop(L, 1);
  auto& s = lobby_state(L);
  s.anchors.push(L, s.status);
  framework::log_line(L, host::Level::info, "玩家大厅状态改变, reason: " + lua::to_text(L, 1) +
                                                ", 当前状态: " + framework::json::encode(L, 2));
  return 0;
}

// ---- refreshing ----------------------------------------------------------------

// The reply of one refresh: (0, record). Upvalue: the refresh's number. A
// reply of a refresh older than the one applied last is dropped.
int refreshed(lua_State* L) {
  lua_settop(L, 2);
  auto& s = lobby_state(L);
  const auto number = static_cast<std::uint64_t>(lua_tointeger(L, lua_upvalueindex(1)));
  if (number < s.status_applied) {
    framework::log_line(L, host::Level::debug,
                        "lobby status reply " + std::to_string(number) + " dropped: " +
                            std::to_string(s.status_applied) + " is newer");
    return 0;
  }
  s.status_applied = number;
  s.anchors.set(L, s.status, 2);
  return announce(L, kRefreshed);
}

// Sends the user-status request; its reply replaces the cache.
void refresh(lua_State* L) {
  auto& s = lobby_state(L);
  push_function(L, kRequestFunctions, "user_current_status");
  lua_pushinteger(L, static_cast<lua_Integer>(++s.status_sent));
  lua::push<refreshed>(L, 1);
  lua_call(L, 1, 0);
}

// "登录" (code, ...): a successful login refreshes the cache.
int on_login(lua_State* L) {
  int is_integer = 0;
  if (lua_tointegerx(L, 1, &is_integer) != 0 || !is_integer) return 0;
  refresh(L);
  return 0;
}

// ---- the notifications ---------------------------------------------------------

// "离开队伍" (user_id)
int on_leave_team(lua_State* L) {
  lua_settop(L, 1);
  if (!push_team_members(L)) return 0;  // [id, team, list]
  bool own = false;
  if (push_part(L, "user")) {
    lua_getfield(L, -1, "user_id");
    own = lua_compare(L, -1, 1, LUA_OPEQ);
    lua_pop(L, 1);
  }
  if (own) {
    set_number(L, "team_id", 0);  // on the user record
    push_cache(L);
    lua_pushnil(L);
    lua_setfield(L, -2, "team");
  } else if (const lua_Integer at = find_member(L, 3, 1)) {
    const lua_Integer n = luaL_len(L, 3);
    for (lua_Integer i = at; i < n; ++i) {
      lua_geti(L, 3, i + 1);
      lua_seti(L, 3, i);
    }
    lua_pushnil(L);
    lua_seti(L, 3, n);
  }
  return announce(L, "离开队伍");
}

// "加入队伍" (user_id)
int on_join_team(lua_State* L) {
  lua_settop(L, 1);
  if (!push_team_members(L)) return 0;
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "user_id");
  set_flag(L, "online", true);
  lua_seti(L, 3, luaL_len(L, 3) + 1);
  return announce(L, "加入队伍");
}

// "开始匹配" (params)
int on_match_start(lua_State* L) {
  lua_settop(L, 1);
  if (!push_cache(L)) return 0;
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "match");
  set_user_flag(L, "matching", true);
  return announce(L, "开始匹配");
}

// "匹配成功", "匹配失败", "取消匹配": the match ends. Upvalue: the event's name.
int on_match_finish(lua_State* L) {
  if (!push_cache(L)) return 0;
  lua_getfield(L, -1, "match");
  const bool matching = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (!matching) return 0;
  lua_pushnil(L);
  lua_setfield(L, -2, "match");
  set_user_flag(L, "matching", false);
  return announce(L, lua_tostring(L, lua_upvalueindex(1)));
}

// The console line and log line of a replaced team part: the record at 1 as
// JSON text, and its team id.
void report_team(lua_State* L, const char* what) {
  const std::string json = framework::json::encode(L, 1);
  std::string team_id = "nil";
  if (lua_istable(L, 1)) {
    lua_getfield(L, 1, "team_id");
    team_id = lua::to_text(L, -1);
    lua_pop(L, 1);
  }
  framework::print_line(L, json + "\t" + team_id);
  framework::log_line(L, host::Level::info, std::string(what) + json);
}

// "收到队伍状态通知" (params)
int on_team_status(lua_State* L) {
  lua_settop(L, 1);
  if (!push_cache(L)) return 0;
  report_team(L, "replace team status: ");
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "team");
  return announce(L, "收到队伍状态通知");
}

// "收到队长更换通知" (params with `new_master`)
int on_team_master(lua_State* L) {
  lua_settop(L, 1);
  if (!push_part(L, "team")) return 0;
  report_team(L, "replace team master: ");
  if (lua_istable(L, 1)) lua_getfield(L, 1, "new_master");
  else lua_pushnil(L);
  lua_setfield(L, -2, "master");
  return announce(L, "收到队长更换通知");
}

// "收到本队人员游戏状态更新" (user_id, game_type, session_id)
int on_member_game(lua_State* L) {
  lua_settop(L, 3);
  if (!push_team_members(L)) return 0;  // [id, type, session, team, list]
  if (const lua_Integer at = find_member(L, 5, 1)) {
    lua_geti(L, 5, at);
    lua_pushinteger(L, 0);
    const bool plain_game = lua_compare(L, 2, -1, LUA_OPEQ);
    const bool in_session = !lua_compare(L, 3, -1, LUA_OPEQ);
    lua_pop(L, 1);
    set_flag(L, plain_game ? "gaming" : "middle_gaming", in_session);
  }
  return announce(L, "收到本队人员游戏状态更新");
}

// "收到本队人员匹配状态更新" (user_id, matching)
int on_member_match(lua_State* L) {
  lua_settop(L, 2);
  if (!push_team_members(L)) return 0;  // [id, matching, team, list]
  if (const lua_Integer at = find_member(L, 4, 1)) {
    lua_geti(L, 4, at);
    lua_pushvalue(L, 2);
    lua_setfield(L, -2, "matching");
  }
  return announce(L, "收到本队人员匹配状态更新");
}

int get_lobby_status_cache(lua_State* L) {
  if (!push_cache(L)) return 0;
  return 1;
}

}  // namespace

const luaL_Reg kStatusFunctions[] = {
    {"get_lobby_status_cache", lua::fn<get_lobby_status_cache>},
    {nullptr, nullptr},
};

void register_status_handlers(lua_State* L) {
  auto& s = lobby_state(L);
  push_sample(L);
  s.anchors.set(L, s.status, -1);
  lua_pop(L, 1);
  add_native_handler(L, kChanged, lua::fn<on_changed>);
  add_native_handler(L, "离开队伍", lua::fn<on_leave_team>);
  add_native_handler(L, "加入队伍", lua::fn<on_join_team>);
  add_native_handler(L, "开始匹配", lua::fn<on_match_start>);
  for (const char* event : {"匹配成功", "匹配失败", "取消匹配"}) {
    lua_pushstring(L, event);
    lua::push<on_match_finish>(L, 1);
    add_handler(L, s.events, event, -1);
    lua_pop(L, 1);
  }
  add_native_handler(L, "收到队伍状态通知", lua::fn<on_team_status>);
  add_native_handler(L, "收到队长更换通知", lua::fn<on_team_master>);
  add_native_handler(L, "收到本队人员游戏状态更新", lua::fn<on_member_game>);
  add_native_handler(L, "收到本队人员匹配状态更新", lua::fn<on_member_match>);
  const auto kind = host::ScriptState::of(L).info().kind;
  if (kind == host::StateKind::editor) return;
  add_native_handler(L, "登录", lua::fn<on_login>);
  if (kind == host::StateKind::game && host::ScriptState::of(L).services().lobby) refresh(L);
}

}  // namespace lobby
