// A radius value (a number for all four sides, or a record of top, bottom,
// left and right) becomes the nine-slice `border` {top, bottom, left,
// right} and the mask image of its largest side.
#include "controls/masks/masks_binding.hpp"

#include <algorithm>
#include <array>

#include "controls/round_corner_image/mask_rule.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::masks {

namespace {

// Declares three script component classes whose shape follows a radius. The first open loads the
// ui module, declares the class with its operation table and keeps the result under the address of
// one of these chars, whose value is not read. The define functions fill `props` and `template` on
// the table they receive. From then on a changed prop runs its setter, the setter writes bind
// fields, and the template's nodes follow the fields they are bound to. In the border class the
// radius, colour and width setters end in check_no_border, which has the last word on the outer
// panel.
const char kRoundCorner = 0;
const char kBorder = 0;
const char kViewport = 0;

constexpr const char* kTransparent = "rgba(0,0,0,0)";

// Starts as four zeros, so a side that is not given counts as radius 0. The order must stay as it
// is, because sides_of fills the array and push_sides writes it out by position.
struct Sides {
  std::array<double, 4> v{};  // top, bottom, left, right
  double largest() const { return *std::max_element(v.begin(), v.end()); }
};

// A missing field converts to 0: {top = 8, left = 4} gives {8, 0, 4, 0}, with 8 as the largest.
// Any other type, nil or a numeric string included, gives four zeros.
Sides sides_of(lua_State* L, int index) {
  Sides sides;
  if (lua_type(L, index) == LUA_TNUMBER) {
    sides.v.fill(lua_tonumber(L, index));
  } else if (lua_istable(L, index)) {
    const char* names[] = {"top", "bottom", "left", "right"};
    for (int i = 0; i < 4; ++i) {
      lua_getfield(L, index, names[i]);
      sides.v[i] = lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
  }
  return sides;
}

// Pushes one new table, indexed from 1 as Lua expects. `less` comes off every side: sides of 10,
// 4, 4, 4 with less = 2 give {8, 2, 2, 2}.
void push_sides(lua_State* L, const Sides& sides, double less = 0) {
  lua_createtable(L, 4, 0);
  for (int i = 0; i < 4; ++i) {
    lua::push_number(L, sides.v[i] - less);
    lua_rawseti(L, -2, i + 1);
  }
}

void write_mask(lua_State* L, int self, const char* field, double radius) {
  lua::push(L, mask_image(mask_radius(radius)));
  kit::write_bind(L, self, field);
}

// (self, radius) -> the mask image.
int get_mask_image(lua_State* L) {
  // Stays empty for anything but a number, a record of sides included; mask_radius then gets the
  // empty optional and chooses.
  std::optional<double> radius;
  if (lua_type(L, 2) == LUA_TNUMBER) radius = lua_tonumber(L, 2);
  lua::push(L, mask_image(mask_radius(radius)));
  return 1;
}

// The radius of the round corner and the viewport.
int radius_setter(lua_State* L) {
  const Sides sides = sides_of(L, 1);
  push_sides(L, sides);
  kit::write_bind(L, kit::setter_self(), "border");
  write_mask(L, kit::setter_self(), "mask_image", sides.largest());
  return 0;
}

// ---- round corner -----------------------------------------------------------

int round_corner_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Cuts the stack to the one argument, so the table pushed next sits at index 2, which `props`
  // relies on.
  lua_settop(L, 1);
  lua_newtable(L);
  const int props = 2;
  lua_pushinteger(L, 0);
  kit::add_prop(L, 1, props, "radius", lua::fn<radius_setter>);
  // `static` has no default: unset, the panel keeps the control tree's own
  // (the window's title strip binds it to follow the window).
  for (const char* name : {"color", "image", "show", "opacity", "static"}) {
    lua_pushnil(L);
    kit::add_prop(L, 1, props, name, lua::fn<kit::bind_setter>);
  }
  lua_setfield(L, 1, "props");
  kit::node(L, "panel");
  // `border` and `mask_image` have no prop of their own here; radius_setter fills both.
  for (const char* field : {"show", "color", "image", "border", "opacity", "mask_image", "static"}) {
    kit::bind_to(L, field, field);
  }
  kit::place_children(L, 1, false);
  lua_setfield(L, 1, "template");
  return 0;
}

// ---- border -------------------------------------------------------------------

double width_of(lua_State* L, int self) {
  kit::push_prop(L, self, "border_width");
  // A nil or non-numeric width converts to 0, which check_no_border then treats as no border.
  const double width = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return width;
}

// Settles the outer panel for the stored width. At 0 or less the mask is cleared and the colour
// made transparent, so no ring shows; above 0 the colour and the mask come back from the stored
// props. The setters write these fields first and call this last, since it has to override them.
void check_no_border(lua_State* L, int self) {
  self = lua_absindex(L, self);
  if (width_of(L, self) <= 0) {
    lua_pushnil(L);
    kit::write_bind(L, self, "outer_mask");
    lua_pushstring(L, kTransparent);
    kit::write_bind(L, self, "outer_color");
    return;
  }
  kit::push_prop(L, self, "border_color");
  // write_bind takes the value off the stack, so only the nil case pops by hand; a nil colour
  // leaves outer_color as it was.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
  } else {
    kit::write_bind(L, self, "outer_color");
  }
  kit::push_prop(L, self, "border_radius");
  write_mask(L, self, "outer_mask", sides_of(L, -1).largest());
  lua_pop(L, 1);
}

