// `appui_select_button` shows a text or its placeholder and a drop-down
// triangle inside a focus wrapper, coloured by state: disabled, focused,
// hovered, otherwise; a placeholder dims the text and the triangle.
#include "controls/select/select_button_binding.hpp"

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/support/records.hpp"
#include "lua/boundary.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::raw_flag;
using framework::set_raw;

const char kHandle = 0;

using kit::prop_flag;

// Pushes the theme colour `key`, or the accent for none.
void push_colour(lua_State* L, int self, const char* key) {
  if (key == nullptr) {
    select::push_accent(L, self);
  } else {
    select::push_theme(L, key);
  }
}

// Works out the colours from the state props and flags and writes them to the template together
// with the theme's font sizes. A setter may call it before `bind` exists; it then does nothing,
// and init calls it again.
void set_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  if (push_raw(L, self, "bind") != LUA_TTABLE) {  // before the template is built
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  select::push_theme(L, "font_size_regular");
  kit::write_change(L, self, "font_size");
  select::push_theme(L, "font_line_height_regular");
  kit::write_change(L, self, "line_height");
  // The first state that holds wins: disabled, then focus, then hover. A null background stands
  // for the accent colour, which push_colour takes from `style`. So a box both disabled and
  // focused keeps the plain background and shows disabled_color.
  const bool disabled = prop_flag(L, self, "disabled");
  const char* background = "background_color";
  const char* text = "font_color_primary";
  const char* triangle = "icon_color_secondary";
  if (disabled) {
    text = triangle = "disabled_color";
  } else if (prop_flag(L, self, "focus")) {
    background = nullptr;
    text = triangle = "background_color";
  } else if (raw_flag(L, self, "hover")) {
    background = nullptr;
    text = triangle = "font_color_primary";
  }
  // Runs after the state is chosen and replaces only the text and triangle colours. A focused box
  // showing its placeholder has the accent behind font_color_secondary; a disabled one keeps
  // disabled_color.
  if (!disabled && raw_flag(L, self, "is_placeholder")) text = triangle = "font_color_secondary";
  push_colour(L, self, background);
  kit::write_change(L, self, "background");
  push_colour(L, self, text);
  kit::write_change(L, self, "text_color");
  push_colour(L, self, triangle);
  kit::write_change(L, self, "triangle_color");
}

// The text, or the placeholder for nothing and the empty text.
void apply_text(lua_State* L, int self) {
  self = lua_absindex(L, self);
  kit::push_prop(L, self, "text");
  // nil and "" count as no text; false and 0 do not, and show as "false" and "0" through
  // push_text. The flag is stored before set_theme at the end, which reads it.
  const bool placeholder = lua_isnil(L, -1) || (lua_type(L, -1) == LUA_TSTRING && lua_rawlen(L, -1) == 0);
  lua_pushboolean(L, placeholder);
  set_raw(L, self, "is_placeholder");
  if (placeholder) {
    lua_pop(L, 1);
    kit::push_prop(L, self, "placeholder");
  } else {
    select::push_text(L, -1);
    lua_remove(L, -2);
  }
  kit::write_bind(L, self, "text");
  set_theme(L, self);
}

// Serves both `text` and `placeholder`: apply_text reads the two props back, so the value argument
// is not used.
int text_setter(lua_State* L) {
  apply_text(L, kit::setter_self());
  return 0;
}

int colours_setter(lua_State* L) {
  set_theme(L, kit::setter_self());
  return 0;
}

int focus_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  // set_theme takes the focus from the prop, not from this argument; the value is then sent on to
  // the wrapper's bound `focus`.
  set_theme(L, self);
  lua_pushvalue(L, 1);
  kit::write_bind(L, self, "focus");
  return 0;
}

// A nil style is replaced and stored by style_value before set_theme reads the prop.
int style_setter(lua_State* L) { return select::style_value(L, set_theme); }

// The wrapper's focus changes. Upvalue: the box.
template <bool Gained>
int focus_changed(lua_State* L) {
  // The prop is set before the event is raised, so a handler that reads `focus` gets the new
  // state.
  const int self = lua_upvalueindex(1);
  lua_pushboolean(L, Gained);
  kit::set_prop(L, self, "focus");
  select::push_ui_payload(L, self);
  select::raise(L, self, Gained ? "on_focus" : "on_focus_lose");
  return 0;
}

template <bool Over>
int hover_changed(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_pushboolean(L, Over);
  // `hover` is a raw field with no setter behind it, so the recolouring has to be called here.
  set_raw(L, self, "hover");
  set_theme(L, self);
  return 0;
}

