// The slider keeps its value inside its range and on its step grid
// (slider_value); the track's press and every mouse move while it is
// pressed take the value from the pointer; the track's click ends the
// press. It recolours from the current theme.
#include "controls/slider/slider_binding.hpp"

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/round_corner_image/mask_rule.hpp"
#include "controls/slider/slider_value.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/theme/theme_binding.hpp"
#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::set_raw;

const char kHandle = 0;  // the type handle, one per state

// Without a table in the prop the Range defaults stand, 0 to 1. The second lua_geti takes -2
// because the first has pushed its result above the table.
slider::Range range_of(lua_State* L, int self) {
  kit::push_prop(L, self, "range");
  slider::Range range;
  if (lua_istable(L, -1)) {
    lua_geti(L, -1, 1);
    lua_geti(L, -2, 2);
    range = {lua_tonumber(L, -2), lua_tonumber(L, -1)};
    lua_pop(L, 2);
  }
  lua_pop(L, 1);
  return range;
}

double number_prop(lua_State* L, int self, const char* name) {
  kit::push_prop(L, self, name);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

bool flag_prop(lua_State* L, int self, const char* name) {
  kit::push_prop(L, self, name);
  const bool on = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return on;
}

bool flag_field(lua_State* L, int self, const char* name) { return framework::raw_flag(L, self, name); }

void set_flag(lua_State* L, int self, const char* name, bool on) {
  lua_pushboolean(L, on);
  set_raw(L, self, name);
}

void write_number(lua_State* L, int self, const char* field, double value) {
  lua_pushnumber(L, value);
  kit::write_change(L, self, field);
}

// The bars and the handle take their corners from the bind field
// `corner_radius` through the two control properties that round a panel:
// the nine-slice `border` (the radius on each side) and the mask image of
// that radius. 16 on a slider 10 high makes the bars' ends and the handle
// round.
void write_corner_radius(lua_State* L, int self, double radius) {
  write_number(L, self, "corner_radius", radius);
  lua_createtable(L, 4, 0);
  for (int side = 1; side <= 4; ++side) {
    lua::push_number(L, radius);
    lua_rawseti(L, -2, side);
  }
  kit::write_bind(L, self, "corner_border");
  lua::push(L, masks::mask_image(masks::mask_radius(radius)));
  kit::write_bind(L, self, "corner_mask");
}

// The template node on top follows the corner fields.
void round_corners(lua_State* L) {
  kit::bind_to(L, "border", "corner_border");
  kit::bind_to(L, "mask_image", "corner_mask");
}


// Works out the colours and the handle size from the props, the pressed and hover fields and the
// current theme. It reads them all afresh, so a caller must change the prop or flag first and call
// this afterwards.
void update_style(lua_State* L, int self) {
  self = lua_absindex(L, self);
  const bool enable = flag_prop(L, self, "enable");
  const bool active = flag_field(L, self, "pressed") || flag_field(L, self, "hover");
  kit::push_prop(L, self, "style");
  theme::push_current(L);
  lua_pushvalue(L, -2);
  lua_gettable(L, -2);  // the style's colour
  // A style the theme has no entry for, a nil style included, falls back to the disabled colour in
  // the same slot, which the indexes below count on.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_getfield(L, -1, "disabled_color");
  }
  // The theme now lies at style - 1 and the style prop at style - 2, which is why the final
  // lua_settop goes down to style - 3.
  const int style = lua_gettop(L);
  lua_getfield(L, style - 1, "disabled_color");
  const int disabled = lua_gettop(L);
  lua_getfield(L, style - 1, "background_color");
  const int background = lua_gettop(L);
  lua_pushvalue(L, background);
  kit::write_change(L, self, "bg_color");
  lua_pushvalue(L, enable ? style : disabled);
  kit::write_change(L, self, "fg_color");
  lua_pushvalue(L, background);
  kit::write_change(L, self, "handle_color");
  // The bar has the style colour whenever the slider is enabled, but the disc inside the handle
  // also needs a press or a hover. Enabled and idle gives a coloured bar with a disc in the
  // disabled colour.
  lua_pushvalue(L, enable && active ? style : disabled);
  kit::write_change(L, self, "handle_color_inner");
  write_number(L, self, "handle_size", flag_prop(L, self, "show_handle_bar") ? 1 : 0);
  lua_settop(L, style - 3);
}

