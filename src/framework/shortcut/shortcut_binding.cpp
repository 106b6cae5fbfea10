// Every operation is called as a method: argument 1 is the record, unused.
#include "framework/shortcut/shortcut_binding.hpp"

#include <string>

#include "framework/base_table.hpp"
#include "framework/named_handlers.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// The shortcut-mapping constant offered to map scripts.
constexpr lua_Integer kTest = 5000;

host::Shortcuts& service(lua_State* L) { return host::ScriptState::of(L).services().shortcuts; }

int shortcut_register(lua_State* L) {
  const std::string name(lua::check_view(L, 2));
  service(L).add(name);
  // A call without a handler gets nil in slot 3 and extra arguments are dropped, so keep_handler()
  // finds a valid slot whatever the script passed.
  lua_settop(L, 3);
  keep_handler(L, name, 3);
  return 0;
}

int shortcut_unregister(lua_State* L) {
  const std::string name(lua::check_view(L, 2));
  service(L).remove(name);
  // nil goes through the same keep_handler() as a registration, taking the place of the function
  // given for this name.
  lua_pushnil(L);
  keep_handler(L, name, -1);
  return 0;
}

int has_registered(lua_State* L) {
  lua_pushboolean(L, service(L).has(lua::check_view(L, 2)));
  return 1;
}

int get_shortcut_pressed(lua_State* L) {
  // A missing or nil third argument reads as false, while 0 counts as true by Lua's rules.
  lua_pushboolean(L, service(L).pressed(lua::check_view(L, 2), lua_toboolean(L, 3) != 0));
  return 1;
}

int lock(lua_State* L) {
  service(L).lock(lua::check_view(L, 2));
  return 0;
}

int unlock(lua_State* L) {
  service(L).unlock(lua::check_view(L, 2));
  return 0;
}

int lock_all(lua_State* L) {
  service(L).lock_all();
  return 0;
}

int unlock_all(lua_State* L) {
  service(L).unlock_all();
  return 0;
}

// (name) from the host; not guarded: a handler's error returns to the host.
int on_shortcut_pressed(lua_State* L) { return call_named_handler(L, 1); }

// The null pair ends the list, so a new operation has to go above it.
const luaL_Reg kShortcut[] = {
    {"register", lua::fn<shortcut_register>},
    {"has_registered", lua::fn<has_registered>},
    {"unregister", lua::fn<shortcut_unregister>},
    {"get_shortcut_pressed", lua::fn<get_shortcut_pressed>},
    {"lock", lua::fn<lock>},
    {"unlock", lua::fn<unlock>},
    {"lock_all", lua::fn<lock_all>},
    {"unlock_all", lua::fn<unlock_all>},
    {nullptr, nullptr},
};

}  // namespace

int open_shortcut(lua_State* L) {
  if (host::ScriptState::of(L).info().kind != host::StateKind::game) return 0;
  push_base(L);
  const int base = lua_gettop(L);
  push_handler_record(L, kShortcut);
  const int handlers = base + 1;
  lua_pushinteger(L, kTest);
  lua_setfield(L, -2, "TEST");
  lua_pushvalue(L, -1);
  lua_setfield(L, base, "shortcut");
  const int record = lua_gettop(L);

  // An existing table is reused, so callbacks already stored in it stay; a global of another type
  // is replaced by a fresh table.
  if (lua_getglobal(L, "shortcut_events") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "shortcut_events");
  }
  // The handlers travel as the callback's one upvalue, so the closure still has them after the
  // stack is cut back below.
  lua_pushvalue(L, handlers);
  lua::push<on_shortcut_pressed>(L, 1);
  lua_setfield(L, -2, "on_shortcut_pressed");
  // Drops the events table so that the record is on top as the single result.
  lua_settop(L, record);
  return 1;
}

}  // namespace framework
