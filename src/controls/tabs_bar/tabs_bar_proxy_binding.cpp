// `tabs_bar_proxy`: what the editor host drives, one per dock area. It
// keeps the list of tabs, writes it to its strip, and turns a switch into
// hiding and showing windows. Under the editor host, loading the module
// hands the host the making of proxies.
#include "controls/tabs_bar/tabs_bar_proxy_binding.hpp"

#include <optional>
#include <string>

#include "controls/tabs_bar/editor_link.hpp"
#include "controls/tabs_bar/tabs_bar_binding.hpp"
#include "controls/theme/theme_defaults.hpp"
#include "framework/class/class_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "gui/ui/ui_state.hpp"
#include "gui/ui/ui_tree.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::set_raw;

// Only the address is used, as the key the class is kept under.
const char kClass = 0;

host::ControlHost& controls_of(lua_State* L) { return host::ScriptState::of(L).controls(); }

// Whether the proxy still has its strip (destroy has not run).
bool live(lua_State* L, int self) {
  // bind is set near the end of ctor and cleared by destroy, so this one field tells the
  // operations whether they may touch the strip.
  const bool has = push_raw(L, self, "bind") == LUA_TTABLE;
  lua_pop(L, 1);
  return has;
}

// bind[field] = the value on top (popped).
void write_bind(lua_State* L, int self, const char* field) {
  self = lua_absindex(L, self);
  push_raw(L, self, "bind");
  lua_insert(L, -2);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

// Pushes the proxy's own list, making and storing an empty one when there is none. self must not
// be a relative index, since the pushes here move the top.
void push_titles(lua_State* L, int self) {
  if (push_raw(L, self, "title_items") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw(L, self, "title_items");
  }
}

// add_title, remove_title and read_titles change the list in place, then call this to assign the
// same table to bind again.
void write_titles(lua_State* L, int self) {
  push_titles(L, self);
  write_bind(L, self, "title_items");
}

// The window id as text, a number converted; empty for an entry that is no table or an id of
// another type, which show_window then skips.
std::string window_of(lua_State* L, int entry) {
  if (!lua_istable(L, entry)) return {};
  lua_getfield(L, entry, "link_window_id");
  std::string id = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? lua::to_text(L, -1) : "";
  lua_pop(L, 1);
  return id;
}

void show_window(lua_State* L, const std::string& id, bool visible) {
  if (!id.empty()) controls_of(L).show(id, visible);
}

// "title_name" becomes a host call of "get_title_name". Only the first result counts; none, or one
// that is not a string, gives an empty text.
std::string window_text(lua_State* L, const std::string& id, const char* property) {
  const auto values = controls_of(L).call(std::string("get_") + property, id, {});
  if (values.empty()) return {};
  if (const auto* text = std::get_if<std::string>(&values[0])) return *text;
  return {};
}

// The first entry (position in title_items) of the window, 0 for none; with
// `other`, the first entry of any other window.
lua_Integer find_entry(lua_State* L, int self, std::string_view window, bool other) {
  push_titles(L, self);
  const int titles = lua_gettop(L);
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, titles));
  lua_Integer found = 0;
  for (lua_Integer i = 1; i <= n && found == 0; ++i) {
    lua_rawgeti(L, titles, i);
    // With `other` the test is inverted: for entries a, b and window a, position 1 is passed over
    // and 2 is returned.
    if ((window_of(L, lua_gettop(L)) == window) != other) found = i;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return found;
}

void select_entry(lua_State* L, int self, lua_Integer position) {
  push_titles(L, self);
  lua_rawgeti(L, -1, position);
  write_bind(L, self, "selected_item");
  lua_pop(L, 1);
}

// The strip's switch: hide the window left, show the window chosen.
int on_switch(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "from_item");
  show_window(L, window_of(L, lua_gettop(L)), false);
  lua_getfield(L, 1, "to_item");
  show_window(L, window_of(L, lua_gettop(L)), true);
  return 0;
}

