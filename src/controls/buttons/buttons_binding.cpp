// One scheme serves the three buttons: the class holds its variant in
// `__variant`, and the looks, the props and the template follow it. The
// flags are fields of the instance (`__hover`, `__press`); the content
// layout last applied is `__shown` (icon shown + 2 × text shown).
#include "controls/buttons/buttons_binding.hpp"

#include <string>

#include "controls/basic/basic_binding.hpp"
#include "controls/buttons/button_looks.hpp"
#include "controls/library_math/math_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/theme/theme_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::buttons {

namespace {

// The three chars serve by address alone: open() passes each address as the key under which the
// finished class is kept. Their equal values do not matter, but they must stay separate objects,
// since one shared address would give two buttons the same class.
const char kButton = 0;
const char kToolButton = 0;
const char kSceneButton = 0;

constexpr const char* kCoverTint = "rgba(255,255,255,0.1)";
// Bind fields in the order of a look's colours: entry i of a LookColours goes to kFields[i]. A
// look with more than four entries would read past the end of this array.
constexpr const char* kFields[4] = {"color", "icon_color_primary", "icon_color_secondary", "text_color"};

// lua_tointeger gives 0 when the field is missing, so a table that cannot reach `__variant` passes
// for the variant numbered 0.
Variant variant_of(lua_State* L, int self) {
  lua_getfield(L, self, "__variant");
  const auto variant = static_cast<Variant>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return variant;
}

// The type test comes before the view, so a status that is nil or a number matches nothing. The
// comparison is done before the pop, while the stack still holds the string.
bool status_is(lua_State* L, int self, std::string_view status) {
  kit::push_prop(L, self, "status");
  const bool same = lua_type(L, -1) == LUA_TSTRING && lua::to_view(L, -1) == status;
  lua_pop(L, 1);
  return same;
}

// Pushes the accent: the theme's colour under the key `style` names, tinted
// toward white when `cover`.
void push_accent(lua_State* L, int self, int theme, bool cover) {
  kit::push_prop(L, self, "style");
  // No style, or a theme that is not a table, gives nil. Otherwise the style is replaced on the
  // stack by the theme's value under it, so one value is left either way.
  if (lua_isnil(L, -1) || !lua_istable(L, theme)) {
    lua_pop(L, 1);
    lua_pushnil(L);
  } else {
    lua_gettable(L, theme);
  }
  if (cover) {
    lua_pushcfunction(L, lua::fn<library_math::merge_color>);
    // The function has to lie below its arguments, so it is moved under the colour already pushed.
    // The call is merge_color(colour, tint), and its one result takes the colour's place.
    lua_insert(L, -2);
    lua_pushstring(L, kCoverTint);
    lua_call(L, 2, 1);
  }
}

// Writes one look's colours from the theme at `theme`.
void apply_look(lua_State* L, int self, int theme, Look look, bool cover = false) {
  // Both indexes are made absolute before anything is pushed: look_now passes -1 for the theme,
  // which would otherwise point at whatever was pushed last. An upvalue index comes back from
  // lua_absindex unchanged, so the pointer handlers can pass theirs.
  self = lua_absindex(L, self);
  theme = lua_absindex(L, theme);
  const LookColours& look_colours = colours(variant_of(L, self), look);
  for (size_t i = 0; i < look_colours.size(); ++i) {
    const Colour& colour = look_colours[i];
    switch (colour.kind) {
      case Colour::Kind::unchanged:
        // Skips the write, so the field keeps the colour an earlier look gave it. What the button
        // shows can therefore depend on the looks applied before this one.
        continue;
      case Colour::Kind::key:
        // Without a theme table a key colour becomes nil, while fixed colours need no theme at
        // all.
        if (lua_istable(L, theme)) {
          lua::push(L, colour.value);
          lua_gettable(L, theme);
        } else {
          lua_pushnil(L);
        }
        break;
      case Colour::Kind::fixed:
        lua::push(L, colour.value);
        break;
      case Colour::Kind::accent:
        push_accent(L, self, theme, cover);
        break;
    }
    // Takes the value on top of the stack, so a new colour kind must push exactly one value before
    // it gets here.
    kit::write_change(L, self, kFields[i]);
  }
}

// Applies a look from the current theme.
void look_now(lua_State* L, int self, Look look, bool cover = false) {
  theme::push_current(L);
  apply_look(L, self, -1, look, cover);
  lua_pop(L, 1);
}

void set_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  theme::push_current(L);
  const int theme = lua_gettop(L);
  // The look follows from the status alone, and a status other than these two gets the rest look.
  // The hover and press flags play no part here; the pointer handlers bring those looks in.
  if (status_is(L, self, "disabled")) {
    apply_look(L, self, theme, Look::disabled);
  } else if (status_is(L, self, "highlight")) {
    apply_look(L, self, theme, Look::highlight, false);
  } else {
    apply_look(L, self, theme, Look::rest);
  }
  lua_getfield(L, theme, "font_size_regular");
  kit::write_change(L, self, "text_size");
  // The row template binds its label's height to this field, whereas the tile template fixes the
  // height at 20 and does not read it.
  if (traits(variant_of(L, self)).text_height) {
    lua_getfield(L, theme, "font_line_height_regular");
    kit::write_change(L, self, "text_height");
  }
  // Cuts the stack back to just below the theme, whatever the steps above left on it.
  lua_settop(L, theme - 1);
}

