// The strip places its knob on every change of `value`, `width` or
// `vertical` (scroll_knob), follows the pointer on every UI tick while the
// knob is pressed, and colours its track and knob from the current theme.
#include "controls/scroll_rect/scroll_strip_binding.hpp"

#include <optional>
#include <utility>

#include "controls/round_corner_image/mask_rule.hpp"
#include "controls/scroll_rect/scroll_knob.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/theme/theme_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls {

namespace {

const char kClass = 0;  // the class, one per state

// ---- props and private values --------------------------------------------------

using kit::flag_at;
using kit::number_at;
using kit::private_flag;
using kit::set_number_at;
using kit::set_private_flag;

void set_private_number(lua_State* L, int self, const char* name, double value) {
  self = lua_absindex(L, self);
  lua::push_number(L, value);
  kit::set_private(L, self, name);
}

// The track's length along the strip's axis; nothing before the host made it.
std::optional<double> track_length(lua_State* L, int self, bool vertical) {
  framework::push_raw(L, self, "ui");
  kit::Rect rect;
  const bool known = kit::rect_of(L, -1, rect);
  lua_pop(L, 1);
  if (!known) return std::nullopt;
  return vertical ? rect.h : rect.w;
}

// ---- the knob ------------------------------------------------------------------

void update_slider(lua_State* L, int self) {
  self = lua_absindex(L, self);
  const bool vertical = flag_at(L, self, "vertical");
  const auto layout =
      scroll::place_knob(number_at(L, self, "value"), number_at(L, self, "width"), track_length(L, self, vertical));
  set_number_at(L, self, vertical ? "_value_x" : "_value_y", 1);
  set_number_at(L, self, vertical ? "_width_x" : "_width_y", 1);
  set_number_at(L, self, vertical ? "_value_y" : "_value_x", layout.before);
  set_number_at(L, self, vertical ? "_width_y" : "_width_x", layout.knob);
  lua_pushboolean(L, layout.show);
  lua_setfield(L, self, "_show");
}

void update_vertical(lua_State* L, int self) {
  self = lua_absindex(L, self);
  lua_pushstring(L, flag_at(L, self, "vertical") ? "col" : "row");
  lua_setfield(L, self, "_dir");
}

void set_knob_color(lua_State* L, int self) {
  self = lua_absindex(L, self);
  theme::push_current(L);
  if (private_flag(L, self, "knob_press")) {
    lua_getfield(L, -1, "background_color3");
  } else if (private_flag(L, self, "knob_hover")) {
    lua_getfield(L, self, "style");
    lua_gettable(L, -2);
  } else {
    lua_getfield(L, -1, "icon_color_secondary");
  }
  lua_setfield(L, self, "_knob_color");
  lua_pop(L, 1);
}

void set_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  theme::push_current(L);
  lua_getfield(L, -1, "background_color1");
  lua_setfield(L, self, "_color");
  lua_pop(L, 1);
  set_knob_color(L, self);
}

// ---- the knob's mouse handlers and the theme's notices ---------------------------

// Mouse-enter, mouse-leave and the click (the release that ends a drag) set
// or clear a private flag and recolour. Upvalues: the strip, the flag's
// name, the value it takes.
int knob_flag(lua_State* L) {
  const int self = lua_upvalueindex(1);
  set_private_flag(L, self, lua_tostring(L, lua_upvalueindex(2)), lua_toboolean(L, lua_upvalueindex(3)) != 0);
  set_knob_color(L, self);
  return 0;
}

// Upvalue: the strip.
int knob_down(lua_State* L) {
  const int self = lua_upvalueindex(1);
  const auto mouse = host::ScriptState::of(L).services().screen.mouse();
  set_private_flag(L, self, "knob_press", true);
  set_private_number(L, self, "mouse_x", mouse.x);
  set_private_number(L, self, "mouse_y", mouse.y);
  set_private_number(L, self, "old_value", number_at(L, self, "value"));
  // Each drag compares its offsets afresh: one kept from the last drag
  // would swallow a first move of the same length.
  set_private_number(L, self, "last_delta", 0);
  set_knob_color(L, self);
  return 0;
}

