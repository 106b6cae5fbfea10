// The default colours are read from the default theme when a module loads;
// the default theme never changes, so they are the built-in values.
#include "controls/icon/icon_binding.hpp"

#include <string>
#include <string_view>

#include "controls/basic/basic_binding.hpp"
#include "controls/icons/icons_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::icon {

namespace {

const char kIcon = 0;
const char kIconText = 0;
const char kLoadingIcon = 0;

constexpr const char* kWhite = "#ffffff";

// Pushes key of the default theme.
void push_default_colour(lua_State* L, const char* key) {
  host::ScriptState::of(L).load_module(L, module_names::themes);
  lua_getfield(L, -1, "get_theme");
  lua_call(L, 0, 1);
  lua_getfield(L, -1, key);
  lua_replace(L, -3);
  lua_pop(L, 1);
}

// ---- icon -----------------------------------------------------------------

// Whether the value at `index`, taken as text, holds "/" or "\".
bool is_path(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER) return false;
  size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);  // a copy for numbers, in place for texts
  return std::string_view(text, size).find_first_of("/\\") != std::string_view::npos;
}

// Replaces the colour on top by the colour the layer shows.
void layer_colour(lua_State* L, int self) {
  if (!lua_toboolean(L, -1) || framework::raw_flag(L, self, "__icon_is_path")) {
    lua_pop(L, 1);
    lua_pushstring(L, kWhite);
  }
}

int get_color(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  layer_colour(L, 1);
  return 1;
}

void apply_colour(lua_State* L, int self, const char* prop, const char* field) {
  kit::push_prop(L, self, prop);
  layer_colour(L, self);
  kit::write_bind(L, self, field);
}

void set_icon(lua_State* L, int self, int icon) {
  self = lua_absindex(L, self);
  icon = lua_absindex(L, icon);
  const bool path = is_path(L, icon);
  lua_pushboolean(L, path);
  framework::set_raw(L, self, "__icon_is_path");
  if (path) {
    lua_pushvalue(L, icon);
  } else {
    icons::push_layer(L, icon, 1);
  }
  kit::write_bind(L, self, "primary_image");
  icons::push_layer(L, icon, 2);
  kit::write_bind(L, self, "secondary_image");
  apply_colour(L, self, "color", "primary_color");
  apply_colour(L, self, "color_secondary", "secondary_color");
}

int set_icon_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  set_icon(L, 1, 2);
  return 0;
}

int icon_setter(lua_State* L) {
  lua_settop(L, 1);
  set_icon(L, kit::setter_self(), 1);
  return 0;
}

// A layer colour. Upvalues: the instance, the prop's name, the field.
int colour_setter(lua_State* L) {
  lua_settop(L, 1);
  layer_colour(L, kit::setter_self());
  kit::write_bind(L, kit::setter_self(), lua_tostring(L, lua_upvalueindex(3)));
  return 0;
}

double size_of(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TNUMBER) return lua_tonumber(L, index);
  if (lua_type(L, index) == LUA_TSTRING) {
    const std::string_view name = lua::to_view(L, index);
    if (name == "mini") return 20;
    if (name == "large") return 64;
  }
  return 32;
}

int size_setter(lua_State* L) {
  lua_settop(L, 1);
  const double size = size_of(L, 1);
  lua::push_number(L, size);
  kit::write_bind(L, kit::setter_self(), "width");
  lua::push_number(L, size);
  kit::write_bind(L, kit::setter_self(), "height");
  return 0;
}

void add_colour_prop(lua_State* L, int self, int props, const char* name, const char* field,
                     const char* theme_key) {
  lua_createtable(L, 0, 2);
  push_default_colour(L, theme_key);
  lua_setfield(L, -2, "default");
  lua_pushvalue(L, self);
  lua_pushstring(L, name);
  lua_pushstring(L, field);
  lua::push<colour_setter>(L, 3);
  lua_setfield(L, -2, "setter");
  lua_setfield(L, props, name);
}

