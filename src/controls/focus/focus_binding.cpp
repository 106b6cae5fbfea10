// All focus changes of one press are decided together at the release of a
// mouse button, by one handler per state that calls the release list: the
// wrappers pressed, and those holding the focus, in the order of their
// latest registration. Unregistering marks an entry; marked entries are
// dropped after the next release.
#include "controls/focus/focus_binding.hpp"

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::set_raw;

// Only the addresses of these two constants are used, as keys for push_kept and keep, so they must
// remain separate objects; the value they hold plays no part.
const char kHandle = 0;
const char kReleaseList = 0;  // {entries = {{fn, removed}...}, trigger}

// Pushes the list of entries.
void push_entries(lua_State* L) {
  framework::push_kept(L, &kReleaseList);
  lua_getfield(L, -1, "entries");
  lua_remove(L, -2);
}

// Sets `removed` on the entry instead of taking it out, because on_release may be walking a
// snapshot that shares the same entry tables. The mark is what stops a later callback of the same
// release from being called.
void unregister(lua_State* L, int callback) {
  callback = lua_absindex(L, callback);
  push_entries(L);
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, -1, i);
    lua_getfield(L, -1, "removed");
    const bool removed = lua_toboolean(L, -1) != 0;
    lua_getfield(L, -2, "fn");
    if (!removed && lua_rawequal(L, -1, callback)) {
      lua_pushboolean(L, 1);
      lua_setfield(L, -4, "removed");
    }
    lua_pop(L, 3);
  }
  lua_pop(L, 1);
}

// An unmarked entry moves to the end; otherwise the callback is appended.
void register_callback(lua_State* L, int callback) {
  // A relative index such as -1 would point at something else once the list is pushed, so it is
  // made absolute first.
  callback = lua_absindex(L, callback);
  push_entries(L);
  const int entries = lua_gettop(L);
  lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, entries));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, entries, i);
    lua_getfield(L, -1, "removed");
    lua_getfield(L, -2, "fn");
    // A marked entry never counts as the same: registering again after an unregister appends a
    // fresh entry, and the marked one stays until the next rebuild.
    const bool same = !lua_toboolean(L, -2) && lua_rawequal(L, -1, callback);
    lua_pop(L, 3);
    if (same) {
      // Closes the gap by shifting down. With A, B, C and A registering again, B goes to 1, C to
      // 2, slot 3 is cleared, n becomes 2 and A is appended at 3.
      for (lua_Integer j = i; j < n; ++j) {
        lua_rawgeti(L, entries, j + 1);
        lua_rawseti(L, entries, j);
      }
      lua_pushnil(L);
      lua_rawseti(L, entries, n);
      --n;
      break;
    }
  }
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, callback);
  lua_setfield(L, -2, "fn");
  lua_rawseti(L, entries, n + 1);
  lua_pop(L, 1);
}

// "鼠标-松开", any button.
int on_release(lua_State* L) {
  lua_settop(L, 0);
  push_entries(L);
  const int entries = 1;
  // The entries as they stand now, each called when its turn comes unless
  // it was marked meanwhile.
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, entries));
  // Slot 2 holds a snapshot of references to the entry tables. Callbacks may register or
  // unregister while it is walked: a mark made by an earlier callback is seen through the shared
  // table, while an entry added meanwhile waits for the next release.
  lua_createtable(L, static_cast<int>(n), 0);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, entries, i);
    lua_rawseti(L, 2, i);
  }
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, 2, i);
    lua_getfield(L, -1, "removed");
    if (!lua_toboolean(L, -1)) {
      lua_getfield(L, -2, "fn");
      lua_call(L, 0, 0);
    }
    lua_settop(L, 2);
  }
  // Rebuilt without the marked entries, in the same order.
  push_entries(L);
  const int now = lua_gettop(L);
  lua_newtable(L);
  lua_Integer kept = 0;
  const lua_Integer m = static_cast<lua_Integer>(lua_rawlen(L, now));
  for (lua_Integer i = 1; i <= m; ++i) {
    lua_rawgeti(L, now, i);
    lua_getfield(L, -1, "removed");
    const bool removed = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    if (removed) {
      lua_pop(L, 1);
    } else {
      lua_rawseti(L, -2, ++kept);
    }
  }
  framework::push_kept(L, &kReleaseList);
  lua_insert(L, -2);
  lua_setfield(L, -2, "entries");
  return 0;
}

void push_release_callback(lua_State* L, int self) {
  push_raw(L, self, "release_callback");
}

bool field_flag(lua_State* L, int self, const char* name) { return framework::raw_flag(L, self, name); }

void set_flag(lua_State* L, int self, const char* name, bool on) {
  lua_pushboolean(L, on);
  set_raw(L, self, name);
}

void raise_with_ui(lua_State* L, int self, const char* event) {
  self = lua_absindex(L, self);
  lua_createtable(L, 0, 1);
  push_raw(L, self, "ui");
  lua_setfield(L, -2, "ui");
  basic::raise_event(L, self, event, true);
}