bool shows(lua_State* L, int self, const char* prop) {
  kit::push_prop(L, self, prop);
  // Nil and the empty string count as absent; other values count as shown, even the number 0. The
  // type test is needed because lua_rawlen is also 0 for numbers and empty tables.
  const bool shown = !lua_isnil(L, -1) && !(lua_type(L, -1) == LUA_TSTRING && lua_rawlen(L, -1) == 0);
  lua_pop(L, 1);
  return shown;
}

void push_sides(lua_State* L, double left, double right) {
  lua_createtable(L, 0, 2);
  lua::push_number(L, left);
  lua_setfield(L, -2, "left");
  lua::push_number(L, right);
  lua_setfield(L, -2, "right");
}

void adjust_layout(lua_State* L, int self) {
  self = lua_absindex(L, self);
  if (!traits(variant_of(L, self)).content_layout) return;
  const bool icon = shows(L, self, "icon");
  const bool text = shows(L, self, "text");
  // Icon alone gives 1, text alone 2, both 3 and neither 0. Replacing one non-empty text by
  // another beside an icon gives 3 again, so the test below ends the call and no padding or margin
  // table is rebuilt.
  const lua_Integer shown = (icon ? 1 : 0) + (text ? 2 : 0);
  // The type check matters on the first run: with no `__shown` yet, lua_tointeger would give 0,
  // pass for "neither shown", and leave the show fields unwritten.
  if (framework::push_raw(L, self, "__shown") == LUA_TNUMBER && lua_tointeger(L, -1) == shown) {
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  framework::set_raw_integer(L, self, "__shown", shown);
  lua_pushboolean(L, icon);
  kit::write_bind(L, self, "icon_show");
  lua_pushboolean(L, text);
  kit::write_bind(L, self, "text_show");
  const Spacing s = spacing(icon, text);
  // A combination without a padding or margin of its own leaves the bind field as the last
  // combination set it.
  if (s.padding) {
    push_sides(L, s.padding_left, s.padding_right);
    kit::write_bind(L, self, "padding");
  }
  if (s.margin) {
    push_sides(L, s.margin_left, s.margin_right);
    kit::write_bind(L, self, "text_margin");
  }
}

// ---- methods ----------------------------------------------------------------

int adjust_layout_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  adjust_layout(L, 1);
  return 0;
}

int set_theme_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_theme(L, 1);
  return 0;
}

template <Look look>
int set_look(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Pads a short call to three slots (instance, theme, cover): a missing theme becomes nil and a
  // missing cover reads as false.
  lua_settop(L, 3);
  // The tool variant takes no press look, here or in on_down, so its colours stay as they are.
  if (look == Look::press && variant_of(L, 1) == Variant::tool) return 0;
  apply_look(L, 1, 2, look, lua_toboolean(L, 3) != 0);
  return 0;
}