int icon_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_newtable(L);
  const int props = 2;
  add_colour_prop(L, 1, props, "color", "primary_color", "icon_color_primary");
  add_colour_prop(L, 1, props, "color_secondary", "secondary_color", "icon_color_secondary");
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "icon", lua::fn<icon_setter>);
  lua_pushinteger(L, 32);
  kit::add_prop(L, 1, props, "size", lua::fn<size_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "show", lua::fn<kit::bind_setter>);
  lua_setfield(L, 1, "props");
  kit::node(L, "panel");
  kit::bind_to(L, "layout.width", "width");
  kit::bind_to(L, "layout.height", "height");
  kit::bind_to(L, "show", "show");
  kit::bind_to(L, "color", "secondary_color");
  kit::bind_to(L, "image", "secondary_image");
  kit::node(L, "panel");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::bind_to(L, "color", "primary_color");
  kit::bind_to(L, "image", "primary_image");
  kit::add_child(L);
  lua_setfield(L, 1, "template");
  return 0;
}

const luaL_Reg kIconOps[] = {
    {"define", lua::fn<icon_define>},
    {"set_icon", lua::fn<set_icon_method>},
    {"get_color", lua::fn<get_color>},
    {nullptr, nullptr},
};

// ---- icon text ------------------------------------------------------------------

int icon_text_icon_setter(lua_State* L) {
  lua_settop(L, 1);
  if (lua_isnil(L, 1)) lua_pushliteral(L, "edit");
  icons::push_layer(L, -1, 1);
  kit::write_bind(L, kit::setter_self(), "primary_image");
  icons::push_layer(L, -1, 2);
  kit::write_bind(L, kit::setter_self(), "secondary_image");
  return 0;
}

// A prop whose absent value gives a fallback. Upvalues: the instance, the
// prop's name, the field, the fallback.
int fallback_setter(lua_State* L) {
  lua_settop(L, 1);
  if (lua_isnil(L, 1)) lua_pushvalue(L, lua_upvalueindex(4));
  kit::write_bind(L, kit::setter_self(), lua_tostring(L, lua_upvalueindex(3)));
  return 0;
}

// props[name] with the default on top (popped), written to `field`, the
// value below the default (popped) standing in for an absent one.
void add_fallback_prop(lua_State* L, int self, int props, const char* name, const char* field) {
  lua_createtable(L, 0, 2);
  lua_insert(L, -2);
  lua_setfield(L, -2, "default");
  lua_pushvalue(L, self);
  lua_pushstring(L, name);
  lua_pushstring(L, field);
  lua_pushvalue(L, -5);
  lua::push<fallback_setter>(L, 4);
  lua_setfield(L, -2, "setter");
  lua_setfield(L, props, name);
  lua_pop(L, 1);
}

// Raises the event prop without arguments. Upvalues: the instance, the prop.
int raise_plain(lua_State* L) {
  controls::basic::raise_event(L, lua_upvalueindex(1), lua_tostring(L, lua_upvalueindex(2)), false);
  return 0;
}

int bind_event(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  const char* pairs[][2] = {{"click", "on_click"}, {"mouse_enter", "on_mouse_enter"}, {"mouse_leave", "on_mouse_leave"}};
  for (const auto& pair : pairs) {
    lua_pushvalue(L, 1);
    lua_pushstring(L, pair[1]);
    lua::push<raise_plain>(L, 2);
    kit::write_bind(L, 1, pair[0]);
  }
  return 0;
}

int icon_text_init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  kit::call_method(L, 1, "bind_event");
  return 0;
}

