// A floating option list: a rounded panel of text rows laid over its root
// control beside its target (list_placement), kept there by a 20 ms loop
// while shown, which writes nothing while nothing moves. The check list
// adds a check mark per row, recolours every row on hover, and is placed
// and made opaque one frame after each showing.
#include "controls/select/option_list_binding.hpp"

#include <cmath>
#include <string>

#include "controls/basic/basic_binding.hpp"
#include "controls/library_math/colors.hpp"
#include "controls/module_names.hpp"
#include "controls/select/list_placement.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::raw_flag;
using framework::raw_integer;
using framework::set_raw;
using framework::set_raw_integer;

const char kOptions = 0;
const char kCheck = 0;

enum Status : lua_Integer { kDefault = 0, kSelected = 1, kDisabled = 2 };

bool is_check(lua_State* L, int self) { return raw_flag(L, self, "check_list"); }

lua_Integer row_count(lua_State* L, int self) {
  push_raw(L, self, "rows");
  const lua_Integer n = select::count(L, -1);
  lua_pop(L, 1);
  return n;
}

lua_Integer status_of(lua_State* L, int self, lua_Integer i) {
  push_raw(L, self, "status");
  lua_Integer status = kDefault;
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, i);
    status = lua_tointeger(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return status;
}

double theme_number(lua_State* L, const char* key) {
  select::push_theme(L, key);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

// Pushes the selected rows' background: the accent 20 % toward white.
void push_selected_colour(lua_State* L, int self) {
  select::push_accent(L, self);
  const std::string accent = lua_type(L, -1) == LUA_TSTRING ? lua::to_text(L, -1) : std::string();
  const auto merged = colors::merge(accent, "rgba(255,255,255,0.2)");
  if (merged) {
    lua_pop(L, 1);
    lua::push(L, *merged);
  }
}

void set_option_theme(lua_State* L, int self, lua_Integer i) {
  self = lua_absindex(L, self);
  if (i < 1 || i > row_count(L, self)) return;
  select::push_theme(L, "font_size_regular");
  kit::write_row(L, self, "font_size", i);
  lua::push_number(L, select::row_height(theme_number(L, "font_line_height_regular")));
  lua_pushvalue(L, -1);
  kit::write_row(L, self, "row_height", i);
  kit::write_row(L, self, "label_height", i);
  kit::push_prop(L, self, "background_opacity");
  kit::write_row(L, self, "row_opacity", i);
  const lua_Integer status = status_of(L, self, i);
  select::push_theme(L, status == kDisabled ? "disabled_color" : "font_color_primary");
  kit::write_row(L, self, "text_color", i);
  if (status == kDisabled) {
    select::push_theme(L, "background_color");
  } else if (status == kSelected) {
    push_selected_colour(L, self);
  } else if (i == raw_integer(L, self, "hover_index")) {
    select::push_accent(L, self);
  } else {
    lua_pushstring(L, "rgba(0,0,0,0)");
  }
  kit::write_row(L, self, "row_color", i);
}

void set_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  if (push_raw(L, self, "bind") != LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  select::push_theme(L, "scroll_width");
  kit::write_change(L, self, "scroll_width");
  select::push_theme(L, "background_color");
  kit::write_change(L, self, "background");
  kit::push_prop(L, self, "background_opacity");
  kit::write_change(L, self, "background_opacity");
  const lua_Integer n = row_count(L, self);
  for (lua_Integer i = 1; i <= n; ++i) set_option_theme(L, self, i);
}

void recolour_all(lua_State* L, int self) {
  const lua_Integer n = row_count(L, self);
  for (lua_Integer i = 1; i <= n; ++i) set_option_theme(L, self, i);
}

bool field_flag(lua_State* L, int record, const char* key) {
  if (!lua_istable(L, record)) return false;
  lua_getfield(L, record, key);
  const bool on = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return on;
}

// The check mark of row i from its record.
void refresh_mark(lua_State* L, int self, lua_Integer i) {
  push_raw(L, self, "rows");
  lua_rawgeti(L, -1, i);
  const bool checked = field_flag(L, -1, "checked");
  lua_pop(L, 2);
  lua_pushboolean(L, checked);
  kit::write_row(L, self, "show_checked", i);
}

// ---- placement ---------------------------------------------------------------------


}  // namespace