// After the frame of an add_title: every entry takes its window's title
// name and icon. Upvalue: the proxy.
int read_titles(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // destroy may have run since add_title queued this call, and writing to a missing bind would
  // raise an error.
  if (!live(L, self)) return 0;
  push_titles(L, self);
  const int titles = lua_gettop(L);
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, titles));
  for (lua_Integer i = 1; i <= n; ++i) {
    if (lua_rawgeti(L, titles, i) == LUA_TTABLE) {
      const std::string id = window_of(L, lua_gettop(L));
      lua::push(L, window_text(L, id, "title_name"));
      lua_setfield(L, -2, "text");
      lua::push(L, window_text(L, id, "title_icon"));
      lua_setfield(L, -2, "icon");
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  write_titles(L, self);
  return 0;
}

// ---- operations ---------------------------------------------------------------

int ctor(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  const std::string dock = lua::to_text(L, 2);
  framework::log_line(L, host::Level::info, "tabs_bar_proxy:ctor " + dock);
  lua_newtable(L);
  set_raw(L, 1, "title_items");
  // The strip, its props bound to the proxy's bind names.
  open_tabs_bar(L);
  lua_createtable(L, 0, 6);
  lua_createtable(L, 2, 0);
  lua_pushinteger(L, 0);
  lua_rawseti(L, -2, 1);
  lua_pushinteger(L, 0);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -2, "position");
  lua_pushinteger(L, 100);
  lua_setfield(L, -2, "width");
  lua_pushinteger(L, 30);
  lua_setfield(L, -2, "height");
  // The lua_setfield after the loop needs exactly one value pushed here, so kDefaults must hold
  // this key once.
  for (const auto& entry : theme::kDefaults) {
    if (entry.key == "dialog_title_bar_color") lua_pushstring(L, entry.text);
  }
  lua_setfield(L, -2, "color");
  lua_createtable(L, 0, 6);
  // Each of these props reads the bind name equal to its own; only "data" differs, reading
  // title_items.
  for (const char* name : {"position", "width", "height", "selected_item", "on_tab_switch"}) {
    lua_pushstring(L, name);
    lua_setfield(L, -2, name);
  }
  lua_pushstring(L, "title_items");
  lua_setfield(L, -2, "data");
  lua_setfield(L, -2, "bind");
  lua_call(L, 1, 1);  // the strip's template node
  lua_pushcfunction(L, lua::fn<framework::ui::ui_create>);
  lua_insert(L, -2);
  lua_call(L, 1, 2);  // root, bind
  // ui_create leaves bind above root, so bind is stored first. write_bind works only from here on.
  set_raw(L, 1, "bind");
  set_raw(L, 1, "ui");
  lua_pushcfunction(L, lua::fn<on_switch>);
  write_bind(L, 1, "on_tab_switch");
  // Attach to the top of the dock area's root, when the host knows it.
  if (const auto root = editor::dock_area_root(L, dock)) {
    framework::ui::push_ref(L, framework::ui::data(L).map);
    lua::push(L, *root);
    lua_gettable(L, -2);
    if (lua_istable(L, -1)) {
      // Climbs to the ancestor that has no parent table. lua_remove drops the child at each step,
      // so the topmost node is on top when the loop ends.
      while (true) {
        if (lua_getfield(L, -1, "parent") != LUA_TTABLE) {
          lua_pop(L, 1);
          break;
        }
        lua_remove(L, -2);
      }
      lua_getfield(L, -1, "add_child");
      lua_insert(L, -2);
      push_raw(L, 1, "ui");
      lua_call(L, 2, 0);
    }
  }
  lua_settop(L, 1);
  return 0;
}

// Takes the strip out of its tree, then clears ui and bind. With bind gone, a second destroy and a
// pending read_titles return without effect.
int destroy(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!live(L, 1)) return 0;
  framework::log_line(L, host::Level::info, "tabs_bar_proxy:destroy");
  if (push_raw(L, 1, "ui") == LUA_TTABLE) {
    lua_getfield(L, -1, "remove");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  } else {
    lua_pop(L, 1);
  }
  lua_pushnil(L);
  set_raw(L, 1, "ui");
  lua_pushnil(L);
  set_raw(L, 1, "bind");
  return 0;
}

// Offsets the point by 3 both ways: (10, 20) is stored as {13, 23}.
int set_position(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!live(L, 1)) return 0;
  const double x = luaL_checknumber(L, 2);
  const double y = luaL_checknumber(L, 3);
  lua_createtable(L, 2, 0);
  lua_pushnumber(L, x + 3);
  lua_rawseti(L, -2, 1);
  lua_pushnumber(L, y + 3);
  lua_rawseti(L, -2, 2);
  write_bind(L, 1, "position");
  return 0;
}

// Stores 200 by 30 as 194 by 32. Both numbers are checked before either is written, so a bad
// argument changes nothing.
int set_size(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!live(L, 1)) return 0;
  const double w = luaL_checknumber(L, 2);
  const double h = luaL_checknumber(L, 3);
  lua_pushnumber(L, w - 6);
  write_bind(L, 1, "width");
  lua_pushnumber(L, h + 2);
  write_bind(L, 1, "height");
  return 0;
}

int select_title(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!live(L, 1)) return 0;
  const std::string window = lua::to_text(L, 2);
  if (const auto at = find_entry(L, 1, window, false)) select_entry(L, 1, at);
  return 0;
}

