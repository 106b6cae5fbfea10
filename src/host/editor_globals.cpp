#include "host/editor_globals.hpp"

#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace host {

namespace {

EditorHost& editor(lua_State* L) {
  EditorHost* editor = ScriptState::of(L).services().editor;
  if (editor == nullptr) luaL_error(L, "no editor host in this state");
  return *editor;
}

int begin_drag(lua_State* L) {
  editor(L).begin_main_window_drag();
  return 0;
}

int end_drag(lua_State* L) {
  editor(L).end_main_window_drag();
  return 0;
}

// Gives upvalue 1: the context's main window, the editor's main frame, or
// the context itself.
int give_upvalue(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

int open_empty(lua_State* L) {
  lua_newtable(L);
  return 1;
}

}  // namespace

void install_editor_globals(lua_State* L) {
  lua_createtable(L, 0, 1);  // the context
  lua_createtable(L, 0, 2);  // its main window
  lua::push<begin_drag>(L);
  lua_setfield(L, -2, "on_begin_drag");
  lua::push<end_drag>(L);
  lua_setfield(L, -2, "on_end_drag");
  lua::push<give_upvalue>(L, 1);
  lua_setfield(L, -2, "GetMainWindow");
  lua::push<give_upvalue>(L, 1);
  lua_setglobal(L, "ImportVornContext");

  lua_newtable(L);  // the main frame
  lua::push<give_upvalue>(L, 1);
  lua_setglobal(L, "GetMainFrame");

  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
  for (const char* name : kEditorModules) {
    lua::push<open_empty>(L);
    lua_setfield(L, -2, name);
  }
  lua_pop(L, 1);
}

}  // namespace host