namespace select {

void apply_spot(lua_State* L, int self, const Spot& spot, double target_w, lua_CFunction again) {
  self = lua_absindex(L, self);
  kit::push_prop(L, self, "width_type");
  const bool automatic = lua_type(L, -1) == LUA_TSTRING && lua::to_text(L, -1) == "auto";
  lua_pop(L, 1);
  if (automatic) {
    kit::read_bind(L, self, "width");
    const bool fitted = lua_tonumber(L, -1) == -1;
    lua_pop(L, 1);
    if (!fitted) {
      lua_pushinteger(L, -1);
      kit::write_change(L, self, "width");
      next_frame(L, self, again);
    }
  } else {
    lua::push_number(L, target_w);
    kit::write_change(L, self, "width");
  }
  lua::push_number(L, spot.height);
  kit::write_change(L, self, "height");
  lua::push_number(L, spot.height - kListPadding);
  kit::write_change(L, self, "scroll_height");
  push_raw(L, self, "placed_at");
  bool same = false;
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, 1);
    lua_rawgeti(L, -2, 2);
    same = lua_tonumber(L, -2) == spot.x && lua_tonumber(L, -1) == spot.top;
    lua_pop(L, 2);
  }
  lua_pop(L, 1);
  if (same) return;
  lua_createtable(L, 2, 0);
  lua::push_number(L, spot.x);
  lua_rawseti(L, -2, 1);
  lua::push_number(L, spot.top);
  lua_rawseti(L, -2, 2);
  lua_pushvalue(L, -1);
  set_raw(L, self, "placed_at");
  kit::write_bind(L, self, "position");
}

bool placement_boxes(lua_State* L, int self, kit::Rect& target, kit::Rect& root, std::optional<double>& own_w) {
  self = lua_absindex(L, self);
  kit::Rect own;
  push_raw(L, self, "ui");
  const bool has_ui = lua_istable(L, -1);
  const bool has_own = has_ui && kit::rect_of(L, -1, own);
  lua_pop(L, 1);
  if (!has_ui) return false;
  kit::push_prop(L, self, "target_ui");
  const bool has_target = kit::rect_of(L, -1, target);
  lua_pop(L, 1);
  push_raw(L, self, "target_root");
  const bool has_root = kit::rect_of(L, -1, root);
  lua_pop(L, 1);
  own_w = has_own ? std::optional<double>(own.w) : std::nullopt;
  return has_target && has_root;
}

void list_set_theme(lua_State* L, int self) { set_theme(L, self); }
void list_set_option_theme(lua_State* L, int self, lua_Integer i) { set_option_theme(L, self, i); }

}  // namespace select

