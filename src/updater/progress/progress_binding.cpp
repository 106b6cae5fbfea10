// The progress bindings and the one overlay they drive. The overlay is a
// control tree made once per state when the module first loads, named
// "__loading_progress"; its bind interface is kept here, and every binding
// of the state writes to it. Bindings are script-class objects: their
// counters are fields scripts read, and their members may be replaced per
// object (the update task wraps `set_status` and `show`), so the defaults
// call each other through the object.
#include "updater/progress/progress_binding.hpp"

#include <string>

#include "framework/class/class_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/templates.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "updater/progress/progress_text.hpp"

namespace updater {

namespace {

namespace tp = framework::templates;

constexpr char kModuleKey = 0;   // the module's record {ProgressBind, DefaultProgressBind}
constexpr char kOverlayKey = 0;  // the overlay's bind interface
constexpr const char* kOverlayName = "__loading_progress";

// The status line's font until the component library's theme can be
// followed: the size and colour of its regular secondary text.
constexpr double kRegularFontSize = 16;
constexpr const char* kSecondaryFontColor = "#a0a0a0";

struct Counter {
  const char* param;
  const char* field;
};

constexpr Counter kCounters[] = {{"now_downloaded", "_now_downloaded"},
                                 {"total_size", "_total_size"},
                                 {"now_speed", "_now_speed"},
                                 {"installed_count", "_installed_count"},
                                 {"to_install_count", "_to_install_count"}};

void push_overlay(lua_State* L) {
  if (!framework::push_kept(L, &kOverlayKey)) lua::raise(L, "the progress overlay is not made");
}

// Sets `field` of the overlay's bind interface to the value on top (popped).
void set_overlay(lua_State* L, const char* field) {
  push_overlay(L);
  lua_insert(L, -2);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

void show_status(lua_State* L, const std::string& status, double progress) {
  lua::push(L, status);
  set_overlay(L, "status");
  lua_pushnumber(L, progress);
  set_overlay(L, "progress");
}

// Calls self:name() for the object at 1.
void call_method(lua_State* L, const char* name) {
  lua_getfield(L, 1, name);
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
}

// ---- ProgressBind ------------------------------------------------------------

int pb_ctor(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  push_overlay(L);
  lua_setfield(L, 1, "bind");
  return 0;
}

int pb_nothing(lua_State*) { return 0; }

// show(self, show, reason, startup)
int pb_show(lua_State* L) {
  const bool show = lua_toboolean(L, 2);
  const std::string reason = lua::to_text(L, 3);
  framework::log_line(L, host::Level::info,
                      std::string(show ? "progress_show show, reason:" : "progress_show hide, reason:") + reason);
  if (show) show_status(L, progress::kShowing, 0);
  lua_pushboolean(L, show);
  set_overlay(L, "show");
  return 0;
}

// ---- DefaultProgressBind -----------------------------------------------------

int dp_ctor(lua_State* L) {
  pb_ctor(L);
  call_method(L, "reset");
  return 0;
}

int dp_reset(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  for (const Counter& c : kCounters) {
    lua_pushinteger(L, 0);
    lua_setfield(L, 1, c.field);
  }
  return 0;
}

// set_status(self, params)
int dp_set_status(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  for (const Counter& c : kCounters) {
    if (lua_getfield(L, 2, c.param) == LUA_TNIL) {
      lua_pop(L, 1);
      continue;
    }
    lua_setfield(L, 1, c.field);
  }
  call_method(L, "display");
  return 0;
}

double counter(lua_State* L, const char* field) {
  lua_getfield(L, 1, field);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

int dp_display(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const progress::Counters counters{counter(L, "_now_downloaded"), counter(L, "_total_size"),
                                    counter(L, "_now_speed"), counter(L, "_installed_count"),
                                    counter(L, "_to_install_count")};
  const progress::Display shown = progress::display(counters);
  show_status(L, shown.status, shown.progress);
  return 0;
}

// ---- the overlay -------------------------------------------------------------

void set_bind(lua_State* L, const char* property, const char* field) {
  lua_newtable(L);
  tp::set_text(L, property, field);
  lua_setfield(L, -2, "bind");
}

// Makes the overlay (hidden) and keeps its bind interface.
void make_overlay(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  state.load_module(L, framework::module_names::ui);
  const int ui = lua_gettop(L);

  lua_newtable(L);  // the root
  tp::set_text(L, "name", "loading_progress");
  tp::set_flag(L, "static", true);
  lua_newtable(L);
  tp::set_number(L, "grow_width", 1);
  tp::set_number(L, "grow_height", 1);
  lua_setfield(L, -2, "layout");
  tp::set_number(L, "z_index", 15);
  tp::set_flag(L, "show", false);
  set_bind(L, "show", "show");

  lua_newtable(L);  // the loading icon: it shows until first told otherwise
  tp::set_flag(L, "static", true);
  tp::set_flag(L, "show", true);
  tp::set_flag(L, "playing", true);
  tp::set_flag(L, "loop", true);
  lua_newtable(L);
  tp::set_number(L, "width", 64);
  tp::set_number(L, "height", 64);
  lua_setfield(L, -2, "layout");
  set_bind(L, "show", "loading_icon_show");
  tp::construct(L, ui, "sprites");
  lua_rawseti(L, -2, 1);

  lua_newtable(L);  // the column at the bottom
  tp::set_flag(L, "static", true);
  lua_newtable(L);
  tp::set_number(L, "grow_width", 1);
  tp::set_text(L, "direction", "col");
  tp::set_text(L, "col_self", "end");
  lua_setfield(L, -2, "layout");
  tp::set_number(L, "draw_level", 15);

  lua_newtable(L);  // the status line
  tp::set_flag(L, "static", true);
  lua_newtable(L);
  tp::set_number(L, "grow_width", 1);
  tp::set_number(L, "margin", 10);
  lua_setfield(L, -2, "layout");
  tp::set_number(L, "draw_level", 15);
  lua_newtable(L);
  tp::set_text(L, "align", "start");
  lua_setfield(L, -2, "font");
  lua_newtable(L);
  tp::set_text(L, "text", "status");
  lua_newtable(L);
  tp::set_text(L, "size", "font_size");
  tp::set_text(L, "color", "font_color");
  lua_setfield(L, -2, "font");
  lua_setfield(L, -2, "bind");
  tp::construct(L, ui, "label");
  lua_rawseti(L, -2, 1);

  lua_newtable(L);  // the bar and the room after it
  lua_newtable(L);
  tp::set_number(L, "grow_width", 1);
  lua_setfield(L, -2, "layout");
  lua_newtable(L);  // the bar, 0 to 1
  tp::set_flag(L, "static", true);
  tp::set_number(L, "draw_level", 15);
  tp::set_flag(L, "slider_enable", false);
  tp::set_number(L, "progress", 0);
  lua_newtable(L);
  tp::set_number(L, "grow_width", 1);
  tp::set_number(L, "height", 8);
  lua_setfield(L, -2, "layout");
  set_bind(L, "progress", "progress");
  tp::construct(L, ui, "progress");
  lua_rawseti(L, -2, 1);
  lua_newtable(L);
  lua_newtable(L);
  tp::set_number(L, "grow_width", 1);
  tp::set_number(L, "grow_height", 1);
  lua_setfield(L, -2, "layout");
  tp::construct(L, ui, "panel");
  lua_rawseti(L, -2, 2);
  tp::construct(L, ui, "panel");
  lua_rawseti(L, -2, 2);

  tp::construct(L, ui, "panel");
  lua_rawseti(L, -2, 2);
  tp::construct(L, ui, "panel");
  tp::create(L, ui, kOverlayName, 0);
  framework::keep(L, &kOverlayKey);
  lua_pop(L, 3);  // the bind interface, the root, ui

  lua_pushnumber(L, kRegularFontSize);
  set_overlay(L, "font_size");
  lua_pushstring(L, kSecondaryFontColor);
  set_overlay(L, "font_color");
}

void set_members(lua_State* L, const luaL_Reg* members) {
  for (; members->name; ++members) {
    lua_pushcfunction(L, members->func);
    lua_setfield(L, -2, members->name);
  }
}

const luaL_Reg kProgressBind[] = {{"ctor", lua::fn<pb_ctor>},
                                  {"display", lua::fn<pb_nothing>},
                                  {"set_status", lua::fn<pb_nothing>},
                                  {"reset", lua::fn<pb_nothing>},
                                  {"show", lua::fn<pb_show>},
                                  {nullptr, nullptr}};

const luaL_Reg kDefaultProgressBind[] = {{"ctor", lua::fn<dp_ctor>},
                                         {"reset", lua::fn<dp_reset>},
                                         {"set_status", lua::fn<dp_set_status>},
                                         {"display", lua::fn<dp_display>},
                                         {nullptr, nullptr}};

}  // namespace

int open_progress(lua_State* L) {
  if (framework::push_kept(L, &kModuleKey)) return 1;
  make_overlay(L);
  lua_createtable(L, 0, 2);
  const int module = lua_gettop(L);
  lua_pushliteral(L, "ProgressBind");
  framework::push_new_class(L, -1, 0);
  set_members(L, kProgressBind);
  lua_remove(L, -2);
  const int progress_bind = lua_gettop(L);
  lua_pushliteral(L, "DefaultProgressBind");
  framework::push_new_class(L, -1, progress_bind);
  set_members(L, kDefaultProgressBind);
  lua_remove(L, -2);
  lua_setfield(L, module, "DefaultProgressBind");
  lua_setfield(L, module, "ProgressBind");
  framework::keep(L, &kModuleKey);
  return 1;
}

}  // namespace updater