int set_theme_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_theme(L, 1);
  return 0;
}

int theme_changed(lua_State* L) {
  set_theme(L, lua_upvalueindex(1));
  return 0;
}

void push_template(lua_State* L, int self) {
  // The wrapper stays at the bottom of the stack as the root. Each node after it is built on top
  // and attached by its add_child, so the two calls must stay paired. The root is left on the
  // stack for define to store.
  kit::library_node(L, module_names::focus);  // the root
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  kit::bind_props(L, {{"focus", "focus"}});
  select::set_handler(L, self, nullptr, "on_focus", lua::fn<focus_changed<true>>);
  select::set_handler(L, self, nullptr, "on_focus_lose", lua::fn<focus_changed<false>>);

  kit::library_node(L, module_names::round_corner);  // the background
  lua_pushstring(L, "select_background");
  lua_setfield(L, -2, "name");
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "radius");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::bind_props(L, {{"color", "background"}, {"opacity", "background_opacity"}});
  select::set_handler(L, self, "event", "on_mouse_enter", lua::fn<hover_changed<true>>);
  select::set_handler(L, self, "event", "on_mouse_leave", lua::fn<hover_changed<false>>);
  kit::add_child(L);

  kit::node(L, "label");  // the natural size
  lua_pushstring(L, "space_holder");
  lua_setfield(L, -2, "name");
  select::set_static(L);
  // Invisible, but bound to the same text and font size as the visible label, so it gives the box
  // its size while the visible one grows to fill it. Its margins add 3 + 3 to the line height: 20
  // gives 26.
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "opacity");
  kit::set_in(L, "layout", "width", -1);
  select::set_sides(L, "margin", 3, 3, 10, 30);
  kit::bind_to(L, "layout.height", "line_height");
  kit::bind_to(L, "text", "text");
  kit::bind_to(L, "font.size", "font_size");
  kit::add_child(L);

  kit::node(L, "label");  // the visible text
  lua_pushstring(L, "select_text");
  lua_setfield(L, -2, "name");
  select::set_static(L);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  // The right margin of 30 leaves room for the triangle, which takes 11 for its width and 10 for
  // its margin, 21 in all. The space holder has the same 10 and 30, so both labels allow the same
  // width for text.
  select::set_sides(L, "margin", 0, 0, 10, 30);
  kit::set_text_in(L, "font", "align", "left");
  kit::set_text_in(L, "font", "overflow", "ellipsis");
  kit::bind_to(L, "text", "text");
  kit::bind_to(L, "font.size", "font_size");
  kit::bind_to(L, "font.color", "text_color");
  kit::add_child(L);

  kit::node(L, "panel");  // the triangle
  lua_pushstring(L, "select_triangle");
  lua_setfield(L, -2, "name");
  select::set_static(L);
  kit::set_in(L, "layout", "width", 11);
  kit::set_in(L, "layout", "height", 6);
  kit::set_text_in(L, "layout", "row_self", "end");
  select::set_sides(L, "margin", 0, 0, 0, 10);
  lua_pushstring(L, "image/下拉三角.png");
  lua_setfield(L, -2, "image");
  kit::bind_to(L, "color", "triangle_color");
  kit::add_child(L);
}

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 8);
  const int props = lua_gettop(L);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "text", lua::fn<text_setter>);
  lua_pushstring(L, "请选择");
  kit::add_prop(L, 1, props, "placeholder", lua::fn<text_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "disabled", lua::fn<colours_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "focus", lua::fn<focus_setter>);
  for (const char* name : {"on_focus", "on_focus_lose"}) {
    basic::push_event_prop(L);
    lua_setfield(L, props, name);
  }
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "background_opacity", lua::fn<kit::bind_setter>);
  lua_setfield(L, 1, "props");
  push_template(L, 1);
  lua_setfield(L, 1, "template");
  return 0;
}

int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // The first colours come from the theme in force now; theme_changed, with the box as its
  // upvalue, repeats this for a later theme.
  set_theme(L, 1);
  kit::follow_theme(L, 1, lua::fn<theme_changed>);
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"init", lua::fn<init>},
    {"set_theme", lua::fn<set_theme_method>},
    {nullptr, nullptr},
};

}  // namespace

int open_select_button(lua_State* L) {
  return kit::open_on_basic(L, &kHandle, "appui_select_button", kOperations);
}

}  // namespace controls
