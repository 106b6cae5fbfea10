#include "framework/wx/wx_binding.hpp"

#include <string>

#include "framework/base_table.hpp"
#include "framework/json/json.hpp"
#include "framework/support/logging.hpp"
#include "framework/wx/bridge_values.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// The payment sequence of the state's bridge; the payments' callbacks
// live in a Lua table beside it.
struct Payments {
  lua_Integer sequence = 0;
};

// The event table of the state's bridge (the one `register` adds to), for
// native modules; the last loading's.
struct BridgeEvents {
  lua::Anchors anchors;
  int slot = 0;
};

host::ScriptState& state_of(lua_State* L) { return host::ScriptState::of(L); }

// The values from `first` to the top as one JSON array text, in their place.
std::string json_of_values(lua_State* L, int first) {
  push_json_array(L, lua_gettop(L) - first + 1);
  std::string text(lua::to_view(L, -1));
  lua_pop(L, 1);
  return text;
}

// What `api` offers the host: (JSON text of the arguments) -> JSON text of
// the list of every result. Upvalue 1: the script's function.
int api_finish(lua_State* L, int, lua_KContext base) {
  push_json_array(L, lua_gettop(L) - static_cast<int>(base));
  return 1;
}

int api_wrapper(lua_State* L) {
  const std::string args(lua::check_view(L, 1));
  lua_settop(L, 0);
  lua_pushvalue(L, lua_upvalueindex(1));
  json::decode(L, args);
  const int count = push_elements(L, 2);
  lua_remove(L, 2);
  return lua::call<api_finish>(L, count, LUA_MULTRET, 0);
}

// Upvalue 1: the API table.
int api(lua_State* L) {
  lua::check_view(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  lua::push<api_wrapper>(L, 1);
  lua_setfield(L, lua_upvalueindex(1), lua_tostring(L, 1));
  return 0;
}

// __index of `on_api`. Upvalue 1: the API table.
int find_api(lua_State* L) {
  lua_settop(L, 2);
  if (lua_type(L, 2) == LUA_TSTRING && lua_getfield(L, lua_upvalueindex(1), lua_tostring(L, 2)) != LUA_TNIL) {
    return 1;
  }
  log_line(L, host::Level::warn,
           "提供给微信的接口 " + lua::to_text(L, 2) + " 尚未实现!");
  lua_pushnil(L);
  return 1;
}

// Calls handler ctx and the ones after it of the list (upvalue 1) with the
// elements of the decoded values at 2.
int dispatch_from(lua_State* L, int, lua_KContext next) {
  lua_settop(L, 2);
  if (lua_rawgeti(L, lua_upvalueindex(1), next) == LUA_TNIL) return 0;
  const int count = push_elements(L, 2);
  return lua::call<dispatch_from>(L, count, 0, next + 1);
}

int dispatch(lua_State* L) {
  const std::string values(lua::check_view(L, 1));
  lua_settop(L, 1);
  json::decode(L, values);
  return dispatch_from(L, LUA_OK, 1);
}

// __index of `on_event`. Upvalue 1: the event table.
int find_event(lua_State* L) {
  lua_settop(L, 2);
  if (lua_type(L, 2) != LUA_TSTRING ||
      lua_getfield(L, lua_upvalueindex(1), lua_tostring(L, 2)) != LUA_TTABLE ||
      lua_rawlen(L, -1) == 0) {
    lua_pushnil(L);
    return 1;
  }
  lua::push<dispatch>(L, 1);
  return 1;
}

// Appends the value on top (popped) to the handlers of `name` in the event
// table at `events`.
void add_handler(lua_State* L, int events, const char* name) {
  events = lua_absindex(L, events);
  luaL_getsubtable(L, events, name);
  lua_insert(L, -2);
  lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
  lua_pop(L, 1);
}

// Upvalue 1: the event table.
int register_handler(lua_State* L) {
  lua::check_view(L, 1);
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  add_handler(L, lua_upvalueindex(1), lua_tostring(L, 1));
  return 0;
}

int send_event(lua_State* L) {
  const std::string name(lua::check_view(L, 1));
  const std::string values = json_of_values(L, 2);
  state_of(L).services().mini_game.send_event(name, values);
  return 0;
}

int call(lua_State* L) {
  const std::string name(lua::check_view(L, 1));
  lua_remove(L, 1);
  return call_mini_game_api(L, name.c_str(), lua_gettop(L));
}

int get_user_info(lua_State* L) {
  lua_settop(L, 0);
  return call_mini_game_api(L, "get_user_info", 0);
}

// The address of the 64-pixel avatar: the size after the last "/" becomes 64.
int avatar(lua_State* L) {
  const std::string_view address = lua::check_view(L, 1);
  const size_t slash = address.rfind('/');
  if (slash == std::string_view::npos) {
    lua_settop(L, 1);
    return 1;
  }
  lua::push(L, std::string(address.substr(0, slash + 1)) + "64");
  return 1;
}

// Upvalue 1: the payments table.
int pay(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "amount");
  int whole = 0;
  const lua_Integer amount = lua_tointegerx(L, -1, &whole);
  if (!whole) lua::raise(L, "the payment amount must be a whole number");
  const lua_Integer sequence = ++state_of(L).data<Payments>().sequence;

  lua_createtable(L, 0, 2);
  lua_getfield(L, 1, "success");
  lua_setfield(L, -2, "success");
  lua_getfield(L, 1, "failed");
  lua_setfield(L, -2, "failed");
  lua_rawseti(L, lua_upvalueindex(1), sequence);

  log_line(L, host::Level::info,
           "微信小游戏请求支付, 金额 [" + std::to_string(amount) + "], 编号 [" +
               std::to_string(sequence) + "].");
  lua_settop(L, 0);
  lua_pushinteger(L, sequence);
  lua_pushinteger(L, amount);
  call_mini_game_api(L, "pay", 2);
  return 0;
}