// ---- setters: (value, previous, default, store) ------------------------------

int value_setter(lua_State* L) {
  // The number is settled first, and the fill, the comparison and the result all use the settled
  // one. With range 0 to 10 and step 3, setting 7 gives 6 and a fill of 0.6. Without a value it
  // returns 0 and skips all of that.
  const int self = kit::setter_self();
  if (lua_isnoneornil(L, 1)) {
    lua_pushinteger(L, 0);
    return 1;
  }
  const slider::Range range = range_of(L, self);
  const double value = slider::settle(luaL_checknumber(L, 1), range, number_prop(L, self, "step"));
  write_number(L, self, "h_percent", slider::fill(value, range));
  // Compares with the settled number, so pointer moves that land on the same step raise no further
  // event. A previous value that is not a number counts as a change.
  const bool changed = !(lua_type(L, 2) == LUA_TNUMBER && lua_tonumber(L, 2) == value);
  lua_pushnumber(L, value);
  // The flag is on while value_from_pointer assigns the value, so an assignment made by a script
  // outside that moves the fill without raising on_change.
  if (changed && flag_field(L, self, "trigger_update")) {
    lua_pushnumber(L, value);
    basic::raise_event(L, self, "on_change", true);
  }
  return 1;
}

// Stores the value at 1 through the store function at 4.
void store(lua_State* L) {
  lua_pushvalue(L, 4);
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
}

int range_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 4);
  if (lua_isnil(L, 1)) {
    if (lua_isnil(L, 2)) lua_pushvalue(L, 3);
    else lua_pushvalue(L, 2);
    return 1;
  }
  luaL_checktype(L, 1, LUA_TTABLE);
  // The range must be stored before the lines below, since range_of, here and in value_setter,
  // reads it back from the props.
  store(L);
  const slider::Range range = range_of(L, self);
  kit::push_prop(L, self, "value");
  const double value = lua_tonumber(L, -1);
  // A value that still fits keeps its number and just its fill moves: 5 fills 0.5 of 0 to 10 and
  // 0.25 of 0 to 20. One that does not fit is assigned again so that value_setter settles it: 5 on
  // 0 to 3 with no step becomes 3.
  if (slider::keeps(value, range)) {
    lua_pop(L, 1);
    write_number(L, self, "h_percent", slider::fill(value, range));
  } else {
    kit::set_prop(L, self, "value");
  }
  return 0;
}

int step_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 4);
  const double step = lua_tonumber(L, 1);
  // A refused step hands back the previous one: once a step is set, 2 on a range of 0 to 1 is
  // refused because it exceeds the range's width.
  if (!slider::takes_step(step, range_of(L, self), !lua_isnil(L, 2))) {
    lua_pushvalue(L, 2);
    return 1;
  }
  return 0;
}

int style_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 4);
  if (lua_isnil(L, 1) || (lua_isboolean(L, 1) && !lua_toboolean(L, 1))) {
    if (lua_isnil(L, 2)) lua_pushstring(L, "color_primary");
    else lua_pushvalue(L, 2);
    return 1;
  }
  const bool changed = !lua_rawequal(L, 1, 2);
  store(L);
  if (changed) update_style(L, self);
  return 0;
}

// Serves `enable` and `show_handle_bar`. The new value is stored before recolouring because
// update_style reads both props back and would otherwise work from the old one.
int recolouring_setter(lua_State* L) {
  lua_settop(L, 4);
  store(L);
  update_style(L, kit::setter_self());
  return 0;
}

// ---- the pointer ------------------------------------------------------------------