// Upvalue: the strip.
int theme_changed(lua_State* L) {
  set_theme(L, lua_upvalueindex(1));
  return 0;
}

// ---- methods: (strip, ...) ---------------------------------------------------------

int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  update_vertical(L, 1);
  update_slider(L, 1);
  kit::set_flag_handler(L, 1, "_on_enter", lua::fn<knob_flag>, "knob_hover", true);
  kit::set_flag_handler(L, 1, "_on_leave", lua::fn<knob_flag>, "knob_hover", false);
  kit::set_flag_handler(L, 1, "_on_up", lua::fn<knob_flag>, "knob_press", false);
  lua_pushvalue(L, 1);
  lua::push<knob_down>(L, 1);
  lua_setfield(L, 1, "_on_down");
  kit::push_private(L, 1, "theme_handles");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    kit::set_private(L, 1, "theme_handles");
  }
  const int handles = lua_gettop(L);
  lua_pushvalue(L, 1);
  lua::push<theme_changed>(L, 1);
  theme::subscribe(L, -1);
  lua_rawseti(L, handles, static_cast<lua_Integer>(lua_rawlen(L, handles)) + 1);
  lua_settop(L, 1);
  set_theme(L, 1);
  return 0;
}

int on_destroy(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  kit::push_private(L, 1, "theme_handles");
  if (!lua_istable(L, 2)) return 0;
  lua_newtable(L);
  kit::set_private(L, 1, "theme_handles");
  for (lua_Integer i = 1; lua_rawgeti(L, 2, i) != LUA_TNIL; ++i) {
    framework::call_method(L, -1, "remove", 0);
    lua_pop(L, 1);
  }
  return 0;
}

// (strip, elapsed): while the knob is pressed the value follows the
// pointer over the free length of the track.
int update(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  if (!private_flag(L, 1, "knob_press")) return 0;
  const bool vertical = flag_at(L, 1, "vertical");
  const auto mouse = host::ScriptState::of(L).services().screen.mouse();
  kit::push_private(L, 1, vertical ? "mouse_y" : "mouse_x");
  const double offset = (vertical ? mouse.y : mouse.x) - lua_tonumber(L, -1);
  kit::push_private(L, 1, "last_delta");
  if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == offset) return 0;
  set_private_number(L, 1, "last_delta", offset);
  kit::push_private(L, 1, "old_value");
  const double kept = lua_tonumber(L, -1);
  const auto value = scroll::dragged(kept, offset, number_at(L, 1, "width"), track_length(L, 1, vertical));
  if (value) set_number_at(L, 1, "value", *value);
  return 0;
}

int set_theme_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_theme(L, 1);
  return 0;
}

int set_knob_color_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_knob_color(L, 1);
  return 0;
}

int update_slider_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  update_slider(L, 1);
  return 0;
}

int update_vertical_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  update_vertical(L, 1);
  return 0;
}

// (strip, track width, track height) -> the knob's share of the track.
int get_width_percent(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const bool vertical = flag_at(L, 1, "vertical");
  const int side = vertical ? 3 : 2;
  std::optional<double> length;
  if (lua_type(L, side) == LUA_TNUMBER) length = lua_tonumber(L, side);
  lua::push_number(L, scroll::knob_fraction(number_at(L, 1, "width"), length));
  return 1;
}

// ---- events: (strip, new value) ----------------------------------------------------

int placement_changed(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  update_slider(L, 1);
  return 0;
}

int vertical_changed(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  update_vertical(L, 1);
  update_slider(L, 1);
  return 0;
}

// ---- the class -----------------------------------------------------------------------

void set_text(lua_State* L, const char* key, const char* value) {
  lua_pushstring(L, value);
  lua_setfield(L, -2, key);
}