// Appends without looking for an existing entry, so a window added twice has two entries and the
// first is selected. Text and icon stay blank until read_titles runs.
int add_title(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!live(L, 1)) return 0;
  lua_settop(L, 2);
  push_titles(L, 1);
  lua_createtable(L, 0, 3);
  lua_pushstring(L, "");
  lua_setfield(L, -2, "text");
  lua_pushstring(L, "");
  lua_setfield(L, -2, "icon");
  lua_pushvalue(L, 2);
  lua_setfield(L, -2, "link_window_id");
  lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
  lua_pop(L, 1);
  write_titles(L, 1);
  // Called through Lua so that it finds the proxy and the id at positions 1 and 2 of its own
  // stack. The entry must already be listed, or the search would miss it.
  lua_pushcfunction(L, lua::fn<select_title>);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_call(L, 2, 0);
  // The closure holds the proxy as its upvalue, so the proxy cannot be collected while the call is
  // pending.
  lua_pushcfunction(L, lua::fn<framework::timers::next>);
  lua_pushvalue(L, 1);
  lua::push<read_titles>(L, 1);
  lua_call(L, 1, 0);
  return 0;
}

int remove_title(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!live(L, 1)) return 0;
  const std::string window = lua::to_text(L, 2);
  framework::log_line(L, host::Level::info, "remove title " + window);
  push_raw(L, 1, "bind");
  lua_getfield(L, -1, "selected_item");
  const bool selected_here = lua_istable(L, -1) && window_of(L, lua_gettop(L)) == window;
  lua_pop(L, 2);
  // The selection moves while the entry is still listed, to the first entry of another window:
  // with a, b, c and b selected, it goes to a.
  if (selected_here) {
    if (const auto other = find_entry(L, 1, window, true)) select_entry(L, 1, other);
  }
  const auto at = find_entry(L, 1, window, false);
  if (at == 0) return 0;
  push_titles(L, 1);
  const int titles = lua_gettop(L);
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, titles));
  // Closes the gap so that lua_rawlen stays exact: removing b from a, b, c moves c to position 2,
  // and the nil below clears 3.
  for (lua_Integer i = at; i < n; ++i) {
    lua_rawgeti(L, titles, i + 1);
    lua_rawseti(L, titles, i);
  }
  lua_pushnil(L);
  lua_rawseti(L, titles, n);
  lua_pop(L, 1);
  write_titles(L, 1);
  // A switch may have hidden this window, so it is shown again as its tab goes.
  show_window(L, window, true);
  return 0;
}

int reset(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!live(L, 1)) return 0;
  framework::log_line(L, host::Level::info, "reset tabs_bar_proxy");
  lua_pushnil(L);
  write_bind(L, 1, "title_items");
  return 0;
}

// open_tabs_bar_proxy copies these into the class until it meets the null pair, which must stay
// last.
const luaL_Reg kOperations[] = {
    {"ctor", lua::fn<ctor>},
    {"destroy", lua::fn<destroy>},
    {"set_position", lua::fn<set_position>},
    {"set_size", lua::fn<set_size>},
    {"add_title", lua::fn<add_title>},
    {"remove_title", lua::fn<remove_title>},
    {"select_title", lua::fn<select_title>},
    {"reset", lua::fn<reset>},
    {nullptr, nullptr},
};

// The editor's maker: (dock area id) -> a new proxy. Upvalue: the class.
int make_proxy(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, lua_upvalueindex(1), "new");
  lua_insert(L, 1);
  lua_call(L, 1, 1);
  return 1;
}

}  // namespace

// A repeated call returns the kept class before anything is made or handed to the host again.
int open_tabs_bar_proxy(lua_State* L) {
  if (framework::push_kept(L, &kClass)) return 1;
  auto& state = host::ScriptState::of(L);
  // ctor uses the ui module's data, so that module is loaded before the host gets a maker.
  state.load(L, framework::module_names::ui);
  lua_pushstring(L, "tabs_bar_proxy");
  framework::push_new_class(L, lua_gettop(L), 0);
  lua_remove(L, -2);
  for (const luaL_Reg* op = kOperations; op->name != nullptr; ++op) {
    lua_pushcfunction(L, op->func);
    lua_setfield(L, -2, op->name);
  }
  framework::keep(L, &kClass);
  // The copy becomes make_proxy's upvalue; the class itself stays on the stack as the result once
  // the maker is popped.
  lua_pushvalue(L, -1);
  lua::push<make_proxy>(L, 1);
  editor::provide_tab_strips(L, lua_gettop(L));
  lua_pop(L, 1);
  return 1;
}

}  // namespace controls