// ---- pointer handlers (upvalue: the instance) -----------------------------------

void set_flag(lua_State* L, int self, const char* flag, bool on) {
  lua_pushboolean(L, on);
  framework::set_raw(L, self, flag);
}

int on_enter(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // Recorded whatever the status, because on_click reads it later to choose between hover and
  // rest. While a press is on, a default button keeps its present look. A highlighted one gets the
  // tinted accent even then, and a disabled one matches neither test.
  set_flag(L, self, "__hover", true);
  if (!framework::raw_flag(L, self, "__press") && status_is(L, self, "default")) {
    look_now(L, self, Look::hover);
  } else if (status_is(L, self, "highlight")) {
    look_now(L, self, Look::highlight, true);
  }
  return 0;
}

int on_leave(lua_State* L) {
  const int self = lua_upvalueindex(1);
  set_flag(L, self, "__hover", false);
  // Mirrors on_enter: a default button goes back to rest unless a press is on, and a highlighted
  // one loses the tint.
  if (!framework::raw_flag(L, self, "__press") && status_is(L, self, "default")) {
    look_now(L, self, Look::rest);
  } else if (status_is(L, self, "highlight")) {
    look_now(L, self, Look::highlight, false);
  }
  return 0;
}

int on_down(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // The flag goes on for every status and variant; only the recolouring below is limited. Until
  // on_click clears it, entering or leaving a default button records the hover without changing
  // the look.
  set_flag(L, self, "__press", true);
  if (status_is(L, self, "default") && variant_of(L, self) != Variant::tool) {
    look_now(L, self, Look::press);
  }
  return 0;
}

// (button, x, y)
int on_click(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  // Cleared before the disabled test below, so a click on a disabled button ends the press as
  // well. A default button then takes the look that fits the hover flag.
  set_flag(L, self, "__press", false);
  if (status_is(L, self, "default")) {
    look_now(L, self, framework::raw_flag(L, self, "__hover") ? Look::hover : Look::rest);
  }
  if (status_is(L, self, "disabled")) return 0;
  // The payload holds the instance's `ui` and the mouse button from argument 1; the settop above
  // has already dropped x and y.
  lua_createtable(L, 0, 2);
  framework::push_raw(L, self, "ui");
  lua_setfield(L, -2, "ui");
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "mouse");
  controls::basic::raise_event(L, self, "on_click", true);
  return 0;
}

int bind_event(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // The handlers go into bind fields rather than into the template, so one template can serve
  // several instances, each with closures of its own.
  const std::pair<const char*, lua_CFunction> handlers[] = {
      {"on_mouse_enter", lua::fn<on_enter>},
      {"on_mouse_leave", lua::fn<on_leave>},
      {"on_mosue_down", lua::fn<on_down>},
      {"on_click", lua::fn<on_click>},
  };
  for (const auto& [field, handler] : handlers) {
    lua_pushvalue(L, 1);
    // The instance becomes upvalue 1, which is where the pointer handlers look for it.
    lua_pushcclosure(L, handler, 1);
    kit::write_bind(L, 1, field);
  }
  return 0;
}

// The theme subscription's callback. Upvalue: the instance.
int theme_changed(lua_State* L) {
  // An instance whose `ui` is nil gets no new colours. The nil may stay on the stack, since the
  // function returns no results.
  if (framework::push_raw(L, lua_upvalueindex(1), "ui") == LUA_TNIL) return 0;
  lua_pop(L, 1);
  set_theme(L, lua_upvalueindex(1));
  return 0;
}