namespace {

int place_later(lua_State* L);

void set_options_rect(lua_State* L, int self) {
  self = lua_absindex(L, self);
  kit::Rect target, root;
  std::optional<double> own_w;
  if (!select::placement_boxes(L, self, target, root, own_w)) return;
  const double wanted = select::list_height(static_cast<double>(row_count(L, self)),
                                            theme_number(L, "font_line_height_regular"));
  const auto spot = select::place_list({target.x, target.y, target.w, target.h}, root.w, root.h, wanted, own_w);
  select::apply_spot(L, self, spot, target.w, lua::fn<place_later>);
}

int place_later(lua_State* L) {
  set_options_rect(L, lua_upvalueindex(1));
  return 0;
}

int loop_tick(lua_State* L) {
  set_options_rect(L, lua_upvalueindex(1));
  return 0;
}

void update_options_pos(lua_State* L, int self, bool shown) {
  self = lua_absindex(L, self);
  if (push_raw(L, self, "pos_trigger") == LUA_TNIL) {
    lua_pop(L, 1);
    if (push_raw(L, self, "ui") == LUA_TNIL) {
      lua_pop(L, 1);
      return;
    }
    lua_pop(L, 1);
    lua_pushvalue(L, self);
    lua_pushcclosure(L, lua::fn<loop_tick>, 1);
    framework::timers::push_loop(L, 20, lua_gettop(L));
    lua_remove(L, -2);
    lua_pushvalue(L, -1);
    set_raw(L, self, "pos_trigger");
    select::auto_remove(L, self);
  } else {
    lua_pop(L, 1);
  }
  select::timer_call(L, self, "pos_trigger", shown ? "resume" : "pause");
}

// ---- rows --------------------------------------------------------------------------

// Row handlers. Upvalues: the list, the row.
int row_enter(lua_State* L) {
  const int self = lua_upvalueindex(1);
  const lua_Integer i = lua_tointeger(L, lua_upvalueindex(2));
  const lua_Integer before = raw_integer(L, self, "hover_index");
  set_raw_integer(L, self, "hover_index", i);
  if (is_check(L, self)) {
    recolour_all(L, self);
  } else {
    set_option_theme(L, self, before);
    set_option_theme(L, self, i);
  }
  return 0;
}

int row_leave(lua_State* L) {
  const int self = lua_upvalueindex(1);
  const lua_Integer before = raw_integer(L, self, "hover_index");
  set_raw_integer(L, self, "hover_index", 0);
  if (is_check(L, self)) {
    recolour_all(L, self);
  } else {
    set_option_theme(L, self, before);
  }
  return 0;
}

// (button, x, y)
int row_click(lua_State* L) {
  const int self = lua_upvalueindex(1);
  const lua_Integer i = lua_tointeger(L, lua_upvalueindex(2));
  lua_settop(L, 1);
  if (status_of(L, self, i) == kDisabled) return 0;
  select::push_ui_payload(L, self);
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "mouse");
  lua_pushinteger(L, i);
  lua_setfield(L, -2, "index");
  select::raise(L, self, "on_click");
  if (!is_check(L, self)) return 0;
  push_raw(L, self, "rows");
  lua_rawgeti(L, -1, i);
  std::string checked = "nil";
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "checked");
    checked = lua::to_text(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
  framework::log_line(L, host::Level::info, "check box click " + std::to_string(i) + " is " + checked);
  refresh_mark(L, self, i);
  return 0;
}

}  // namespace

namespace select {

lua_Integer set_rows(lua_State* L, int self, int list, bool selectable) {
  self = lua_absindex(L, self);
  list = lua_absindex(L, list);
  lua_pushvalue(L, list);
  set_raw(L, self, "rows");
  const lua_Integer n = count(L, list);
  lua_createtable(L, static_cast<int>(n), 0);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, list, i);
    const lua_Integer status = field_flag(L, -1, "disabled")                 ? kDisabled
                               : selectable && field_flag(L, -1, "selected") ? kSelected
                                                                             : kDefault;
    lua_pop(L, 1);
    lua_pushinteger(L, status);
    lua_rawseti(L, -2, i);
  }
  set_raw(L, self, "status");
  set_raw_integer(L, self, "hover_index", 0);
  lua_pushinteger(L, n);
  kit::write_bind(L, self, "array");
  return n;
}

void set_row(lua_State* L, int self, lua_Integer i, int record, lua_CFunction enter, lua_CFunction leave,
             lua_CFunction click) {
  self = lua_absindex(L, self);
  record = lua_absindex(L, record);
  if (lua_istable(L, record)) {
    lua_getfield(L, record, "text");
  } else {
    lua_pushnil(L);
  }
  push_text(L, -1);
  kit::write_row(L, self, "row_text", i);
  lua_pop(L, 1);
  const struct {
    const char* field;
    lua_CFunction handler;
  } handlers[] = {{"row_enter", enter}, {"row_leave", leave}, {"row_click", click}};
  for (const auto& h : handlers) {
    lua_pushvalue(L, self);
    lua_pushinteger(L, i);
    lua_pushcclosure(L, h.handler, 2);
    kit::write_row(L, self, h.field, i);
  }
}

bool row_disabled(lua_State* L, int self, lua_Integer i) { return status_of(L, self, i) == kDisabled; }

}  // namespace select

namespace {

int options_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  if (!lua_istable(L, 1)) {
    lua_newtable(L);
    lua_replace(L, 1);
  }
  const lua_Integer n = select::set_rows(L, self, 1, true);
  const bool check = is_check(L, self);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, 1, i);
    select::set_row(L, self, i, -1, lua::fn<row_enter>, lua::fn<row_leave>, lua::fn<row_click>);
    lua_pop(L, 1);
    if (check) refresh_mark(L, self, i);
  }
  set_theme(L, self);
  return 0;
}