// Outer and inner border and masks for the radius at `radius` and the current width.
void apply_border_radius(lua_State* L, int self, int radius) {
  // The inner shape is the outer one less the border width, which keeps the ring even round the
  // corners. Radius 10 with width 2 gives an outer border of 10 and an inner border of 8 on each
  // side, with masks for 10 and 8.
  const Sides sides = sides_of(L, radius);
  const double width = width_of(L, self);
  push_sides(L, sides);
  kit::write_bind(L, self, "outer_border");
  push_sides(L, sides, width);
  kit::write_bind(L, self, "inner_border");
  write_mask(L, self, "outer_mask", sides.largest());
  write_mask(L, self, "inner_mask", sides.largest() - width);
  // Has to follow the outer_mask write above, which would otherwise stay in place for a width of
  // 0.
  check_no_border(L, self);
}

// Only the radius comes from the argument; the width is read from its prop.
int border_radius_setter(lua_State* L) {
  lua_settop(L, 1);
  apply_border_radius(L, kit::setter_self(), 1);
  return 0;
}

// With a width of 0 the new colour is written and at once replaced by transparent. It stays in the
// prop, from where border_width_setter brings it back when the width grows.
int border_color_setter(lua_State* L) {
  lua_settop(L, 1);
  if (!lua_isnil(L, 1)) {
    kit::write_bind(L, kit::setter_self(), "outer_color");
  }
  check_no_border(L, kit::setter_self());
  return 0;
}

// The width is stored before its setter runs, so the radius and the ring
// read the new one.
int border_width_setter(lua_State* L) {
  lua_settop(L, 1);
  const int self = kit::setter_self();
  // The width is also the outer panel's padding: it insets the inner panel, and the outer colour
  // shows in the gap. The write uses up the argument, so the stack is empty afterwards.
  kit::write_bind(L, self, "padding");
  kit::push_prop(L, self, "border_radius");
  apply_border_radius(L, self, lua_gettop(L));
  lua_pop(L, 1);
  kit::push_prop(L, self, "border_color");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
  } else {
    kit::write_bind(L, self, "outer_color");
  }
  check_no_border(L, self);
  return 0;
}

// A prop whose value goes to several bind fields. Upvalues: the instance,
// the prop's name; the fields are the name's.
int static_setter(lua_State* L) {
  lua_settop(L, 1);
  // Each write_bind uses up one value, so two fields need two copies.
  lua_pushvalue(L, 1);
  kit::write_bind(L, kit::setter_self(), "outer_static");
  kit::write_bind(L, kit::setter_self(), "inner_static");
  return 0;
}

// A prop written to one named bind field. Upvalues: the instance, the
// prop's name, the field.
int field_setter(lua_State* L) {
  lua_settop(L, 1);
  kit::write_bind(L, kit::setter_self(), lua_tostring(L, lua_upvalueindex(3)));
  return 0;
}

