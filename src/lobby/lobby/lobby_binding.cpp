// The table `Lobby`: its fields, event handlers with handles, the host's
// notifications in `lobby_events` raised as lobby events, and every other
// name forwarded to the host's lobby client.
#include "lobby/lobby/lobby_binding.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/logging.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace lobby {

namespace {

host::ScriptState& script_state(lua_State* L) { return host::ScriptState::of(L); }

// ---- handlers and their handles -----------------------------------------

constexpr const char* kHandleClass = "lobby.event_handle";

// The handle is a plain table holding `name` and `index`, so both are checked again here before
// use. Both values stay on the stack to the end, which keeps the `name` view valid. Removing the
// same handle twice is quiet: the second time the registry gives 0, which counts as held but
// releases nothing.
int handle_remove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "name");
  lua_getfield(L, 1, "index");
  const std::string_view name = lua::to_view(L, -2);
  int is_integer = 0;
  const lua_Integer index = lua_tointegerx(L, -1, &is_integer);
  auto& s = lobby_state(L);
  // The sign is tested before the cast, since a negative index would wrap to a huge slot number.
  const auto held = is_integer && index > 0 && lua_type(L, -2) == LUA_TSTRING
                        ? s.events.remove(name, static_cast<std::size_t>(index))
                        : std::nullopt;
  if (!held) lua::raise(L, "not a handle of a lobby event handler");
  if (*held) s.anchors.release(L, *held);
  return 0;
}

const luaL_Reg kHandleMethods[] = {{"remove", lua::fn<handle_remove>}, {nullptr, nullptr}};

// (name, handler) -> the handle of a new slot.
template <bool Once>
int register_handler(lua_State* L) {
  const std::string_view name = lua::check_view(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  // The function at index 2 is anchored and its key stored in the slot. The first handler of a
  // name gets the handle {name = name, index = 1}, the next one index 2.
  const std::size_t slot = add_handler(L, lobby_state(L).events, name, 2, Once);
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "name");
  lua_pushinteger(L, static_cast<lua_Integer>(slot));
  lua_setfield(L, -2, "index");
  framework::push_record_class(L, kHandleClass, kHandleMethods);
  lua_setmetatable(L, -2);
  return 1;
}

// ---- dispatch -------------------------------------------------------------

// The stack of a walk: [name, values...]; the context of a call is the slot
// being called.
template <EventRegistry LobbyState::*Registry>
int walk_k(lua_State* L, int status, lua_KContext slot);

// Runs after a slot's turn, whether or not it held a handler. Only a slot still carrying its
// once-mark gives a key, so a once-handler that removed itself during its own call is not released
// a second time.
template <EventRegistry LobbyState::*Registry>
void passed(lua_State* L, std::size_t slot) {
  auto& s = lobby_state(L);
  if (const int held = (s.*Registry).passed(lua::to_view(L, 1), slot)) s.anchors.release(L, held);
}

// Calls the handlers from `slot` on with the values above the name. The registry is looked up by
// name again at every step, because a handler may add or remove slots, and a growing vector moves
// its elements. The calls are unguarded: an error in a handler ends the walk, and the later slots
// are not reached.
template <EventRegistry LobbyState::*Registry>
int walk_from(lua_State* L, std::size_t slot) {
  const int top = lua_gettop(L);
  auto& s = lobby_state(L);
  // Slots appended during the walk are visited in the same walk.
  for (; slot <= (s.*Registry).size(lua::to_view(L, 1)); ++slot) {
    if (const int held = (s.*Registry).handler(lua::to_view(L, 1), slot)) {
      // Room for the handler and its top - 1 arguments, which is `top` slots in all.
      luaL_checkstack(L, top, "too many event values");
      s.anchors.push(L, held);
      for (int i = 2; i <= top; ++i) lua_pushvalue(L, i);
      // With [name, a, b] `top` is 3, so the handler gets 2 arguments. Asking for 0 results brings
      // the stack back to `top` for the next slot. If the handler yields, this call does not
      // return here; Lua goes on in `walk_k` with the slot number as context.
      lua_callk(L, top - 1, 0, static_cast<lua_KContext>(slot), &lua::continuation<walk_k<Registry>>);
    }
    passed<Registry>(L, slot);
  }
  return 0;
}

