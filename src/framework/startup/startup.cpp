// The framework start-up: the framework table, the guarded callback tables,
// then the framework's modules in their fixed order. It runs unguarded: an
// error while a member loads stops it there and returns to the host.
#include "framework/startup/startup.hpp"

#include <iterator>
#include <string>

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/guard/guarded_table.hpp"
#include "framework/module_names.hpp"
#include "framework/reload/hot_reload_binding.hpp"
#include "framework/startup/startup_conditions.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

// Loads the module and records it for hot reload.
void include(lua_State* L, const char* name) {
  framework::include(L, name);
  lua_pop(L, 1);
}

// Creates the global table `name` unless present; leaves it on the stack.
void global_table(lua_State* L, const char* name, void (*make)(lua_State*)) {
  if (lua_getglobal(L, name) != LUA_TTABLE) {
    lua_pop(L, 1);
    make(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, name);
  }
}

void new_table(lua_State* L) { lua_newtable(L); }

int callback_info(lua_State* L) {
  lua_createtable(L, 0, 1);
  lua_pushinteger(L, host::ScriptState::of(L).data<CallbackCounter>().calls);
  lua_setfield(L, -2, "callback");
  return 1;
}

int raise_22222(lua_State* L) { lua::raise(L, "22222"); }

// "获取-退出胶囊" (trigger) -> the capsule's root control and bind
// interface. Upvalues: the two.
int capsule_access(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, lua_upvalueindex(2));
  return 2;
}

// The exit capsule of a game map: created as "exit_cap", its outer binds
// `condition_func`, `click_func` and `show` on the props of those names,
// and handed to whoever dispatches "获取-退出胶囊".
void create_exit_capsule(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  const int top = lua_gettop(L);
  state.load_module(L, module_names::exit_capsule);
  lua_createtable(L, 0, 1);
  lua_createtable(L, 0, 3);
  for (const char* field : {"condition_func", "click_func", "show"}) {
    lua_pushstring(L, field);
    lua_setfield(L, -2, field);
  }
  lua_setfield(L, -2, "bind");
  lua_call(L, 1, 1);
  const int capsule = lua_gettop(L);
  log_line(L, host::Level::info, "exit_cap");
  state.load_module(L, module_names::ui);
  lua_getfield(L, -1, "create");
  lua_pushvalue(L, capsule);
  lua_pushstring(L, "exit_cap");
  lua_call(L, 2, 2);
  const int root = lua_gettop(L) - 1;
  lua_pushcfunction(L, lua::fn<events::event_register>);
  push_game_facade(L);
  lua_pushstring(L, "获取-退出胶囊");
  lua_pushvalue(L, root);
  lua_pushvalue(L, root + 1);
  lua::push<capsule_access>(L, 2);
  lua_call(L, 3, 0);
  lua_settop(L, top);
}

// Steps 1-4: the framework table, the game facade and the guarded tables.
// Leaves `base` on the stack.
void set_up_tables(lua_State* L) {
  global_table(L, "base", new_table);
  keep(L, &kFrameworkTableKey);
  const int base = lua_gettop(L);
  lua_newtable(L);
  lua_setfield(L, base, "test");
  lua_pushcfunction(L, lua::fn<report_error>);
  lua_setfield(L, base, "error");

  if (lua_getfield(L, base, "game") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, base, "game");
  }
  host::ScriptState::of(L).load_module(L, module_names::lni_loader);
  lua_setfield(L, -2, "lni");
  lua_pop(L, 1);

  global_table(L, "game_events", safe_callback);
  lua_setfield(L, base, "event");
  global_table(L, "ui_events", safe_callback);
  lua_pop(L, 1);
  lua_pushcfunction(L, lua::fn<callback_info>);
  lua_setfield(L, base, "callback_info");
}

// The game-map data and object model, in its order; the members that the
// hot reload loads again are included.
void load_game_map_model(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  include(L, module_names::game_utility);
  include(L, module_names::game_table);
  state.load(L, module_names::game_eff);
  state.load(L, module_names::game_unit);
  state.load(L, module_names::game_actor);
  state.load(L, module_names::game_player);
  state.load(L, module_names::game_skill);
  state.load(L, module_names::game_buff);
  state.load(L, module_names::game_team);
  state.load(L, module_names::game_group);
  state.load(L, module_names::game_force);
  state.load(L, module_names::game_hashtable);
  state.load(L, module_names::game_array);
  state.load(L, module_names::game_table);
  include(L, module_names::game_server);
  include(L, module_names::game_item);
  include(L, module_names::game_select_hero);
}

// Under `unit_test`: the class module, the six example modules and their
// runner, then `unit_test` of `base` with the examples' tables in order. It
// returns once every example has run up to its first wait.
void start_examples(lua_State* L, int base) {
  auto& state = host::ScriptState::of(L);
  state.load(L, module_names::class_short);
  const int count = static_cast<int>(std::size(module_names::example_modules));
  lua_createtable(L, count, 0);
  for (int i = 0; i < count; ++i) {
    state.load_module(L, module_names::example_modules[i]);
    lua_rawseti(L, -2, i + 1);
  }
  state.load(L, module_names::example_runner);
  lua_getfield(L, base, "unit_test");
  lua_insert(L, -2);
  lua_call(L, 1, 0);
}

void set_fff(lua_State* L, int base) {
  lua_getfield(L, base, "game");
  lua_pushcfunction(L, lua::fn<raise_22222>);
  lua_setfield(L, -2, "fff");
  lua_pop(L, 1);
}

}  // namespace

int open_base(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  log_line(L, host::Level::debug, "==== zu load start ====");
  set_up_tables(L);
  const int base = lua_gettop(L);

  for (const char* name : {module_names::log, module_names::math, module_names::trigger,
                           module_names::event, module_names::timer, module_names::json,
                           module_names::point, module_names::position}) {
    state.load(L, name);
  }
  include(L, module_names::game);
  include(L, module_names::screen);
  include(L, module_names::settings);
  include(L, module_names::shortcut);
  for (const char* name : {module_names::algorithm, module_names::deque_short,
                           module_names::event_deque_short, module_names::try_short,
                           module_names::exception_short, module_names::promise_short}) {
    state.load(L, name);
  }
  if (startup_conditions(state.info(), state.services().args).game_map_model) {
    load_game_map_model(L);
  }
  if (startup_conditions(state.info(), state.services().args).unit_test) start_examples(L, base);
  state.load(L, module_names::ui);
  include(L, module_names::templates);

  log_line(L, host::Level::debug, "==== jy load start ====");
  state.load(L, module_names::p_ui);
  include(L, module_names::error_info);
  include(L, module_names::wx);
  log_line(L, host::Level::info,
           "check wx_lobby:" + state.services().args.value("wx_lobby"));

  if (startup_conditions(state.info(), state.services().args).exit_capsule) {
    create_exit_capsule(L);
  }
  if (startup_conditions(state.info(), state.services().args).game_map_model) {
    state.load(L, module_names::game_pay);
    state.load(L, module_names::game_shell);
  }
  set_fff(L, base);
  state.load(L, module_names::disconnect);
  log_line(L, host::Level::debug, "==== zu & jy load finish ====");
  lua_settop(L, base);
  return 1;
}

}  // namespace framework
