/*
 * Runs the scripts of editor pages and hands their results to Lua. load_component makes one
 * environment per call and runs each listed page's `component` script in it, so globals set by one
 * page are visible to the next. Within that environment load_flatten_template runs a page's
 * `template` script the same way. Both go through run_page_script, which checks the name before it
 * builds a path.
 */
#include "gui/package/package_binding.hpp"

#include <string>

#include "framework/module_names.hpp"
#include "gui/declarative/declarative_binding.hpp"
#include "gui/package/page_names.hpp"
#include "gui/ui/ui_state.hpp"
#include "host/editor_host.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// Loads and runs the page's script with the environment at `env`; pushes
// its first result.
void run_page_script(lua_State* L, int env, int page, const char* script) {
  // Made absolute because the pushes below would shift a relative index; load_component passes -1
  // for the page.
  env = lua_absindex(L, env);
  page = lua_absindex(L, page);
  if (lua_type(L, page) != LUA_TSTRING) lua::raise(L, "a page name is a text");
  const std::string name(lua::to_view(L, page));
  if (!gui::package::page_name_allowed(name)) lua::raise(L, "page name refused: " + name);
  auto* editor = host::ScriptState::of(L).services().editor;
  const auto folder = editor ? editor->map_folder() : std::nullopt;
  if (!folder) lua::raise(L, "no map is open in the editor");
  const std::string path = gui::package::page_script_path(*folder, name, script);
  // Mode "t" accepts source text only, so a precompiled chunk is a load error, which is passed on
  // to the caller.
  if (luaL_loadfilex(L, path.c_str(), "t") != LUA_OK) lua_error(L);
  // The first upvalue of a loaded chunk is its _ENV, so this has to happen before the call.
  lua_pushvalue(L, env);
  lua_setupvalue(L, -2, 1);
  lua_call(L, 0, 1);
}

// load_flatten_template(page) -> the page's flat template list. Upvalue:
// the page environment.
int load_flatten_template(lua_State* L) {
  lua_settop(L, 1);
  run_page_script(L, lua_upvalueindex(1), 1, "template");
  const int result = lua_gettop(L);
  lua_getfield(L, result, "get_flatten_template");
  lua_call(L, 0, 1);
  return 1;
}

// Pushes the page environment: the names page scripts see, falling back on
// the globals of the state.
void push_page_environment(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  lua_createtable(L, 0, 8);
  const int env = lua_gettop(L);
  state.load_module(L, module_names::declarative_component);
  const int component = lua_gettop(L);
  lua_pushvalue(L, component);
  lua_setfield(L, env, "component");
  lua_getfield(L, component, "bind");
  lua_setfield(L, env, "bind");
  lua_getfield(L, component, "make_server_method_caller");
  lua_setfield(L, env, "make_server_method_caller");
  lua_settop(L, env);
  ui::push_ref(L, ui::data(L).ui);
  for (const char* type : {"panel", "button", "label"}) {
    lua_getfield(L, -1, type);
    lua_setfield(L, env, type);
  }
  lua_pop(L, 1);
  lua_pushvalue(L, env);
  lua::push<load_flatten_template>(L, 1);
  lua_setfield(L, env, "load_flatten_template");
  // Only `__index` is set: missing names are read from the globals, while a page's own global
  // assignments stay in the environment.
  lua_createtable(L, 0, 1);
  lua_pushglobaltable(L);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, env);
}

// load_component(page names) -> the pages' results, in order.
int load_component(lua_State* L) {
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_newtable(L);
  const int results = 2;
  push_page_environment(L);
  const int env = 3;
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, 1));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, 1, i);
    run_page_script(L, env, -1, "component");
    // A page that returns nothing leaves nil at its position, so results keep the index of their
    // page name.
    lua_rawseti(L, results, i);
    lua_settop(L, env);
  }
  lua_settop(L, results);
  return 1;
}

}  // namespace

int open_page_package(lua_State* L) {
  // The page environment takes `panel`, `button` and `label` from the ui state, so that module is
  // loaded first.
  host::ScriptState::of(L).load(L, module_names::ui);
  lua_createtable(L, 0, 1);
  lua::push<load_component>(L);
  lua_setfield(L, -2, "load_component");
  return 1;
}

}  // namespace framework