// Finishes the step that the yield cut short, then walks on. If slot 2 yielded, slot 2 is passed
// here and the walk resumes at slot 3. The name and the values are still at the bottom of the
// stack, as `walk_from` expects.
template <EventRegistry LobbyState::*Registry>
int walk_k(lua_State* L, int, lua_KContext slot) {
  const auto at = static_cast<std::size_t>(slot);
  passed<Registry>(L, at);
  return walk_from<Registry>(L, at + 1);
}

// ---- the host's notifications ---------------------------------------------

enum class Field { none, reconnecting_off, logined_off, logined_by_code };

enum class Form {
  plain,        // the text alone
  with_values,  // the text, then the first `logged` values
  format,       // the text with its "%s" replaced by the first values
};

// One row describes a whole callback: the name the host calls, the lobby event raised, the log
// line and the `Lobby` field changed. `logged` counts only with `Form::with_values`; for
// `Form::format` the number of "%s" in the line decides how many values are used.
struct Notice {
  const char* callback;
  const char* event;
  const char* line;
  Form form = Form::plain;
  int logged = 0;
  Field field = Field::none;
  host::Level level = host::Level::info;
};

// The array takes its size from the rows, and the callbacks are generated from that size, so a new
// row is enough to install a new callback.
constexpr std::array kNotices = {
    Notice{"on_start_game_notify", "开始游戏", "开始游戏"},
    Notice{"on_game_connected", "建立游戏连接", "建立游戏连接"},
    Notice{"on_game_disconnected", "断开游戏连接", "断开游戏连接"},
    Notice{"on_game_connect_failed", "游戏连接失败", "游戏连接失败"},
    Notice{"on_game_login_error", "游戏登录异常", "游戏登录异常 error_code: %s", Form::format, 1},
    Notice{"on_join_team_notify", "加入队伍", "加入队伍, user_id: %s", Form::format, 1},
    Notice{"on_leave_team_notify", "离开队伍", "离开队伍"},
    Notice{"on_team_invited_notify", "收到队伍邀请", "收到队伍邀请"},
    Notice{"on_team_current_status_notify", "收到队伍状态通知", "收到队伍状态通知"},
    Notice{"on_team_master_changed_notify", "收到队长更换通知", "收到队长更换通知"},
    Notice{"on_did_enter_foreground", "进入前台", "进入前台"},
    Notice{"on_sync_user_game_status_notify", "收到本队人员游戏状态更新",
           "收到本队人员游戏状态更新", Form::with_values, 3, Field::none, host::Level::debug},
    Notice{"on_sync_user_match_status_notify", "收到本队人员匹配状态更新",
           "收到本队人员匹配状态更新", Form::with_values, 2, Field::none, host::Level::debug},
    Notice{"on_entrance_connected", "已连接", "连接上 entrance", Form::plain, 0,
           Field::reconnecting_off},
    Notice{"on_entrance_disconnected", "断开连接", "与 entrance 断开连接", Form::plain, 0,
           Field::logined_off},
    Notice{"on_entrance_connect_error_catched", "连接错误", "连接 entrance 错误",
           Form::with_values, 2, Field::logined_off},
    Notice{"on_login_response", "登录", "登录", Form::with_values, 1, Field::logined_by_code},
    Notice{"on_login_at_other_place_notify", "异地登录", "异地登录", Form::plain, 0,
           Field::logined_off},
};

