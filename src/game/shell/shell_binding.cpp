#include "game/shell/shell_binding.hpp"

#include "framework/game/facade.hpp"
#include "framework/guard/guarded_call.hpp"
#include "game/server/server_binding.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

// "__shell" {code, session}: runs the code and answers "__shell" {ret,
// session}; text that does not compile gets no answer.
int on_shell(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_getfield(L, 1, "code");
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  const std::string_view code = lua::to_view(L, 2);
  if (luaL_loadbufferx(L, code.data(), code.size(), "=(shell)", "t") != LUA_OK) return 0;
  const int status = lua_pcall(L, 0, 1, 0);
  (void)status;  // the result or the error value goes back alike
  const int ret = lua_gettop(L);
  lua_createtable(L, 0, 2);
  const int record = lua_gettop(L);
  lua_pushvalue(L, ret);
  lua_setfield(L, record, "ret");
  lua_getfield(L, 1, "session");
  lua_setfield(L, record, "session");
  framework::game::send_to_map_server(L, "__shell", record);
  return 0;
}

}  // namespace

int open_shell(lua_State* L) {
  push_proto(L);
  if (!lua_istable(L, -1)) lua::raise(L, "`base.proto` is missing: the map-server channel loads first");
  lua_pushliteral(L, "__shell");
  lua_pushcfunction(L, lua::fn<on_shell>);
  lua_settable(L, -3);
  lua_pop(L, 1);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace game