void value_from_pointer(lua_State* L, int self) {
  // Turns the pointer's horizontal position into a value and assigns it through the prop, so that
  // clamping, snapping, the fill and on_change all happen in value_setter. A disabled slider
  // ignores the pointer.
  self = lua_absindex(L, self);
  if (!flag_prop(L, self, "enable")) return;
  push_raw(L, self, "ui");
  kit::Rect track;
  const bool known = kit::rect_of(L, -1, track);
  lua_pop(L, 1);
  // A track without a known rectangle or width has no share to take. The negated test turns a NaN
  // width away too.
  if (!known || !(track.w > 0)) return;
  const double x = track.x;
  const double w = track.w;
  const auto pointer = host::ScriptState::of(L).services().screen.mouse();
  // A pointer at 150 on a track that starts at 100 and is 200 wide gives 0.25, which is 10 on a
  // range of 0 to 40. At 400 the share is 1.5 and the value 60, which value_setter clamps to 40.
  const double share = (pointer.x - x) / w;
  set_flag(L, self, "trigger_update", true);
  lua_pushnumber(L, slider::at_share(share, range_of(L, self)));
  kit::set_prop(L, self, "value");
  set_flag(L, self, "trigger_update", false);
}

int on_mouse_move(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  value_from_pointer(L, 1);
  return 0;
}

// Upvalue: the instance.
int track_down(lua_State* L) {
  // An upvalue index is a pseudo-index, which lua_absindex returns unchanged, so the helpers can
  // use it like a stack index while they push and pop.
  const int self = lua_upvalueindex(1);
  set_flag(L, self, "pressed", true);
  value_from_pointer(L, self);
  return 0;
}

int track_click(lua_State* L) {
  const int self = lua_upvalueindex(1);
  set_flag(L, self, "pressed", false);
  update_style(L, self);
  return 0;
}

int handle_enter(lua_State* L) {
  set_flag(L, lua_upvalueindex(1), "hover", true);
  update_style(L, lua_upvalueindex(1));
  return 0;
}

// Hover and pressed are separate flags, so leaving the handle in the middle of a drag keeps the
// disc of an enabled slider in the style colour.
int handle_leave(lua_State* L) {
  set_flag(L, lua_upvalueindex(1), "hover", false);
  update_style(L, lua_upvalueindex(1));
  return 0;
}

// "鼠标-移动". Upvalue: the instance.
int pointer_moved(lua_State* L) {
  if (flag_field(L, lua_upvalueindex(1), "pressed")) value_from_pointer(L, lua_upvalueindex(1));
  return 0;
}

int theme_changed(lua_State* L) {
  update_style(L, lua_upvalueindex(1));
  return 0;
}

// ---- hooks ------------------------------------------------------------------------

void set_closure_in(lua_State* L, int self, const char* record, const char* key, lua_CFunction f) {
  // An existing record is added to, so the track's two handlers end up in one `event` table.
  // `self` must be an absolute index or a pseudo-index, as it is read after the record has been
  // pushed.
  const int node = lua_gettop(L);
  if (lua_getfield(L, node, record) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, node, record);
  }
  lua_pushvalue(L, self);
  lua_pushcclosure(L, f, 1);
  lua_setfield(L, -2, key);
  lua_pop(L, 1);
}

