// The facade's messages to the map server: MessagePack records of a type
// and its arguments, the player's forwarded input and the `server` senders.
#include <string>

#include "framework/game/facade.hpp"
#include "framework/base_table.hpp"
#include "framework/support/kept.hpp"
#include "host/msgpack_codec.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::game {

namespace {

const char kSendRecordKey = 0;

// The one record every send writes and packs at once.
void push_send_record(lua_State* L) {
  if (push_kept(L, &kSendRecordKey)) return;
  lua_createtable(L, 0, 2);
  keep(L, &kSendRecordKey);
}

}  // namespace

void send_to_map_server(lua_State* L, std::string_view type, int args) {
  args = lua_absindex(L, args);
  push_send_record(L);
  lua::push(L, type);
  lua_setfield(L, -2, "type");
  lua_pushvalue(L, args);
  lua_setfield(L, -2, "args");
  const std::string bytes = host::msgpack_codec::pack(L, -1);
  lua_pop(L, 1);
  services(L).map_server.send(bytes);
}

// In a game state: sends `type` {player_id = the local player's slot,
// `field` = the value at `value`}. Until the game objects are loaded there
// is no local player (no `local_player`, or it finds none), and nothing is
// sent; the caller's own steps go on all the same.
void forward_input(lua_State* L, const char* type, const char* field, int value) {
  if (!facade(L).game_state) return;
  value = lua_absindex(L, value);
  const int top = lua_gettop(L);
  push_base_member(L, "local_player");
  if (lua_isnil(L, -1)) {
    lua_settop(L, top);
    return;
  }
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    lua_settop(L, top);
    return;
  }
  lua_createtable(L, 0, 2);
  const int record = lua_gettop(L);
  lua_getfield(L, record - 1, "_id");
  lua_setfield(L, record, "player_id");
  lua_pushvalue(L, value);
  lua_setfield(L, record, field);
  send_to_map_server(L, type, record);
  lua_settop(L, top);
}

namespace {

// The sender `server` gives: sender(args).
int server_sender(lua_State* L) {
  lua_settop(L, 1);
  send_to_map_server(L, lua::to_view(L, lua_upvalueindex(1)), 1);
  return 0;
}

// server(type) -> sender
int game_server(lua_State* L) {
  luaL_checkstring(L, 1);
  lua_settop(L, 1);
  lua::push<server_sender>(L, 1);
  return 1;
}

}  // namespace

const luaL_Reg kMapServerMethods[] = {
    {"server", lua::fn<game_server>},
    {nullptr, nullptr},
};

}  // namespace framework::game