// Takes payment `sequence` out of the payments table (upvalue 1) and pushes
// its callback `field`; pushes nothing and logs when the number is not
// pending (never issued, or settled already).
bool settle(lua_State* L, lua_Integer sequence, const char* field) {
  if (!take_pending(L, lua_upvalueindex(1), sequence)) {
    log_line(L, host::Level::warn,
             "mini-game payment [" + std::to_string(sequence) + "] is not pending; ignored");
    return false;
  }
  lua_getfield(L, -1, field);
  lua_remove(L, -2);
  return true;
}

lua_Integer sequence_arg(lua_State* L) {
  int whole = 0;
  const lua_Integer sequence = lua_tointegerx(L, 1, &whole);
  if (!whole) luaL_argerror(L, 1, "a payment number");
  return sequence;
}

// Upvalue 1: the payments table.
int pay_success(lua_State* L) {
  const lua_Integer sequence = sequence_arg(L);
  log_line(L, host::Level::info, "微信小游戏支付成功, 编号 [" + std::to_string(sequence) + "].");
  lua_settop(L, 0);
  if (!settle(L, sequence, "success")) return 0;
  return lua::call<lua::no_results>(L, 0, 0, 0);
}

int pay_failed(lua_State* L) {
  const lua_Integer sequence = sequence_arg(L);
  lua_settop(L, 2);
  log_line(L, host::Level::warn, "微信小游戏支付失败, 编号 [" + std::to_string(sequence) + "], [" +
                                     lua::to_text(L, 2) + "]");
  if (!settle(L, sequence, "failed")) return 0;
  lua_pushvalue(L, 2);
  return lua::call<lua::no_results>(L, 1, 0, 0);
}

// A record whose lookups go to `finder` with `table` as its upvalue.
void push_lookup(lua_State* L, int table, lua_CFunction finder) {
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, table);
  lua_pushcclosure(L, finder, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
}

void set_closure(lua_State* L, int target, const char* name, lua_CFunction f, int upvalue) {
  lua_pushvalue(L, upvalue);
  lua_pushcclosure(L, f, 1);
  lua_setfield(L, target, name);
}

}  // namespace

int call_mini_game_api(lua_State* L, const char* name, int nargs) {
  const int first = lua_gettop(L) - nargs + 1;
  const std::string args = json_of_values(L, first);
  const std::string answer = state_of(L).services().mini_game.call_api(name, args);
  json::decode(L, answer);
  if (!lua_istable(L, -1)) {
    lua::raise(L, "the mini-game API " + std::string(name) + " did not answer with a JSON array");
  }
  const int count = push_elements(L, -1);
  lua_remove(L, -1 - count);
  return count;
}

void register_mini_game_handler(lua_State* L, const char* name) {
  auto& bridge = state_of(L).data<BridgeEvents>();
  if (bridge.slot == 0) lua::raise(L, "the mini-game bridge is not loaded");
  bridge.anchors.push(L, bridge.slot);
  lua_insert(L, -2);
  add_handler(L, -2, name);
  lua_pop(L, 1);
}

int open_wx(lua_State* L) {
  state_of(L).data<Payments>() = {};
  lua_newtable(L);
  const int apis = lua_gettop(L);
  lua_newtable(L);
  const int events = lua_gettop(L);
  auto& bridge = state_of(L).data<BridgeEvents>();
  bridge.anchors.set(L, bridge.slot, events);
  lua_newtable(L);
  const int payments = lua_gettop(L);

  lua_newtable(L);
  const int wx = lua_gettop(L);
  set_closure(L, wx, "api", lua::fn<api>, apis);
  push_lookup(L, apis, lua::fn<find_api>);
  lua_setfield(L, wx, "on_api");
  set_closure(L, wx, "register", lua::fn<register_handler>, events);
  push_lookup(L, events, lua::fn<find_event>);
  lua_setfield(L, wx, "on_event");
  lua_pushcfunction(L, lua::fn<send_event>);
  lua_setfield(L, wx, "send_event");
  lua_pushcfunction(L, lua::fn<call>);
  lua_setfield(L, wx, "call");
  set_base_member(L, "wx");

  for (const auto& [event, handler] : {std::pair{"on_pay_success", lua::fn<pay_success>},
                                       std::pair{"on_pay_failed", lua::fn<pay_failed>}}) {
    lua_getfield(L, wx, "register");
    lua_pushstring(L, event);
    lua_pushvalue(L, payments);
    lua_pushcclosure(L, handler, 1);
    lua_call(L, 2, 0);
  }

  lua_createtable(L, 0, 3);
  lua_pushcfunction(L, lua::fn<get_user_info>);
  lua_setfield(L, -2, "get_user_info");
  lua_pushcfunction(L, lua::fn<avatar>);
  lua_setfield(L, -2, "avatar");
  set_closure(L, lua_gettop(L), "pay", lua::fn<pay>, payments);
  return 1;
}

}  // namespace framework
