// Broadcasts between the states of the process: sent as the JSON array of
// the values, received as "广播" with its elements.
#include <string>

#include "framework/game/facade.hpp"
#include "framework/json/json.hpp"
#include "framework/wx/bridge_values.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::game {

namespace {

// send_broadcast(values...): the empty text without values, otherwise the
// JSON array of the values (an absent value in the middle keeps its place).
int game_send_broadcast(lua_State* L) {
  const int count = lua_gettop(L) - 1;
  std::string text;
  if (count > 0) {
    push_json_array(L, count);
    text = lua::to_view(L, -1);
  }
  services(L).app.broadcast(text);
  return 0;
}

// (text): "广播" with the elements of the JSON array, the name first.
int on_broadcast(lua_State* L) {
  const std::string_view text = lua::check_view(L, 1);
  lua_settop(L, 1);
  if (text.empty()) {
    notify(L, "广播", 0);
    return 0;
  }
  json::decode(L, text);
  if (!lua_istable(L, 2)) {
    lua::raise(L, "a broadcast that is not a JSON array: " + std::string(text));
  }
  const int count = push_elements(L, 2);
  notify(L, "广播", count);
  return 0;
}

}  // namespace

const luaL_Reg kBroadcastMethods[] = {
    {"send_broadcast", lua::fn<game_send_broadcast>},
    {nullptr, nullptr},
};

const luaL_Reg kBroadcastCallbacks[] = {
    {"on_broadcast", lua::fn<on_broadcast>},
    {nullptr, nullptr},
};

}  // namespace framework::game
