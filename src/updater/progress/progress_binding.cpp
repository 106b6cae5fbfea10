// The progress bindings and the one overlay they drive. The overlay is a
// control tree made once per state when the module first loads, named
// "__loading_progress": the component library's loading icon, a status line
// and the library's slider as a bar. Its bind interface is kept here and
// every binding of the state writes to it; the status line takes the
// library theme's fonts at load and on every theme change. Bindings are
// script-class objects: their counters are fields scripts read, and their
// members may be replaced per object (the update task wraps `set_status` and
// `show`), so the defaults call each other through the object.
#include "updater/progress/progress_binding.hpp"

#include <string>

#include "controls/module_names.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/theme/theme_binding.hpp"
#include "framework/class/class_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/templates.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "updater/modules.hpp"
#include "updater/progress/progress_text.hpp"

namespace updater {

namespace {

namespace kit = controls::kit;
namespace tp = framework::templates;

constexpr char kModuleKey = 0;   // the module's record {ProgressBind, DefaultProgressBind}
constexpr char kOverlayKey = 0;  // the overlay's bind interface
constexpr char kThemeKey = 0;    // the theme subscription, held for the state's life
constexpr const char* kOverlayName = "__loading_progress";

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

}  // namespace

int task_bind_show(lua_State* L) {
  if (lua_toboolean(L, 2)) {
    lua_pushboolean(L, !lua_toboolean(L, 4));
    set_overlay(L, "loading_icon_show");
  }
  return pb_show(L);
}

namespace {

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

void set_static(lua_State* L) {
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
}

// Above the scene's own controls.
void set_draw_level(lua_State* L) {
  lua_pushinteger(L, 15);
  lua_setfield(L, -2, "draw_level");
}

// The status line follows the component library's theme: its regular font
// size and secondary text colour.
void follow_theme(lua_State* L, int theme) {
  lua_getfield(L, theme, "font_size_regular");
  set_overlay(L, "font_size");
  lua_getfield(L, theme, "font_color_secondary");
  set_overlay(L, "font_color");
}

int theme_changed(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  follow_theme(L, 1);
  return 0;
}

// Pushes a node of the library control `key` of the index's `ui` at `controls`.
void control_node(lua_State* L, int controls, const char* key) {
  lua_getfield(L, controls, key);
  kit::component_node(L, -1);
  lua_remove(L, -2);
}

// Pushes the overlay's template; the library's controls of the index at
// `library`.
void push_template(lua_State* L, int library) {
  lua_getfield(L, library, "ui");
  const int controls = lua_gettop(L);

  kit::node(L, "panel");  // the root, filling its parent
  lua_pushliteral(L, "loading_progress");
  lua_setfield(L, -2, "name");
  set_static(L);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  lua_pushinteger(L, 15);
  lua_setfield(L, -2, "z_index");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "show");
  kit::bind_to(L, "show", "show");

  // The loading icon shows until first told otherwise.
  control_node(L, controls, "loading_icon");
  set_static(L);
  kit::bind_props(L, {{"show", "loading_icon_show"}});
  kit::add_child(L);

  kit::node(L, "panel");  // the column at the bottom
  set_static(L);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_text_in(L, "layout", "col_self", "end");
  set_draw_level(L);

  kit::node(L, "label");  // the status line
  set_static(L);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "margin", 10);
  set_draw_level(L);
  kit::set_text_in(L, "font", "align", "start");
  kit::bind_to(L, "text", "status");
  kit::bind_to(L, "font.size", "font_size");
  kit::bind_to(L, "font.color", "font_color");
  kit::add_child(L);

  kit::node(L, "panel");  // the bar and the room after it
  kit::set_in(L, "layout", "grow_width", 1);
  control_node(L, controls, "slider");  // the bar, 0 to 1, without a handle
  set_static(L);
  set_draw_level(L);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "show_handle_bar");
  tp::set_pair(L, "range", 0, 1);
  kit::bind_props(L, {{"value", "progress"}});
  kit::add_child(L);
  kit::node(L, "panel");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::add_child(L);
  kit::add_child(L);  // the bar's row into the column

  kit::add_child(L);  // the column into the root
  lua_remove(L, controls);
}

// Makes the overlay (hidden) of the component library, loaded as a whole
// (its images are found through the search path it adds), keeps the
// overlay's bind interface and has its status line follow the theme for
// the life of the state.
void make_overlay(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  state.load_module(L, controls::module_names::entry);
  const int library = lua_gettop(L);
  state.load_module(L, framework::module_names::ui);
  const int ui = lua_gettop(L);
  push_template(L, library);
  tp::create(L, ui, kOverlayName, 0);
  framework::keep(L, &kOverlayKey);
  lua_pop(L, 4);  // the bind interface, the root, ui, the library

  controls::theme::push_current(L);
  follow_theme(L, lua_gettop(L));
  lua_pop(L, 1);
  lua_pushcfunction(L, lua::fn<theme_changed>);
  controls::theme::subscribe(L, -1);
  framework::keep(L, &kThemeKey);
  lua_pop(L, 2);  // the subscription, the callback
}

void set_members(lua_State* L, const luaL_Reg* members) {
  for (; members->name; ++members) {
    lua_pushcfunction(L, members->func);
    lua_setfield(L, -2, members->name);
  }
}

const luaL_Reg kProgressBind[] = {{"ctor", lua::fn<pb_ctor>},          {"display", lua::fn<pb_nothing>},
                                  {"set_status", lua::fn<pb_nothing>}, {"reset", lua::fn<pb_nothing>},
                                  {"show", lua::fn<pb_show>},          {nullptr, nullptr}};

const luaL_Reg kDefaultProgressBind[] = {{"ctor", lua::fn<dp_ctor>},
                                         {"reset", lua::fn<dp_reset>},
                                         {"set_status", lua::fn<dp_set_status>},
                                         {"display", lua::fn<dp_display>},
                                         {nullptr, nullptr}};

}  // namespace

void push_progress_overlay(lua_State* L) {
  if (!framework::push_kept(L, &kOverlayKey)) {
    host::ScriptState::of(L).load(L, module_names::progress);
    push_overlay(L);
  }
}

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
