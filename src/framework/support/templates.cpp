/*
 * Builds template records on the Lua stack and turns them into controls. The setters fill the
 * record on top, construct() replaces it by a template, and create() consumes that, leaving the
 * root control with its bind interface above it. The helpers count from the top of the stack, so
 * the order of pushes matters.
 */
#include "framework/support/templates.hpp"

#include "lua/stack.hpp"

namespace framework::templates {

void set_number(lua_State* L, const char* key, double value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, key);
}

void set_text(lua_State* L, const char* key, const char* value) {
  lua_pushstring(L, value);
  lua_setfield(L, -2, key);
}

void set_flag(lua_State* L, const char* key, bool value) {
  lua_pushboolean(L, value);
  lua_setfield(L, -2, key);
}

void set_pair(lua_State* L, const char* key, double a, double b) {
  lua_createtable(L, 2, 0);
  lua_pushnumber(L, a);
  lua_rawseti(L, -2, 1);
  lua_pushnumber(L, b);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -2, key);
}

void set_handler(lua_State* L, const char* event) {
  if (lua_getfield(L, -2, "event") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    // From the top down lie two references to the new table, the function, then the record at -4.
    lua_setfield(L, -4, "event");
  }
  lua_insert(L, -2);
  lua_setfield(L, -2, event);
  lua_pop(L, 1);
}

void construct(lua_State* L, int ui, const char* type) {
  lua_getfield(L, ui, type);
  lua_insert(L, -2);
  lua_call(L, 1, 1);
}

void create(lua_State* L, int ui, std::string_view name, int parent) {
  // Made absolute before anything is pushed; 0 stays as the mark for no parent.
  parent = parent != 0 ? lua_absindex(L, parent) : 0;
  const int templ = lua_gettop(L);
  lua_getfield(L, ui, "create");
  lua_pushvalue(L, templ);
  if (name.empty()) lua_pushnil(L);
  else lua::push(L, name);
  lua_pushnil(L);
  if (parent != 0) lua_pushvalue(L, parent);
  else lua_pushnil(L);
  lua_call(L, 4, 2);
  lua_remove(L, templ);
  if (parent != 0) {  // the new root moves under the parent
    lua_getfield(L, parent, "add_child");
    lua_pushvalue(L, parent);
    // Above the root lie the bind interface, add_child and the parent, which puts the root at -4.
    lua_pushvalue(L, -4);
    lua_call(L, 2, 0);
  }
}

}  // namespace framework::templates