// The text with each "%s" replaced by the text form of the next value from
// `first` on (nil past the last).
std::string formatted(lua_State* L, std::string_view format, int first) {
  // Only the format is scanned, so a "%s" inside a value is copied as it is. With the value 7 at
  // `first`, "user_id: %s" becomes "user_id: 7".
  std::string text;
  int next = first;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // The bounds test lets a '%' at the very end pass through as an ordinary character.
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      text += next <= lua_gettop(L) ? lua::to_text(L, next) : "nil";
      ++next;
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

// Leaves the stack as it found it, since the callback's values must still start at index 1 when
// `notice` logs and dispatches them.
void set_field(lua_State* L, const char* field, bool value) {
  push_record(L);
  lua_pushboolean(L, value);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

// Instantiated once per row of `kNotices`. The field is changed first, so handlers already see the
// new value, and the line is logged before the event name goes in below the values. For
// `on_login_response` with (0, "x"), `logined` becomes true, "登录" and 0 are logged, and the
// handlers receive 0 and "x".
template <std::size_t I>
int notice(lua_State* L) {
  constexpr const Notice& n = kNotices[I];
  switch (n.field) {
    case Field::none: break;
    case Field::reconnecting_off: set_field(L, "reconnecting", false); break;
    case Field::logined_off: set_field(L, "logined", false); break;
    case Field::logined_by_code: {
      int is_integer = 0;
      // A missing or non-numeric code also converts to 0, so `is_integer` has to confirm it. The
      // `&&` guarantees that it is read after the call has set it.
      set_field(L, "logined", lua_tointegerx(L, 1, &is_integer) == 0 && is_integer);
      break;
    }
  }
  if (n.form == Form::format) {
    framework::log_line(L, n.level, formatted(L, n.line, 1));
  } else {
    log_values(L, n.level, n.line, 1, n.form == Form::with_values ? n.logged : 0);
  }
  lua_pushstring(L, n.event);
  // Moves the name below the values, giving the [name, values...] layout that the walk needs.
  lua_insert(L, 1);
  return dispatch(L);
}

// (kind, values...): the kind's lobby event, or nothing for another kind.
int on_match_info_changed_notify(lua_State* L) {
  log_values(L, host::Level::info, "收到匹配状态通知");
  // The type test keeps a number or a missing kind from being read as text; such a call is logged
  // and raises no event.
  const std::string_view kind = lua_type(L, 1) == LUA_TSTRING ? lua::to_view(L, 1) : "";
  const char* event = nullptr;
  if (kind == "start") {
    event = "开始匹配";
    std::string op = "nil", map = "nil";
    if (lua_istable(L, 2)) {
      lua_getfield(L, 2, "operator_user_id");
      lua_getfield(L, 2, "map_name");
      op = lua::to_text(L, -2);
      map = lua::to_text(L, -1);
      // The two fields must go before the dispatch, or the handlers would receive them as extra
      // values.
      lua_pop(L, 2);
    }
    framework::log_line(L, host::Level::info, "开始匹配, 操作者: " + op + ", 地图: " + map);
  } else if (kind == "failed") {
    event = "匹配失败";
    // Values start at index 2 here because the kind is at 1.
    framework::log_line(L, host::Level::info, formatted(L, "匹配失败: error_ode: %s", 2));
  } else if (kind == "cancelled") {
    event = "取消匹配";
    framework::log_line(L, host::Level::info, "取消匹配");
  } else if (kind == "success") {
    event = "匹配成功";
    framework::log_line(L, host::Level::info, "匹配成功");
  }
  if (!event) return 0;
  lua_pushstring(L, event);
  // The event name takes the place of the kind, so handlers do not see the kind: ("failed", 12)
  // reaches the handlers of "匹配失败" as just 12.
  lua_replace(L, 1);
  return dispatch(L);
}

// Two entries more than the rows: the match callback, which needs code of its own, and the null
// entry at which `luaL_setfuncs` stops.
template <std::size_t... I>
constexpr auto notice_callbacks(std::index_sequence<I...>) {
  return std::array<luaL_Reg, sizeof...(I) + 2>{
      luaL_Reg{kNotices[I].callback, lua::fn<notice<I>>}...,
      luaL_Reg{"on_match_info_changed_notify", lua::fn<on_match_info_changed_notify>},
      luaL_Reg{nullptr, nullptr}};
}

constexpr auto kNoticeCallbacks = notice_callbacks(std::make_index_sequence<kNotices.size()>());

// ---- forwarding -------------------------------------------------------------

template <void (host::LobbyClient::*Op)()>
int forward_void(lua_State* L) {
  (client(L).*Op)();
  return 0;
}

template <bool (host::LobbyClient::*Op)()>
int forward_bool(lua_State* L) {
  lua_pushboolean(L, (client(L).*Op)());
  return 1;
}

template <void (host::LobbyClient::*Op)(std::string_view)>
int forward_text(lua_State* L) {
  (client(L).*Op)(lua::check_view(L, 1));
  return 0;
}

// (map name): an absent name, as the console's "map" gives without one, is
// passed on as none.
int forward_set_test_map(lua_State* L) {
  // Handles an explicit nil like a missing argument, before the text check in the other branch
  // sees it.
  if (lua_isnoneornil(L, 1)) {
    client(L).set_test_map(std::nullopt);
  } else {
    client(L).set_test_map(lua::check_view(L, 1));
  }
  return 0;
}

int forward_lobby_map_name(lua_State* L) {
  lua::push(L, client(L).lobby_map_name());
  return 1;
}

int forward_set_game_flag(lua_State* L) {
  // Lua truth applies: nil or no argument gives false, while the number 0 gives true.
  client(L).set_game_flag(lua_toboolean(L, 1));
  return 0;
}

// (token type, token): the token is handed on and never written anywhere.
int forward_token_login(lua_State* L) {
  const lua_Integer type = luaL_checkinteger(L, 1);
  client(L).token_login(type, lua::check_view(L, 2));
  return 0;
}

using C = host::LobbyClient;

// Operations that take a value read it from index 1, so scripts call them with a dot; a colon
// would put the table `Lobby` there. The list has no null entry at its end because `forward` walks
// it as an array, so it does not suit `push_function`.
const luaL_Reg kForwards[] = {
    {"lobby_map_name", lua::fn<forward_lobby_map_name>},
    {"set_lobby_map_name", lua::fn<forward_text<&C::set_lobby_map_name>>},
    {"connect_entrance", lua::fn<forward_void<&C::connect_entrance>>},
    {"set_entrance_address", lua::fn<forward_text<&C::set_entrance_address>>},
    {"connect_game_host", lua::fn<forward_void<&C::connect_game_host>>},
    {"set_game_host_address", lua::fn<forward_text<&C::set_game_host_address>>},
    {"set_game_host_port", lua::fn<forward_text<&C::set_game_host_port>>},
    {"set_test_map", lua::fn<forward_set_test_map>},
    {"disconnect", lua::fn<forward_void<&C::disconnect>>},
    {"leave_game", lua::fn<forward_void<&C::leave_game>>},
    {"reset", lua::fn<forward_void<&C::reset>>},
    {"return_to_lobby", lua::fn<forward_void<&C::return_to_lobby>>},
    {"in_game", lua::fn<forward_bool<&C::in_game>>},
    {"in_lobby_map", lua::fn<forward_bool<&C::in_lobby_map>>},
    {"switching", lua::fn<forward_bool<&C::switching>>},
    {"in_no_state", lua::fn<forward_bool<&C::in_no_state>>},
    {"is_guest", lua::fn<forward_bool<&C::is_guest>>},
    {"quick_start", lua::fn<forward_text<&C::quick_start>>},
    {"entrance_connected", lua::fn<forward_bool<&C::entrance_connected>>},
    {"check_network", lua::fn<forward_void<&C::check_network>>},
    {"reset_network", lua::fn<forward_void<&C::reset_network>>},
    {"set_guest_id", lua::fn<forward_text<&C::set_guest_id>>},
    {"set_game_flag", lua::fn<forward_set_game_flag>},
    {"token_login", lua::fn<forward_token_login>},
    {"guest_login", lua::fn<forward_void<&C::guest_login>>},
    {"store_logout", lua::fn<forward_void<&C::store_logout>>},
    {"uses_store_login", lua::fn<forward_bool<&C::uses_store_login>>},
    {"store_login", lua::fn<forward_bool<&C::store_login>>},
    {"mini_game_login", lua::fn<forward_void<&C::mini_game_login>>},
    {"has_old_game_connection", lua::fn<forward_bool<&C::has_old_game_connection>>},
};

// __index (Lobby, name): a new function calling the host's operation of
// that name, or nothing when the host has none.
int forward(lua_State* L) {
  // Reads the service directly instead of through `client`, so that without a lobby client an
  // unknown name reads as nil and raises nothing. Lua asks `__index` only for names the table
  // lacks, so the wrapper's own functions and fields come first.
  const auto* state_client = script_state(L).services().lobby;
  if (!state_client || lua_type(L, 2) != LUA_TSTRING) return 0;
  const std::string_view name = lua::to_view(L, 2);
  for (const luaL_Reg& op : kForwards) {
    if (name != op.name) continue;
    // The host is asked at each read, so a script can test an operation for nil before it calls
    // it.
    if (!state_client->offers(name)) return 0;
    // An upvalue makes each read a closure of its own.
    lua_pushboolean(L, true);
    // A C function without upvalues is a plain value, and two reads of it would compare equal; a
    // closure is a new object each time.
    lua_pushcclosure(L, op.func, 1);
    return 1;
  }
  return 0;
}

// ---- the wrapper's own operations ---------------------------------------------

// Lobby:is_in_game() -> whether a map other than the lobby map is current.
int is_in_game(lua_State* L) {
  // Leaves the record, the map name and the answer on the stack. `in_game` calls this directly and
  // pops exactly three values, so the two must change together.
  push_record(L);
  lua_getfield(L, -1, "current_map_name");
  const std::string current = lua_isstring(L, -1) ? std::string(lua::to_view(L, -1)) : "";
  const auto* c = script_state(L).services().lobby;
  // Without a client, or when the host does not offer the operation, the lobby map is "", and then
  // any current map that has a name counts as a game.
  const std::string lobby_map =
      c && c->offers("lobby_map_name") ? client(L).lobby_map_name() : std::string();
  framework::log_line(L, host::Level::debug, "is_in_game\t" + current + ":" + lobby_map);
  // An empty name means that no map is known yet and gives false, even where the lobby map
  // differs.
  lua_pushboolean(L, !current.empty() && current != lobby_map);
  return 1;
}

int vm_name(lua_State* L) {
  lua::push(L, lobby_state(L).vm_name);
  return 1;
}

// The game event "加载地图" (trigger, map name).
int on_map_load(lua_State* L) {
  // Fixes the stack at two values, so index 2 exists even when no map name was passed. A nil name
  // then clears the field, which `is_in_game` reads as no map.
  lua_settop(L, 2);
  framework::log_line(L, host::Level::debug, "current map\t" + lua::to_text(L, 2));
  push_record(L);
  lua_pushvalue(L, 2);
  lua_setfield(L, -2, "current_map_name");
  return 0;
}

const luaL_Reg kOwnFunctions[] = {
    {"register_event", lua::fn<register_handler<false>>},
    {"register_once", lua::fn<register_handler<true>>},
    {"vm_name", lua::fn<vm_name>},
    {"is_in_game", lua::fn<is_in_game>},
    {nullptr, nullptr},
};

// Builds the table on the first load; later loads refresh its functions.
void build_record(lua_State* L, LobbyState& s) {
  // A reload works on the same anchored table, so references held by scripts stay valid and the
  // three state fields keep their values; only the functions and the metatable are set anew. The
  // table is left on the stack in both branches, as the result of `open_lobby`.
  if (s.record) {
    push_record(L);
  } else {
    lua_createtable(L, 0, 32);
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "current_map_name");
    lua_pushboolean(L, false);
    lua_setfield(L, -2, "reconnecting");
    lua_pushboolean(L, false);
    lua_setfield(L, -2, "logined");
    s.record = s.anchors.hold(L, -1);
  }
  lua::set_functions(L, kOwnFunctions);
  lua::set_functions(L, kRequestFunctions);
  lua::set_functions(L, kMessageFunctions);
  lua::set_functions(L, kStatusFunctions);
  lua_createtable(L, 0, 1);
  lua::push<forward>(L);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
}

void install_callbacks(lua_State* L) {
  // An existing table is extended, so entries under other names survive; any other value of the
  // global is replaced by a new table.
  if (lua_getglobal(L, "lobby_events") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "lobby_events");
  }
  luaL_setfuncs(L, kNoticeCallbacks.data(), 0);
  lua::set_functions(L, kReplyCallbacks);
  lua::set_functions(L, kMessageCallbacks);
  lua_pop(L, 1);
}