// ---- showing -----------------------------------------------------------------------

int reveal(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_pushinteger(L, 1);
  kit::write_bind(L, self, "opacity");
  if (is_check(L, self)) set_options_rect(L, self);
  return 0;
}

int show_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  const bool show = lua_toboolean(L, 1) != 0;
  if (!show) {
    lua_pushboolean(L, 0);
    kit::write_bind(L, self, "visible");
    update_options_pos(L, self, false);
    return 0;
  }
  if (is_check(L, self)) {
    kit::push_prop(L, self, "target_ui");
    select::push_top_parent(L, -1);
    lua_remove(L, -2);
  } else {
    basic::push_root_ui(L, self);
  }
  set_raw(L, self, "target_root");
  lua_getfield(L, self, "get_z_index");
  lua_pushvalue(L, self);
  lua_call(L, 1, 1);
  kit::write_bind(L, self, "z_index");
  lua_pushboolean(L, 1);
  kit::write_bind(L, self, "visible");
  lua_pushinteger(L, 0);
  kit::write_bind(L, self, "opacity");
  select::next_frame(L, self, lua::fn<reveal>);
  if (!is_check(L, self)) set_options_rect(L, self);
  update_options_pos(L, self, true);
  return 0;
}

int place_setter(lua_State* L) {
  set_options_rect(L, kit::setter_self());
  return 0;
}

int colours_setter(lua_State* L) {
  set_theme(L, kit::setter_self());
  return 0;
}

int style_setter(lua_State* L) { return select::style_value(L, set_theme); }

int theme_changed(lua_State* L) {
  set_theme(L, lua_upvalueindex(1));
  return 0;
}

// ---- template ----------------------------------------------------------------------

}  // namespace

namespace select {

void push_row_column(lua_State* L, const char* name, bool grow) {
  kit::node(L, "panel");
  lua_pushstring(L, name);
  lua_setfield(L, -2, "name");
  set_static(L);
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_text_in(L, "layout", "row_self", "start");
  kit::set_text_in(L, "layout", "col_self", "start");
  kit::set_in(L, "layout", "height", -1);
  kit::set_in(L, "layout", grow ? "grow_width" : "width", grow ? 1 : -1);
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "array");
  kit::bind_to(L, "array", "array");
}

void push_list_frame(lua_State* L, bool transparent) {
  kit::node(L, "panel");  // the root
  set_static(L);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "show");
  if (transparent) {
    lua_pushinteger(L, 0);
    lua_setfield(L, -2, "opacity");
  }
  kit::set_text_in(L, "layout", "row_self", "start");
  kit::set_text_in(L, "layout", "col_self", "start");
  kit::bind_to(L, "show", "visible");
  kit::bind_to(L, "opacity", "opacity");
  kit::bind_to(L, "z_index", "z_index");
  kit::bind_to(L, "layout.position", "position");
  kit::bind_to(L, "layout.width", "width");
  kit::bind_to(L, "layout.height", "height");

  kit::library_node(L, module_names::round_corner);  // the background
  lua_pushinteger(L, 6);
  lua_setfield(L, -2, "radius");
  set_static(L);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::bind_props(L, {{"color", "background"}, {"opacity", "background_opacity"}});
  kit::add_child(L);

  kit::node(L, "panel");  // the scrolling panel
  lua_pushstring(L, "options_scroll");
  lua_setfield(L, -2, "name");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "enable_scroll");
  kit::set_text_in(L, "layout", "col_self", "start");
  kit::set_text_in(L, "layout", "row_self", "start");
  set_sides(L, "margin", 6, 6, 0, 0);
  kit::bind_to(L, "layout.width", "width");
  kit::bind_to(L, "layout.height", "scroll_height");
  kit::bind_to(L, "scroll_width", "scroll_width");

  kit::node(L, "panel");  // the content
  set_static(L);
  kit::set_text_in(L, "layout", "col_self", "start");
  kit::set_text_in(L, "layout", "row_self", "start");
  kit::set_in(L, "layout", "height", -1);
  kit::bind_to(L, "layout.width", "width");

  push_row_column(L, "options_color", true);  // the row backgrounds, which take the pointer
  kit::node(L, "panel");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "static");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::bind_to(L, "layout.height", "row_height");
  kit::bind_to(L, "color", "row_color");
  kit::bind_to(L, "opacity", "row_opacity");
  kit::bind_to(L, "event.on_mouse_enter", "row_enter");
  kit::bind_to(L, "event.on_mouse_leave", "row_leave");
  kit::bind_to(L, "event.on_click", "row_click");
  kit::add_child(L);
  kit::add_child(L);
}

}  // namespace select