// Builds the tree from the outside in and leaves the slider node on top. Each add_child pops a
// finished node into the one beneath it, so these calls must match the nodes opened.
void push_template(lua_State* L, int self) {
  kit::node(L, "panel");  // the slider
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", 10);
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");

  kit::node(L, "panel");  // the track, which takes the pointer
  lua_pushstring(L, "slider_track");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "static");
  set_closure_in(L, self, "event", "on_mouse_down", lua::fn<track_down>);
  set_closure_in(L, self, "event", "on_click", lua::fn<track_click>);

  kit::node(L, "panel");  // the background bar
  lua_pushstring(L, "slider_bg");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 0.8);
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
  kit::bind_to(L, "color", "bg_color");
  round_corners(L);
  kit::add_child(L);

  kit::node(L, "panel");  // the fill and the handle at its end, in a row
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::set_text_in(L, "layout", "direction", "row");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");

  kit::node(L, "panel");  // the fill
  lua_pushstring(L, "slider_fill");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_height", 0.8);
  kit::set_in(L, "layout", "margin", 2);
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
  kit::bind_to(L, "layout.grow_width", "h_percent");
  kit::bind_to(L, "color", "fg_color");
  round_corners(L);
  kit::add_child(L);

  kit::node(L, "panel");  // the handle
  lua_pushstring(L, "slider_handle");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_height", 1);
  lua_createtable(L, 2, 0);
  lua_pushinteger(L, 1);
  lua_rawseti(L, -2, 1);
  lua_pushinteger(L, 1);
  lua_rawseti(L, -2, 2);
  // Moves the layout record beneath the ratio table, so that the pair {1, 1} can be set as
  // layout.ratio.
  lua_getfield(L, -2, "layout");
  lua_insert(L, -2);
  lua_setfield(L, -2, "ratio");
  lua_pop(L, 1);
  kit::bind_to(L, "layout.grow_height", "handle_size");
  kit::bind_to(L, "color", "handle_color");
  round_corners(L);
  set_closure_in(L, self, "event", "on_mouse_enter", lua::fn<handle_enter>);
  set_closure_in(L, self, "event", "on_mouse_leave", lua::fn<handle_leave>);
  kit::node(L, "panel");  // the inner disc
  kit::set_in(L, "layout", "grow_height", 0.8);
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
  kit::bind_to(L, "color", "handle_color_inner");
  round_corners(L);
  kit::add_child(L);
  kit::add_child(L);  // the handle into the row

  kit::add_child(L);  // the row into the track
  kit::add_child(L);  // the track into the slider
}

// Fills in `props` and `template` on the table at 1. kit::add_prop takes the default from the top
// of the stack, so each default is pushed just before its call.
int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 8);
  const int props = lua_gettop(L);
  lua_createtable(L, 2, 0);
  lua_pushinteger(L, 0);
  lua_rawseti(L, -2, 1);
  lua_pushinteger(L, 1);
  lua_rawseti(L, -2, 2);
  kit::add_prop(L, 1, props, "range", lua::fn<range_setter>);
  lua_pushinteger(L, 0);
  kit::add_prop(L, 1, props, "value", lua::fn<value_setter>);
  lua_pushinteger(L, 0);
  kit::add_prop(L, 1, props, "step", lua::fn<step_setter>);
  lua_pushboolean(L, 1);
  kit::add_prop(L, 1, props, "enable", lua::fn<recolouring_setter>);
  lua_pushboolean(L, 1);
  kit::add_prop(L, 1, props, "show_handle_bar", lua::fn<recolouring_setter>);
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  basic::push_event_prop(L);
  lua_setfield(L, props, "on_change");
  lua_setfield(L, 1, "props");
  push_template(L, 1);
  lua_setfield(L, 1, "template");
  return 0;
}

int handle_event(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushcfunction(L, lua::fn<framework::events::event_register>);
  framework::push_game_facade(L);
  lua_pushstring(L, "鼠标-移动");
  lua_pushvalue(L, 1);
  lua::push<pointer_moved>(L, 1);
  lua_call(L, 3, 1);
  // The trigger ends with the slider.
  lua_getfield(L, 1, "auto_remove");
  lua_pushvalue(L, 1);
  lua_pushvalue(L, -3);
  lua_call(L, 2, 0);
  return 0;
}

// Fills the fields that the template binds, then starts listening. handle_event is looked up by
// name on the instance, so a replacement set there is the one that runs.
int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  write_corner_radius(L, 1, 16);
  update_style(L, 1);
  kit::call_method(L, 1, "handle_event");
  kit::follow_theme(L, 1, lua::fn<theme_changed>);
  return 0;
}

int is_horizontal(lua_State* L) {
  lua_pushboolean(L, 1);
  return 1;
}

int update_style_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  update_style(L, 1);
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"init", lua::fn<init>},
    {"is_horizontal", lua::fn<is_horizontal>},
    {"on_mouse_move", lua::fn<on_mouse_move>},
    {"handle_event", lua::fn<handle_event>},
    {"update_style", lua::fn<update_style_method>},
    {nullptr, nullptr},
};

}  // namespace

int open_slider(lua_State* L) { return kit::open_on_basic(L, &kHandle, "appui_slider", kOperations); }

}  // namespace controls