void follow_map_loads(lua_State* L) {
  framework::push_base(L);
  // Calls the native registration directly, with the base table's `game`, the event name and the
  // handler. The base table is at -2 because the function was pushed above it. The result is
  // dropped, so the handler is not taken off again from here.
  lua_pushcfunction(L, lua::fn<framework::events::event_register>);
  lua_getfield(L, -2, "game");
  lua_pushstring(L, "加载地图");
  lua::push<on_map_load>(L);
  lua_call(L, 3, 0);
  lua_pop(L, 1);
}

}  // namespace

host::LobbyClient& client(lua_State* L) {
  host::LobbyClient* c = script_state(L).services().lobby;
  if (!c) lua::raise(L, "the host has no lobby client");
  return *c;
}

void push_record(lua_State* L) {
  auto& s = lobby_state(L);
  // The anchor is 0 until `build_record` has run, so a call before the module is loaded raises
  // here.
  if (!s.record) lua::raise(L, "the lobby wrapper is not loaded");
  s.anchors.push(L, s.record);
}

void log_values(lua_State* L, host::Level level, std::string_view text, int first, int last) {
  std::string line(text);
  // Values absent at the end read as nil.
  for (int i = first; i <= last; ++i) {
    if (i > lua_gettop(L)) {
      line += "\tnil";
      continue;
    }
    line += '\t';
    line += lua::to_text(L, i);
  }
  framework::log_line(L, level, line);
}