namespace {

void push_template(lua_State* L, bool check) {
  select::push_list_frame(L, true);
  if (check) {
    select::push_row_column(L, "options_check", true);
    kit::node(L, "panel");
    select::set_static(L);
    kit::set_in(L, "layout", "grow_width", 1);
    kit::bind_to(L, "layout.height", "label_height");
    kit::node(L, "panel");
    select::set_static(L);
    kit::set_in(L, "layout", "width", 14);
    kit::set_in(L, "layout", "height", 14);
    kit::set_text_in(L, "layout", "row_self", "end");
    select::set_sides(L, "margin", 0, 0, 0, 8);
    lua_pushstring(L, "image/icon/check.png");
    lua_setfield(L, -2, "image");
    kit::bind_to(L, "show", "show_checked");
    kit::add_child(L);
    kit::add_child(L);
    kit::add_child(L);
  }

  select::push_row_column(L, "options_label", false);
  kit::node(L, "label");
  select::set_static(L);
  kit::set_in(L, "layout", "width", -1);
  // The check list's labels start at its edge and leave room for the mark.
  select::set_sides(L, "padding", 0, 0, check ? 0 : 8, check ? 30 : 8);
  kit::set_text_in(L, "font", "align", "left");
  kit::bind_to(L, "layout.height", "label_height");
  kit::bind_to(L, "text", "row_text");
  kit::bind_to(L, "font.size", "font_size");
  kit::bind_to(L, "font.color", "text_color");
  kit::add_child(L);
  kit::add_child(L);

  kit::add_child(L);  // the content into the scrolling panel
  kit::add_child(L);  // the scrolling panel into the root
}

template <bool Check>
int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushboolean(L, Check);
  set_raw(L, 1, "check_list");
  set_raw_integer(L, 1, "hover_index", 0);
  lua_createtable(L, 0, 7);
  const int props = lua_gettop(L);
  lua_newtable(L);
  kit::add_prop(L, 1, props, "options", lua::fn<options_setter>);
  lua_pushboolean(L, 0);
  kit::add_prop(L, 1, props, "show", lua::fn<show_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "width_type", lua::fn<place_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "target_ui", lua::fn<place_setter>);
  basic::push_event_prop(L);
  lua_setfield(L, props, "on_click");
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "background_opacity", lua::fn<colours_setter>);
  lua_setfield(L, 1, "props");
  push_template(L, Check);
  lua_setfield(L, 1, "template");
  return 0;
}

int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  set_theme(L, 1);
  kit::follow_theme(L, 1, lua::fn<theme_changed>);
  return 0;
}

int set_theme_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_theme(L, 1);
  return 0;
}

int set_option_theme_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (lua_isinteger(L, 2)) set_option_theme(L, 1, lua_tointeger(L, 2));
  return 0;
}

int set_options_rect_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_options_rect(L, 1);
  return 0;
}

int update_options_pos_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  update_options_pos(L, 1, lua_toboolean(L, 2) != 0);
  return 0;
}

template <bool Check>
const luaL_Reg kOperations[] = {
    {"define", lua::fn<define<Check>>},
    {"init", lua::fn<init>},
    {"set_theme", lua::fn<set_theme_method>},
    {"set_option_theme", lua::fn<set_option_theme_method>},
    {"set_options_rect", lua::fn<set_options_rect_method>},
    {"update_options_pos", lua::fn<update_options_pos_method>},
    {nullptr, nullptr},
};

}  // namespace

int open_select_options(lua_State* L) {
  return kit::open_on_basic(L, &kOptions, "appui_select_options", kOperations<false>);
}

int open_check_options(lua_State* L) {
  return kit::open_on_basic(L, &kCheck, "appui_check_options", kOperations<true>);
}

}  // namespace controls