// Does nothing when the state is unchanged, so events come on a real change alone. The flag is
// written before the event is raised, so a handler that sets the same focus again returns at once
// instead of looping.
void set_focus(lua_State* L, int self, bool focus) {
  self = lua_absindex(L, self);
  if (field_flag(L, self, "focused") == focus) return;
  set_flag(L, self, "focused", focus);
  raise_with_ui(L, self, focus ? "on_focus" : "on_focus_lose");
}

int set_focus_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_focus(L, 1, lua_toboolean(L, 2) != 0);
  return 0;
}

// The wrapper's release callback. Upvalue: the wrapper.
int released(lua_State* L) {
  const int self = lua_upvalueindex(1);
  const bool pressed = field_flag(L, self, "pressed");
  set_focus(L, self, pressed);
  if (pressed) {
    set_flag(L, self, "pressed", false);
  } else {
    push_release_callback(L, self);
    unregister(L, -1);
    lua_pop(L, 1);
  }
  return 0;
}

// The root panel's mouse-down (button). Upvalue: the wrapper.
int pressed(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  set_flag(L, self, "pressed", true);
  // Registering moves the wrapper to the end of the list. If A has the focus and B is pressed, the
  // order is A, B, so A's on_focus_lose comes before B's on_focus.
  push_release_callback(L, self);
  register_callback(L, -1);
  lua_pop(L, 1);
  lua_createtable(L, 0, 2);
  push_raw(L, self, "ui");
  lua_setfield(L, -2, "ui");
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "mouse");
  basic::raise_event(L, self, "on_mouse_down", true);
  return 0;
}

// (value, previous)
int focus_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 2);
  const bool focus = lua_toboolean(L, 1) != 0;
  push_release_callback(L, self);
  // A wrapper focused by the prop must be registered too, otherwise no release would take the
  // focus away again. With `pressed` off, the next release elsewhere ends it.
  if (focus) {
    register_callback(L, -1);
  } else {
    unregister(L, -1);
  }
  lua_pop(L, 1);
  // A false value with no previous one is the starting state and needs no focus change.
  if (focus || !lua_isnil(L, 2)) set_focus(L, self, focus);
  lua_pushboolean(L, focus);
  return 1;
}

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushvalue(L, 1);
  // The closure is made once and stored, since the list finds entries by raw equality; a new
  // closure over the same wrapper would not match the registered one.
  lua::push<released>(L, 1);
  set_raw(L, 1, "release_callback");
  set_flag(L, 1, "focused", false);
  set_flag(L, 1, "pressed", false);
  lua_createtable(L, 0, 5);
  const int props = lua_gettop(L);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "focus", lua::fn<focus_setter>);
  for (const char* name : {"on_focus", "on_focus_lose", "on_mouse_down"}) {
    basic::push_event_prop(L);
    lua_setfield(L, props, name);
  }
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "static", lua::fn<kit::bind_setter>);
  lua_setfield(L, 1, "props");
  kit::node(L, "panel");
  kit::bind_to(L, "static", "static");
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, 1);
  lua::push<pressed>(L, 1);
  lua_setfield(L, -2, "on_mouse_down");
  lua_setfield(L, -2, "event");
  kit::place_children(L, 1, false);
  lua_setfield(L, 1, "template");
  return 0;
}

int on_remove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // The focus is given up first, so a focused wrapper still raises on_focus_lose. Unregistering
  // then keeps its callback from running at a later release, or later in the current one.
  set_focus(L, 1, false);
  push_release_callback(L, 1);
  unregister(L, -1);
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"set_focus", lua::fn<set_focus_method>},
    {"on_remove", lua::fn<on_remove>},
    {nullptr, nullptr},
};

}  // namespace

int open_focus(lua_State* L) {
  if (framework::push_kept(L, &kHandle)) return 1;
  // The list has its own key, apart from the handle. If loading the basic module or declaring the
  // type fails, a second attempt finds the list and does not register another release handler.
  if (!framework::push_kept(L, &kReleaseList)) {
    lua_createtable(L, 0, 2);
    lua_newtable(L);
    lua_setfield(L, -2, "entries");
    lua_pushcfunction(L, lua::fn<framework::events::event_register>);
    framework::push_game_facade(L);
    lua_pushstring(L, "鼠标-松开");
    lua_pushcfunction(L, lua::fn<on_release>);
    lua_call(L, 3, 1);
    lua_setfield(L, -2, "trigger");
    framework::keep(L, &kReleaseList);
  }
  lua_pop(L, 1);
  host::ScriptState::of(L).load_module(L, module_names::basic);
  kit::declare(L, "appui_basic_focus", lua_gettop(L), kOperations);
  // Drops the basic module's value from below the new handle, leaving the handle on top to be kept
  // and returned.
  lua_remove(L, -2);
  framework::keep(L, &kHandle);
  return 1;
}

}  // namespace controls
