// State messages: a key and one value, packed with the host's MessagePack
// codec and carried by the lobby client to every state, the sender's
// included; received as the lobby event "luaState广播", whose first handler
// routes each message to the callbacks registered for its key.
#include "framework/support/logging.hpp"
#include "host/msgpack_codec.hpp"
#include "lobby/lobby/lobby_binding.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace lobby {

int send_luastate_broadcast(lua_State* L) {
  const std::string_view key = lua::check_view(L, 1);
  lua_settop(L, 2);
  const std::string bytes = host::msgpack_codec::pack(L, 2);
  client(L).send_state_message(host::ScriptState::of(L), key, bytes);
  return 0;
}

namespace {

constexpr const char* kMessageEvent = "luaState广播";

// register_luaState_event(key, callback)
int register_luaState_event(lua_State* L) {
  const std::string_view key = lua::check_view(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  framework::log_line(L, host::Level::debug, "register_luaState_event: " + std::string(key));
  add_handler(L, lobby_state(L).keys, key, 2);
  return 0;
}

// lobby_events.on_luastate_notify(key, bytes, sender)
int on_luastate_notify(lua_State* L) {
  lua_settop(L, 3);
  const std::string key = lua::to_text(L, 1);
  const std::string_view bytes = lua_type(L, 2) == LUA_TSTRING ? lua::to_view(L, 2) : "";
  framework::log_line(L, host::Level::info,
                      "on_luastate_notify, key[" + key + "], #data_str[" +
                          std::to_string(bytes.size()) + "]");
  if (lua_type(L, 2) != LUA_TSTRING) lua::raise(L, "a state message without its bytes");
  // Bytes that do not unpack end the notification before any handler.
  host::msgpack_codec::unpack(L, bytes);
  lobby_state(L).sender = lua_tointeger(L, 3);
  lua_replace(L, 2);
  lua_settop(L, 2);
  lua_pushstring(L, kMessageEvent);
  lua_insert(L, 1);
  return dispatch(L);
}

// The first handler of "luaState广播" (key, data): the key's callbacks, in
// registration order, with the data alone.
int router(lua_State* L) {
  lua_settop(L, 2);
  framework::log_line(L, host::Level::debug, "luaState广播, name: " + lua::to_text(L, 1));
  if (lua_type(L, 1) != LUA_TSTRING) return 0;
  return route(L);
}

}  // namespace

const luaL_Reg kMessageFunctions[] = {
    {"send_luastate_broadcast", lua::fn<send_luastate_broadcast>},
    {"register_luaState_event", lua::fn<register_luaState_event>},
    {nullptr, nullptr},
};

const luaL_Reg kMessageCallbacks[] = {
    {"on_luastate_notify", lua::fn<on_luastate_notify>},
    {nullptr, nullptr},
};

void register_message_handlers(lua_State* L) {
  lua::push<router>(L);
  add_handler(L, lobby_state(L).events, kMessageEvent, -1);
  lua_pop(L, 1);
  register_token_handlers(L);
}

}  // namespace lobby
