/*
 * Exposes the native JSON reader and writer to Lua, either together in one table or each as the
 * bare function a module returns. Writing shares one EncodeRoom held by the script state, so its
 * buffers are reused between calls.
 */
#include "framework/json/json_binding.hpp"

#include <string>

#include "framework/base_table.hpp"
#include "framework/json/json.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

extern "C" int luaopen_cjson(lua_State* L);

namespace framework {

namespace {

// decode(text, keep_order) -> value
int json_decode(lua_State* L) {
  const std::string_view text = lua::check_view(L, 1);
  json::decode(L, text, lua_toboolean(L, 2));
  return 1;
}

// encode(value) -> text
int json_encode(lua_State* L) {
  // Forces exactly one argument: a missing one becomes nil, and extra ones are dropped.
  lua_settop(L, 1);
  json::push_encoded(L, 1, host::ScriptState::of(L).data<json::EncodeRoom>());
  return 1;
}

}  // namespace

int open_json(lua_State* L) {
  lua_createtable(L, 0, 2);
  lua_pushcfunction(L, lua::fn<json_decode>);
  lua_setfield(L, -2, "decode");
  lua_pushcfunction(L, lua::fn<json_encode>);
  lua_setfield(L, -2, "encode");
  set_base_member(L, "json");
  return 1;
}

int open_json_load(lua_State* L) {
  lua_pushcfunction(L, lua::fn<json_decode>);
  return 1;
}

int open_json_save(lua_State* L) {
  lua_pushcfunction(L, lua::fn<json_encode>);
  return 1;
}

int open_cjson(lua_State* L) {
  lua_settop(L, 0);
  return luaopen_cjson(L);
}

}  // namespace framework
