#include "controls/text_pattern/pattern_find.hpp"

#include "framework/support/kept.hpp"

namespace controls::text_pattern {

namespace {

const char kFind = 0;

}  // namespace

void push_find(lua_State* L) {
  if (framework::push_kept(L, &kFind)) return;
  // Opening the library gives strings a fresh metatable: theirs is put back.
  lua_pushliteral(L, "");
  if (!lua_getmetatable(L, -1)) lua_pushnil(L);
  const int strings_meta = lua_gettop(L);
  lua_pushcfunction(L, luaopen_string);
  lua_call(L, 0, 1);
  lua_pushliteral(L, "find");
  lua_rawget(L, -2);
  lua_pushvalue(L, strings_meta);
  lua_setmetatable(L, strings_meta - 1);
  lua_replace(L, strings_meta - 1);
  lua_settop(L, strings_meta - 1);
  framework::keep(L, &kFind);
}

}  // namespace controls::text_pattern