std::size_t add_handler(lua_State* L, EventRegistry& registry, std::string_view name, int index,
                        bool once) {
  auto& s = lobby_state(L);
  // Handlers of both registries are anchored in the state's one anchor set, which is where
  // `passed` releases them whichever registry is walked.
  return registry.add(name, s.anchors.hold(L, index), once);
}

void add_native_handler(lua_State* L, std::string_view name, lua_CFunction handler) {
  lua_pushcfunction(L, handler);
  // The slot number is not kept, so nothing here can remove the handler later.
  add_handler(L, lobby_state(L).events, name, -1);
  lua_pop(L, 1);
}

int register_event(lua_State* L) { return register_handler<false>(L); }

bool in_game(lua_State* L) {
  is_in_game(L);
  const bool in = lua_toboolean(L, -1);
  lua_pop(L, 3);  // the record, the map name and the answer
  return in;
}

void push_function(lua_State* L, const luaL_Reg* list, std::string_view name) {
  // The list must end with a null name, which is what stops the search.
  for (; list->name; ++list) {
    if (name == list->name) {
      lua_pushcfunction(L, list->func);
      return;
    }
  }
  throw lua::Error("the lobby wrapper has no " + std::string(name));
}

// Slot numbers begin at 1, so this is a walk over the whole list.
int dispatch(lua_State* L) { return walk_from<&LobbyState::events>(L, 1); }

int route(lua_State* L) { return walk_from<&LobbyState::keys>(L, 1); }

int open_lobby(lua_State* L) {
  auto& state = script_state(L);
  auto& s = lobby_state(L);
  // Read before `build_record` sets the anchor. If loading one of the two modules below raises,
  // the anchor is still 0 and the next load starts from the beginning.
  const bool first = s.record == 0;
  if (first) {
    state.load(L, framework::module_names::timer);
    state.load(L, framework::module_names::game);
    s.vm_name = host::kind_name(state.info().kind);
    if (host::LobbyClient* c = state.services().lobby) {
      // The client and the state are stored only after `attach` returns, because the destructor of
      // `LobbyState` detaches as soon as both are set.
      s.id = c->attach(state);
      s.client = c;
      s.state = &state;
    }
  }
  build_record(L, s);
  install_callbacks(L);
  // Registration appends slots, so repeating it on a reload would make each handler run twice per
  // event. It follows the two steps above so that the table and the callbacks exist by the time a
  // handler runs.
  if (first) {
    register_message_handlers(L);
    follow_map_loads(L);
    register_status_handlers(L);
  }
  return 1;
}

}  // namespace lobby