// Whether the caller's layout gives a width or a grow_width above 0.
bool caller_gives_width(lua_State* L, int self) {
  bool gives = false;
  if (lua_getfield(L, self, "instantiation_args") == LUA_TTABLE &&
      lua_getfield(L, -1, "layout") == LUA_TTABLE) {
    for (const char* key : {"width", "grow_width"}) {
      lua_getfield(L, -1, key);
      // Only a real number above 0 counts: {grow_width = 1} gives true, while {width = 0} and
      // {width = "50"} do not.
      gives = gives || (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > 0);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return gives;
}

int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // The three steps are called by method name on the instance. They come before the subscription,
  // so the first colours do not wait for a theme change.
  kit::call_method(L, 1, "bind_event");
  kit::call_method(L, 1, "adjust_layout");
  kit::call_method(L, 1, "set_theme");
  lua_pushvalue(L, 1);
  lua::push<theme_changed>(L, 1);
  theme::subscribe(L, -1);
  // The value that subscribe left on top goes to auto_remove together with the instance. Once the
  // function and the instance are pushed above it, it lies at -3.
  lua_getfield(L, 1, "auto_remove");
  lua_pushvalue(L, 1);
  lua_pushvalue(L, -3);
  lua_call(L, 2, 0);
  lua_settop(L, 1);
  const Traits& t = traits(variant_of(L, 1));
  // The ellipsis is set only when the caller gave the width. Variants with an optional rule then
  // ask `content_width_grow` whether the text should also stretch; for the others `grow` stays
  // true.
  if (t.width_rule && caller_gives_width(L, 1)) {
    lua_pushliteral(L, "ellipsis");
    kit::write_bind(L, 1, "text_overflow");
    bool grow = true;
    if (t.width_optional) {
      kit::push_prop(L, 1, "content_width_grow");
      grow = lua_toboolean(L, -1) != 0;
      lua_pop(L, 1);
    }
    if (grow) {
      lua_pushinteger(L, 1);
      kit::write_bind(L, 1, "text_grow_width");
    }
  }
  return 0;
}

// ---- props --------------------------------------------------------------------

// text and icon: the value to its field, then the content layout.
int content_setter(lua_State* L) {
  lua_settop(L, 1);
  // Serves both props: the setter's name is also the bind field's name. adjust_layout then reads
  // both props again, because the spacing depends on the pair and not on the one that changed.
  const int self = kit::setter_self();
  kit::write_bind(L, self, lua_tostring(L, kit::setter_name()));
  adjust_layout(L, self);
  return 0;
}

// (value, previous, default, raw set)
int status_setter(lua_State* L) {
  lua_settop(L, 4);
  const int self = kit::setter_self();
  if (lua_type(L, 1) == LUA_TSTRING && valid_status(lua::to_view(L, 1))) {
    if (!lua_rawequal(L, 1, 2)) set_theme(L, self);
    return 0;
  }
  // An unknown status falls back to the previous one, or to "default" when there was none.
  if (lua_isnil(L, 2)) {
    lua_pushliteral(L, "default");
  } else {
    lua_pushvalue(L, 2);
  }
  // Argument 4 stores the fallback before set_theme runs, because set_theme reads the status prop
  // back and would otherwise meet the refused value. With "highlight" before and an unknown word
  // now, "highlight" is stored, shown and returned.
  lua_pushvalue(L, 4);
  lua_pushvalue(L, -2);
  lua_call(L, 1, 0);
  set_theme(L, self);
  return 1;
}

int style_setter(lua_State* L) {
  lua_settop(L, 4);
  const int self = kit::setter_self();
  // A true value is taken as a theme key without a look into the theme. Nil or false restores the
  // previous key, or the default in argument 3 when there was none, and that path does not rewrite
  // the colours.
  if (lua_toboolean(L, 1)) {
    if (!lua_rawequal(L, 1, 2)) set_theme(L, self);
    return 0;
  }
  if (lua_isnil(L, 2)) {
    lua_pushvalue(L, 3);
  } else {
    lua_pushvalue(L, 2);
  }
  lua_pushvalue(L, 4);
  lua_pushvalue(L, -2);
  lua_call(L, 1, 0);
  return 1;
}

int opacity_setter(lua_State* L) {
  lua_settop(L, 1);
  int is_number = 0;
  const double opacity = lua_type(L, 1) == LUA_TNUMBER || lua_type(L, 1) == LUA_TSTRING
                             ? lua_tonumberx(L, 1, &is_number)
                             : 0;
  // Numeric strings such as "0.5" pass, and both 0 and 1 are allowed. The negated range also
  // refuses NaN, for which both comparisons are false. A refused value returns before the write,
  // so the field keeps its last good opacity.
  if (!is_number || !(opacity >= 0 && opacity <= 1)) return 0;
  lua::push_number(L, opacity);
  kit::write_bind(L, kit::setter_self(), "opacity");
  return 0;
}

// ---- template -------------------------------------------------------------------

void bind_pointer_events(lua_State* L) {
  // The last argument names a bind field that bind_event fills, so the two lists must agree letter
  // for letter or the event finds no handler.
  kit::bind_to(L, "event.on_mouse_enter", "on_mouse_enter");
  kit::bind_to(L, "event.on_mouse_leave", "on_mouse_leave");
  kit::bind_to(L, "event.on_mouse_down", "on_mosue_down");
  kit::bind_to(L, "event.on_click", "on_click");
}

void set_name(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_setfield(L, -2, "name");
}

// The icon node: an appui_basic_icon named button_icon of `size`.
void icon_node(lua_State* L, const char* size, bool bind_show) {
  host::ScriptState::of(L).load_module(L, module_names::icon);
  kit::component_node(L, -1);
  // Removes the module from under the node, so the caller finds only the node added to its stack,
  // ready for add_child.
  lua_remove(L, -2);
  set_name(L, "button_icon");
  lua_pushstring(L, size);
  lua_setfield(L, -2, "size");
  if (bind_show) kit::bind_to(L, "show", "icon_show");
  kit::bind_to(L, "icon", "icon");
  kit::bind_to(L, "color", "icon_color_primary");
  kit::bind_to(L, "color_secondary", "icon_color_secondary");
}

void round_corner_node(lua_State* L) {
  host::ScriptState::of(L).load_module(L, module_names::round_corner);
  kit::component_node(L, -1);
  lua_remove(L, -2);
}

void push_row_template(lua_State* L, Variant variant) {
  kit::node(L, "panel");
  kit::set_in(L, "layout", "height", 24);
  bind_pointer_events(L);
  round_corner_node(L);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "radius");
  kit::bind_to(L, "color", "color");
  // The opacity is bound on this backdrop alone, which is a sibling of the icon and the text, so
  // `background_opacity` does not fade them.
  kit::bind_to(L, "opacity", "opacity");
  kit::add_child(L);
  kit::node(L, "panel");
  set_name(L, "button_padding");
  kit::set_text_in(L, "layout", "direction", "row");
  if (variant == Variant::scene) {
    kit::set_text_in(L, "layout", "row_self", "start");
  } else {
    kit::bind_to(L, "layout.row_self", "content_row_self");
  }
  kit::bind_to(L, "layout.padding", "padding");
  // One field stretches both this panel and the label inside it. init sets it to 1 for a
  // caller-given width; without the panel's share the label would have no room to grow into.
  kit::bind_to(L, "layout.grow_width", "text_grow_width");
  icon_node(L, "mini", true);
  kit::add_child(L);
  kit::node(L, "label");
  set_name(L, "button_text");
  kit::bind_to(L, "show", "text_show");
  kit::bind_to(L, "text", "text");
  kit::bind_to(L, "layout.grow_width", "text_grow_width");
  kit::bind_to(L, "layout.height", "text_height");
  kit::bind_to(L, "layout.margin", "text_margin");
  kit::bind_to(L, "font.size", "text_size");
  kit::bind_to(L, "font.color", "text_color");
  kit::bind_to(L, "font.overflow", "text_overflow");
  kit::add_child(L);
  // Puts the padding panel, with icon and label already in it, into the outer panel, which stays
  // on the stack as the result.
  kit::add_child(L);
}