// image = the round-corner mask of `radius`, drawn with a border of as
// many pixels on every side, on the node on top.
void round_image(lua_State* L, int radius) {
  lua::push(L, masks::mask_image(masks::mask_radius(radius)));
  lua_setfield(L, -2, "image");
  lua_createtable(L, 4, 0);
  for (int side = 1; side <= 4; ++side) {
    lua_pushinteger(L, radius);
    lua_rawseti(L, -2, side);
  }
  lua_setfield(L, -2, "border");
}

void push_template(lua_State* L) {
  kit::node(L, "panel");  // the track
  kit::tag(L, "slider_bg");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::set_text_in(L, "layout", "row_content", "start");
  kit::set_text_in(L, "layout", "col_content", "start");
  kit::mark(L, "layout.direction", "_dir");
  round_image(L, 4);
  kit::mark(L, "color", "_color");
  kit::mark(L, "show", "_show");

  kit::node(L, "panel");  // the space before the knob
  kit::tag(L, "slider_placeholder");
  kit::mark(L, "layout.grow_width", "_value_x");
  kit::mark(L, "layout.grow_height", "_value_y");
  kit::add_child(L);

  kit::node(L, "panel");  // the knob's area, which takes the pointer
  kit::tag(L, "slider_knob");
  kit::mark(L, "layout.grow_width", "_width_x");
  kit::mark(L, "layout.grow_height", "_width_y");
  kit::mark(L, "event.on_mouse_enter", "_on_enter");
  kit::mark(L, "event.on_mouse_leave", "_on_leave");
  kit::mark(L, "event.on_mouse_down", "_on_down");
  kit::mark(L, "event.on_click", "_on_up");
  kit::node(L, "panel");  // the knob
  kit::tag(L, "knob");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::set_in(L, "layout", "margin", 2);
  round_image(L, 2);
  kit::mark(L, "color", "_knob_color");
  kit::add_child(L);
  kit::add_child(L);
}

void push_props(lua_State* L) {
  lua_createtable(L, 0, 18);
  struct Number {
    const char* name;
    double value;
  };
  for (const Number& n : {Number{"value", 0}, Number{"width", 1}, Number{"_value_x", 0}, Number{"_value_y", 0},
                          Number{"_width_x", 1}, Number{"_width_y", 1}}) {
    lua::push_number(L, n.value);
    lua_setfield(L, -2, n.name);
  }
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "vertical");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "_show");
  set_text(L, "style", "color_primary");
  for (const char* name : {"_dir", "_color", "_on_enter", "_on_leave", "_on_down", "_on_up", "_knob_color"}) {
    set_text(L, name, "");
  }
}

constexpr luaL_Reg kMethods[] = {
    {"init", lua::fn<init>},
    {"on_destroy", lua::fn<on_destroy>},
    {"update", lua::fn<update>},
    {"set_theme", lua::fn<set_theme_method>},
    {"set_knob_color", lua::fn<set_knob_color_method>},
    {"update_slider", lua::fn<update_slider_method>},
    {"update_vertical", lua::fn<update_vertical_method>},
    {"get_width_percent", lua::fn<get_width_percent>},
    {nullptr, nullptr},
};

constexpr luaL_Reg kEvents[] = {
    {"on_prop_change_value", lua::fn<placement_changed>},
    {"on_prop_change_width", lua::fn<placement_changed>},
    {"on_prop_change_vertical", lua::fn<vertical_changed>},
    {nullptr, nullptr},
};

}  // namespace

int open_scroll_strip(lua_State* L) {
  if (framework::push_kept(L, &kClass)) return 1;
  lua_createtable(L, 1, 4);
  push_template(L);
  lua_rawseti(L, -2, 1);
  push_props(L);
  lua_setfield(L, -2, "prop");
  lua_newtable(L);
  lua::set_functions(L, kEvents);
  lua_setfield(L, -2, "event");
  lua_newtable(L);
  lua::set_functions(L, kMethods);
  lua_setfield(L, -2, "method");
  kit::define_class(L, "scroll_rect_slider_component");
  framework::keep(L, &kClass);
  return 1;
}

}  // namespace controls
