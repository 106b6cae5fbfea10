#include "updater/status/status_binding.hpp"

#include <string>

#include "framework/support/kept.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "updater/status/status_steps.hpp"

namespace updater {

namespace {

constexpr const char* kClass = "Common_Status";
constexpr const char* kStep = "step";

// The current step of the object at 1; raises when it has none or one
// out of range.
int current_step(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushstring(L, kStep);
  lua_rawget(L, 1);
  int is_integer = 0;
  const lua_Integer step = lua_tointegerx(L, -1, &is_integer);
  lua_pop(L, 1);
  if (!is_integer || !status::valid_step(step)) lua::raise(L, "status has no current step");
  return static_cast<int>(step);
}

void set_step(lua_State* L, lua_Integer step) {
  lua_pushstring(L, kStep);
  lua_pushinteger(L, step);
  lua_rawset(L, 1);
}

int st_init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_step(L, status::kFirst);
  return 0;
}

int st_next(lua_State* L) {
  set_step(L, current_step(L) + 1);
  return 0;
}

int st_finish(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_step(L, status::kLast);
  return 0;
}

int st_desc(lua_State* L) {
  lua::push(L, status::kSteps[static_cast<std::size_t>(current_step(L) - 1)].text);
  return 1;
}

int st_progress(lua_State* L) {
  const int step = current_step(L);
  lua_pushnumber(L, status::progress(step, luaL_checknumber(L, 2)));
  return 1;
}

int st_len(lua_State* L) {
  lua_pushinteger(L, status::kLast);
  return 1;
}

const luaL_Reg kMethods[] = {{"init", lua::fn<st_init>},         {"next", lua::fn<st_next>},
                             {"desc", lua::fn<st_desc>},         {"progress", lua::fn<st_progress>},
                             {"finish", lua::fn<st_finish>},     {nullptr, nullptr}};

// Pushes the class: the steps by number and the methods; its metatable is
// the objects' metatable.
void push_class(lua_State* L) {
  if (!framework::push_kept_metatable(L, kClass)) return;
  lua_createtable(L, status::kLast, 5);
  for (int i = 0; i < status::kLast; ++i) {
    lua_createtable(L, 0, 2);
    lua::push(L, status::kSteps[static_cast<std::size_t>(i)].text);
    lua_setfield(L, -2, "text");
    lua_pushnumber(L, status::kSteps[static_cast<std::size_t>(i)].weight);
    lua_setfield(L, -2, "weight");
    lua_rawseti(L, -2, i + 1);
  }
  lua::set_functions(L, kMethods);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, lua::fn<st_len>);
  lua_setfield(L, -2, "__len");
}

int construct(lua_State* L) {
  lua_newtable(L);
  push_class(L);
  lua_setmetatable(L, -2);
  return 1;
}

}  // namespace

int open_status(lua_State* L) {
  lua_pushcfunction(L, lua::fn<construct>);
  return 1;
}

}  // namespace updater