void push_tile_template(lua_State* L) {
  kit::node(L, "panel");
  kit::set_in(L, "layout", "width", 60);
  kit::set_in(L, "layout", "height", 60);
  bind_pointer_events(L);
  round_corner_node(L);
  set_name(L, "button_padding");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_text_in(L, "layout", "row_self", "start");
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "radius");
  // The base fills the 60 x 60 tile. The label below takes 20 of the height, which leaves 40 for
  // the coloured area with the icon.
  lua_pushliteral(L, "#000000");
  lua_setfield(L, -2, "color");
  round_corner_node(L);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  lua_createtable(L, 0, 4);
  // The value for `bottom` is 0 because the coloured area meets the label there, inside the tile.
  for (const auto& [side, value] : {std::pair{"top", 4}, {"bottom", 0}, {"left", 4}, {"right", 4}}) {
    lua_pushinteger(L, value);
    lua_setfield(L, -2, side);
  }
  lua_setfield(L, -2, "radius");
  kit::bind_to(L, "color", "color");
  icon_node(L, "medium", false);
  kit::add_child(L);
  kit::add_child(L);
  kit::node(L, "label");
  set_name(L, "button_text");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", 20);
  kit::set_text_in(L, "font", "overflow", "ellipsis");
  kit::bind_to(L, "text", "text");
  kit::bind_to(L, "font.size", "text_size");
  kit::bind_to(L, "font.color", "text_color");
  kit::add_child(L);
  kit::add_child(L);
}

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  const Variant variant = variant_of(L, 1);
  const Traits& t = traits(variant);
  lua_newtable(L);
  // The new table lies just above the class, at index 2. Each add_prop below takes the default
  // pushed right before it, so the pairs must stay together.
  const int props = 2;
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "text", lua::fn<content_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "icon", lua::fn<content_setter>);
  lua_pushliteral(L, "default");
  kit::add_prop(L, 1, props, "status", lua::fn<status_setter>);
  controls::basic::push_event_prop(L);
  lua_setfield(L, props, "on_click");
  lua_pushliteral(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  if (t.content_props) {
    lua_pushliteral(L, "start");
    controls::basic::push_proxy_prop(L, 1, "content_row_self");
    lua_setfield(L, props, "content_row_self");
    // This prop needs no setter, since init reads it once while the instance is set up.
    lua_pushboolean(L, 1);
    kit::add_prop(L, 1, props, "content_width_grow", nullptr);
  }
  if (t.opacity) {
    lua_pushinteger(L, 1);
    kit::add_prop(L, 1, props, "background_opacity", lua::fn<opacity_setter>);
  }
  lua_setfield(L, 1, "props");
  if (variant == Variant::tool) {
    push_tile_template(L);
  } else {
    push_row_template(L, variant);
  }
  lua_setfield(L, 1, "template");
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"init", lua::fn<init>},
    {"adjust_layout", lua::fn<adjust_layout_method>},
    {"bind_event", lua::fn<bind_event>},
    {"set_theme", lua::fn<set_theme_method>},
    {"set_default", lua::fn<set_look<Look::rest>>},
    {"set_hover", lua::fn<set_look<Look::hover>>},
    {"set_press", lua::fn<set_look<Look::press>>},
    {"set_disabled", lua::fn<set_look<Look::disabled>>},
    {"set_highlight", lua::fn<set_look<Look::highlight>>},
    {nullptr, nullptr},
};

int open(lua_State* L, const void* key, Variant variant) {
  // A repeated open returns the kept class without loading or declaring anything again.
  if (framework::push_kept(L, key)) return 1;
  auto& state = host::ScriptState::of(L);
  state.load(L, module_names::themes);
  state.load(L, module_names::icon);
  state.load(L, module_names::round_corner);
  // Unlike the loads above, this one leaves its module on the stack: declare takes it at -1 as the
  // base, and it is then removed from under the new class.
  state.load_module(L, module_names::basic);
  kit::declare(L, traits(variant).name, -1, kOperations);
  lua_remove(L, -2);
  lua_pushinteger(L, static_cast<lua_Integer>(variant));
  lua_setfield(L, -2, "__variant");
  framework::keep(L, key);
  return 1;
}

}  // namespace

int open_button(lua_State* L) { return open(L, &kButton, Variant::button); }
int open_tool_button(lua_State* L) { return open(L, &kToolButton, Variant::tool); }
int open_scene_button(lua_State* L) { return open(L, &kSceneButton, Variant::scene); }

}  // namespace controls::buttons