int icon_text_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_newtable(L);
  const int props = 2;
  lua_pushliteral(L, "edit");
  kit::add_prop(L, 1, props, "icon", lua::fn<icon_text_icon_setter>);
  push_default_colour(L, "icon_color_primary");
  lua_pushvalue(L, -1);
  add_fallback_prop(L, 1, props, "icon_color", "icon_color");
  lua_pushliteral(L, "");
  lua_pushstring(L, "默认值");
  add_fallback_prop(L, 1, props, "text", "text");
  for (const char* name : {"text_color", "text_size", "static", "window_id"}) {
    lua_pushnil(L);
    kit::add_prop(L, 1, props, name, lua::fn<kit::bind_setter>);
  }
  for (const char* name : {"on_click", "on_mouse_enter", "on_mouse_leave"}) {
    controls::basic::push_event_prop(L);
    lua_setfield(L, props, name);
  }
  lua_setfield(L, 1, "props");

  kit::node(L, "panel");
  kit::bind_to(L, "static", "static");
  kit::bind_to(L, "window_id", "window_id");
  kit::set_in(L, "layout", "height", 26);
  kit::set_in(L, "layout", "width", -1);
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_text_in(L, "layout", "row_content", "start");
  lua_getfield(L, -1, "layout");
  lua_createtable(L, 0, 2);
  lua_pushinteger(L, 6);
  lua_setfield(L, -2, "left");
  lua_pushinteger(L, 6);
  lua_setfield(L, -2, "right");
  lua_setfield(L, -2, "padding");
  lua_pop(L, 1);
  kit::bind_to(L, "event.on_click", "click");
  kit::bind_to(L, "event.on_mouse_enter", "mouse_enter");
  kit::bind_to(L, "event.on_mouse_leave", "mouse_leave");
  kit::node(L, "panel");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
  kit::set_in(L, "layout", "width", 20);
  kit::set_in(L, "layout", "height", 20);
  push_default_colour(L, "icon_color_secondary");
  lua_setfield(L, -2, "color");
  kit::bind_to(L, "image", "secondary_image");
  kit::node(L, "panel");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::bind_to(L, "color", "icon_color");
  kit::bind_to(L, "image", "primary_image");
  kit::add_child(L);
  kit::add_child(L);
  kit::node(L, "label");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  kit::bind_to(L, "text", "text");
  kit::bind_to(L, "font.size", "text_size");
  kit::bind_to(L, "font.color", "text_color");
  kit::add_child(L);
  lua_setfield(L, 1, "template");
  return 0;
}

const luaL_Reg kIconTextOps[] = {
    {"define", lua::fn<icon_text_define>},
    {"init", lua::fn<icon_text_init>},
    {"bind_event", lua::fn<bind_event>},
    {nullptr, nullptr},
};

// ---- loading icon ---------------------------------------------------------------

int loading_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_newtable(L);
  lua_pushboolean(L, 1);
  kit::add_prop(L, 1, 2, "show", lua::fn<kit::bind_setter>);
  lua_setfield(L, 1, "props");
  host::ScriptState::of(L).load_module(L, module_names::round_corner);
  kit::component_node(L, -1);
  lua_remove(L, -2);
  kit::set_in(L, "layout", "width", 64);
  kit::set_in(L, "layout", "height", 64);
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "radius");
  kit::bind_to(L, "show", "show");
  kit::node(L, "sprites");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  lua_pushliteral(L, "image/loading.png");
  lua_setfield(L, -2, "image");
  const std::pair<const char*, int> settings[] = {{"frame_count", 90}, {"row_frame_count", 16},
                                                  {"start_frame", 1}, {"end_frame", 90}, {"interval", 33}};
  for (const auto& [key, value] : settings) {
    lua_pushinteger(L, value);
    lua_setfield(L, -2, key);
  }
  lua_createtable(L, 2, 0);
  lua_pushinteger(L, 64);
  lua_rawseti(L, -2, 1);
  lua_pushinteger(L, 64);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -2, "sprite_size");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "loop");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "playing");
  kit::add_child(L);
  lua_setfield(L, 1, "template");
  return 0;
}

const luaL_Reg kLoadingOps[] = {
    {"define", lua::fn<loading_define>},
    {nullptr, nullptr},
};

}  // namespace

int open_icon(lua_State* L) {
  if (framework::push_kept(L, &kIcon)) return 1;
  auto& state = host::ScriptState::of(L);
  state.load(L, framework::module_names::ui);
  state.load(L, module_names::icons);
  kit::declare(L, "appui_basic_icon", 0, kIconOps);
  framework::keep(L, &kIcon);
  return 1;
}

int open_icon_text(lua_State* L) {
  if (framework::push_kept(L, &kIconText)) return 1;
  auto& state = host::ScriptState::of(L);
  state.load(L, module_names::icons);
  state.load_module(L, module_names::basic);
  kit::declare(L, "icon_text", -1, kIconTextOps);
  lua_remove(L, -2);
  framework::keep(L, &kIconText);
  return 1;
}

int open_loading_icon(lua_State* L) {
  if (framework::push_kept(L, &kLoadingIcon)) return 1;
  auto& state = host::ScriptState::of(L);
  state.load(L, framework::module_names::ui);
  state.load(L, module_names::round_corner);
  kit::declare(L, "appui_basic_loading_icon", 0, kLoadingOps);
  framework::keep(L, &kLoadingIcon);
  return 1;
}

}  // namespace controls::icon
