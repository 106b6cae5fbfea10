#include "updater/update_broadcast/update_broadcast_binding.hpp"

#include <random>
#include <string>

#include "framework/base_table.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/wx/bridge_values.hpp"
#include "host/script_state.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lobby/modules.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "updater/update_broadcast/request_ids.hpp"

namespace updater {

namespace {

struct Requests {
  std::int64_t count = 0;
  std::int64_t tag = 0;  // the state's part of its ids
};

// The state's id with the lobby client; a state without one takes a
// random tag above the ids the client gives.
std::int64_t tag_of(lua_State* L, Requests& requests) {
  if (requests.tag == 0) {
    host::ScriptState::of(L).load(L, lobby::module_names::lobby);
    requests.tag = lobby::lobby_state(L).id;
    if (requests.tag == 0) requests.tag = (1 << 19) | (std::random_device{}() & 0x7ffff);
  }
  return requests.tag;
}

void send(lua_State* L, const char* name, int value) {
  value = lua_absindex(L, value);
  lua_pushstring(L, name);
  lua_pushvalue(L, value);
  framework::push_json_array(L, 2);
  host::ScriptState::of(L).services().app.broadcast(lua::to_view(L, -1));
  lua_pop(L, 1);
}

// The listener of "update_map_finish" (seq, ok, message) for one request.
// Upvalues: 1 the request's id, 2 on_finish, 3 the listener's trigger.
int on_finish_answer(lua_State* L) {
  if (lua_gettop(L) < 1 || !lua_rawequal(L, 1, lua_upvalueindex(1))) return 0;
  lua_settop(L, 3);
  lua_pushvalue(L, lua_upvalueindex(3));
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "remove");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  } else {
    lua_pop(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  return lua::call<lua::no_results>(L, 2, 0, 0);
}

// start(request)
int start(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  auto& state = host::ScriptState::of(L);
  auto& requests = state.data<Requests>();
  const std::int64_t id =
      update_broadcast::request_id(tag_of(L, requests), ++requests.count);
  lua_pushinteger(L, id);
  lua_setfield(L, 1, "seq");
  if (lua_getfield(L, 1, "on_finish") != LUA_TNIL) {
    const int on_finish = lua_gettop(L);
    lua_pushinteger(L, id);
    lua_pushvalue(L, on_finish);
    lua_pushnil(L);
    lua::push<on_finish_answer>(L, 3);
    const int listener = lua_gettop(L);
    lua_pushcfunction(L, lua::fn<framework::events::game_broadcast>);
    framework::push_game_facade(L);
    lua_pushliteral(L, "update_map_finish");
    lua_pushvalue(L, listener);
    lua_call(L, 3, 1);
    lua_setupvalue(L, listener, 3);
  }
  lua_settop(L, 1);
  send(L, "update_map", 1);
  return 0;
}

// The waiting form's operation: (request, completion).
int start_with(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushvalue(L, 2);
  lua_setfield(L, 1, "on_finish");
  lua_settop(L, 1);
  return start(L);
}

// start_async(request) -> ok, message; in a coroutine.
int start_async(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushcfunction(L, lua::fn<start_with>);
  lua_insert(L, 1);
  return framework::await_call(L);
}

// remove(names)
int remove(lua_State* L) {
  lua_settop(L, 1);
  send(L, "remove_map", 1);
  return 0;
}

const luaL_Reg kFunctions[] = {
    {"start", lua::fn<start>},
    {"start_async", lua::fn<start_async>},
    {"remove", lua::fn<remove>},
    {nullptr, nullptr},
};

}  // namespace

int open_update_broadcast(lua_State* L) {
  lua_createtable(L, 0, 3);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace updater
