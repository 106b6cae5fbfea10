// Themes are Lua tables scripts read (and the gallery fills): the default
// theme is an empty table reading the defaults and ignoring writes; a named
// theme reads the defaults for what it does not hold. The module's own
// state is one kept table: `defaults`, `default`, `named`, `current` and
// `registry` (callback -> true, weak keys).
#include "controls/theme/theme_binding.hpp"

#include "controls/module_names.hpp"
#include "controls/theme/theme_defaults.hpp"
#include "framework/support/kept.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::theme {

namespace {

const char kModule = 0;
const char kState = 0;

int ignore_write(lua_State*) { return 0; }

void push_state(lua_State* L) {
  if (framework::push_kept(L, &kState)) return;
  host::ScriptState::of(L).load(L, module_names::themes);
  if (!framework::push_kept(L, &kState)) luaL_error(L, "the theme module did not load");
}

// Pushes state[field].
void push_field(lua_State* L, const char* field) {
  push_state(L);
  lua_getfield(L, -1, field);
  lua_remove(L, -2);
}

// A new theme table reading the defaults; `read_only` ignores writes.
void push_new_theme(lua_State* L, bool read_only) {
  lua_newtable(L);
  lua_createtable(L, 0, 2);
  push_field(L, "defaults");
  lua_setfield(L, -2, "__index");
  if (read_only) {
    lua::push<ignore_write>(L);
    lua_setfield(L, -2, "__newindex");
  }
  lua_setmetatable(L, -2);
}

// get_theme(name) -> the default theme without a name, else the named one.
int get_theme(lua_State* L) {
  if (!lua_toboolean(L, 1)) {
    push_field(L, "default");
    return 1;
  }
  lua_settop(L, 1);
  push_field(L, "named");
  lua_pushvalue(L, 1);
  if (lua_rawget(L, 2) != LUA_TNIL) return 1;
  lua_pop(L, 1);
  push_new_theme(L, false);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, -2);
  lua_rawset(L, 2);
  return 1;
}

int get_current_theme(lua_State* L) {
  push_field(L, "current");
  return 1;
}

// Stack while notifying: 1 the new theme, 2 the callbacks, 3 the next position.
int notify_step(lua_State* L, int /*status*/, lua_KContext /*ctx*/) {
  for (;;) {
    lua_settop(L, 3);
    const lua_Integer next = lua_tointeger(L, 3);
    if (lua_rawgeti(L, 2, next) == LUA_TNIL) return 0;
    lua_pushinteger(L, next + 1);
    lua_replace(L, 3);
    lua_pushvalue(L, 1);
    lua_callk(L, 1, 0, 0, &lua::continuation<notify_step>);
  }
}

// change_theme(name): a named theme that exists and is not current becomes
// current; every live subscriber hears of it, a failing one ending the round.
int change_theme(lua_State* L) {
  lua_settop(L, 1);
  if (lua_isnil(L, 1)) return 0;
  push_state(L);
  const int state = 2;
  lua_getfield(L, state, "named");
  lua_pushvalue(L, 1);
  if (lua_rawget(L, -2) == LUA_TNIL) return 0;
  const int theme = lua_gettop(L);
  lua_getfield(L, state, "current");
  if (lua_rawequal(L, -1, theme)) return 0;
  lua_pushvalue(L, theme);
  lua_setfield(L, state, "current");
  lua_createtable(L, 8, 0);
  const int callbacks = lua_gettop(L);
  lua_getfield(L, state, "registry");
  lua_Integer n = 0;
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_rawseti(L, callbacks, ++n);
  }
  lua_pushvalue(L, theme);
  lua_replace(L, 1);
  lua_pushvalue(L, callbacks);
  lua_replace(L, 2);
  lua_settop(L, 2);
  lua_pushinteger(L, 1);
  return notify_step(L, LUA_OK, 0);
}

// The handle's remove. Upvalue: the callback (none for a handle of nothing).
int remove_subscription(lua_State* L) {
  if (lua_isnil(L, lua_upvalueindex(1))) return 0;
  push_field(L, "registry");
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushnil(L);
  lua_rawset(L, -3);
  return 0;
}

int on_theme_change(lua_State* L) {
  lua_settop(L, 1);
  subscribe(L, 1);
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"get_theme", lua::fn<get_theme>},
    {"change_theme", lua::fn<change_theme>},
    {"on_theme_change", lua::fn<on_theme_change>},
    {"get_current_theme", lua::fn<get_current_theme>},
    {nullptr, nullptr},
};

}  // namespace

void push_current(lua_State* L) { push_field(L, "current"); }

void subscribe(lua_State* L, int callback) {
  callback = lua_absindex(L, callback);
  const bool entered = !lua_isnoneornil(L, callback);
  if (entered) {
    push_field(L, "registry");
    lua_pushvalue(L, callback);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  lua_createtable(L, 0, 1);
  if (entered) {
    lua_pushvalue(L, callback);
  } else {
    lua_pushnil(L);
  }
  lua::push<remove_subscription>(L, 1);
  lua_setfield(L, -2, "remove");
}

int open_themes(lua_State* L) {
  if (framework::push_kept(L, &kModule)) return 1;
  lua_createtable(L, 0, 5);
  const int state = lua_gettop(L);
  lua_createtable(L, 0, static_cast<int>(kDefaults.size()));
  for (const Default& d : kDefaults) {
    lua::push(L, d.key);
    if (d.text != nullptr) {
      lua_pushstring(L, d.text);
    } else {
      lua_pushinteger(L, d.number);
    }
    lua_rawset(L, -3);
  }
  lua_setfield(L, state, "defaults");
  framework::keep(L, &kState);
  lua_pop(L, 1);
  push_new_theme(L, true);
  lua_pushvalue(L, -1);
  push_state(L);
  lua_insert(L, -3);
  lua_setfield(L, -3, "default");
  lua_setfield(L, -2, "current");
  lua_newtable(L);
  lua_setfield(L, -2, "named");
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_setfield(L, -2, "registry");
  lua_pop(L, 1);
  luaL_newlib(L, kFunctions);
  framework::keep(L, &kModule);
  return 1;
}

}  // namespace controls::theme