// Builds a prop record that has a setter but no default. `self` and `props` must be absolute
// indexes, because the pushes in here shift relative ones.
void add_field_prop(lua_State* L, int self, int props, const char* name, const char* field) {
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, self);
  lua_pushstring(L, name);
  lua_pushstring(L, field);
  lua::push<field_setter>(L, 3);
  lua_setfield(L, -2, "setter");
  lua_setfield(L, props, name);
}

int border_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_newtable(L);
  const int props = 2;
  lua_pushinteger(L, 0);
  kit::add_prop(L, 1, props, "border_width", lua::fn<border_width_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "border_color", lua::fn<border_color_setter>);
  lua_pushinteger(L, 0);
  kit::add_prop(L, 1, props, "border_radius", lua::fn<border_radius_setter>);
  add_field_prop(L, 1, props, "color", "inner_color");
  add_field_prop(L, 1, props, "image", "inner_image");
  add_field_prop(L, 1, props, "show", "show");
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "static", lua::fn<static_setter>);
  lua_setfield(L, 1, "props");

  // The outer panel is the ring. The inner panel is pushed on top of it further down, grows to
  // fill what the padding leaves, and becomes its child at add_child.
  kit::node(L, "panel");
  kit::bind_to(L, "layout.padding", "padding");
  kit::bind_to(L, "show", "show");
  kit::bind_to(L, "static", "outer_static");
  kit::bind_to(L, "color", "outer_color");
  kit::bind_to(L, "border", "outer_border");
  kit::bind_to(L, "mask_image", "outer_mask");
  kit::node(L, "panel");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::bind_to(L, "static", "inner_static");
  kit::bind_to(L, "color", "inner_color");
  kit::bind_to(L, "image", "inner_image");
  kit::bind_to(L, "border", "inner_border");
  kit::bind_to(L, "mask_image", "inner_mask");
  kit::add_child(L);
  kit::place_children(L, 1, true);
  lua_setfield(L, 1, "template");
  return 0;
}

int check_no_border_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  check_no_border(L, 1);
  return 0;
}

// ---- viewport -----------------------------------------------------------------

int viewport_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_newtable(L);
  const int props = 2;
  lua_pushinteger(L, 0);
  // The same setter as the round corner's: it writes `border` and `mask_image`, which the viewport
  // node binds below.
  kit::add_prop(L, 1, props, "radius", lua::fn<radius_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "viewport_name", lua::fn<kit::bind_setter>);
  lua_setfield(L, 1, "props");
  kit::node(L, "viewport");
  for (const char* field : {"border", "mask_image", "viewport_name"}) kit::bind_to(L, field, field);
  kit::place_children(L, 1, false);
  lua_setfield(L, 1, "template");
  return 0;
}

const luaL_Reg kRoundCornerOps[] = {
    {"define", lua::fn<round_corner_define>},
    {"get_mask_image", lua::fn<get_mask_image>},
    {nullptr, nullptr},
};

const luaL_Reg kBorderOps[] = {
    {"define", lua::fn<border_define>},
    {"get_mask_image", lua::fn<get_mask_image>},
    {"check_no_border", lua::fn<check_no_border_method>},
    {nullptr, nullptr},
};

const luaL_Reg kViewportOps[] = {
    {"define", lua::fn<viewport_define>},
    {"get_mask_image", lua::fn<get_mask_image>},
    {nullptr, nullptr},
};

// Returns the kept class on a repeated call, so a class is declared once per key. keep leaves the
// class on the stack, where it serves as the return value.
int open(lua_State* L, const void* key, const char* name, const luaL_Reg* operations) {
  if (framework::push_kept(L, key)) return 1;
  host::ScriptState::of(L).load(L, framework::module_names::ui);
  kit::declare(L, name, 0, operations);
  framework::keep(L, key);
  return 1;
}

}  // namespace

int open_round_corner(lua_State* L) {
  return open(L, &kRoundCorner, "appui_basic_round_corner", kRoundCornerOps);
}
int open_border(lua_State* L) { return open(L, &kBorder, "appui_basic_border", kBorderOps); }
int open_viewport(lua_State* L) { return open(L, &kViewport, "viewport", kViewportOps); }

}  // namespace controls::masks
