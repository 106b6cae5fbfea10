// The area shows each strip while its content overflows, sizes and places
// the knobs from the scroll rect's reports, moves the content to where a
// dragged knob puts it, and fades both strips in and out through its state
// `slider_visible`.
#include "controls/scroll_rect/scroll_rect_binding.hpp"

#include <string>
#include <utility>

#include "controls/module_names.hpp"
#include "controls/scroll_rect/scroll_knob.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/support/kept.hpp"
#include "framework/timer/timer_binding.hpp"
#include "gui/control_util/control_util_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls {

namespace {

const char kClass = 0;  // the class, one per state

constexpr double kAutoHideMs = 500;
constexpr double kFadeMs = 100;
constexpr double kStripThickness = 8;
constexpr double kStripLayer = 9999;

// ---- showing the strips ---------------------------------------------------------

void enter_visibility(lua_State* L, int self, const char* value) {
  lua_getfield(L, self, "set_state");
  lua_pushvalue(L, self);
  lua_pushliteral(L, "slider_visible");
  lua_pushstring(L, value);
  lua_call(L, 3, 0);
}

// The auto-hide timer ran out. Upvalue: the area.
int auto_hide(lua_State* L) {
  const int self = lua_upvalueindex(1);
  if (framework::control_util::exists(L, self)) enter_visibility(L, self, "hide");
  return 0;
}

void set_slider_visible(lua_State* L, int self, bool show, bool auto_hide_after) {
  self = lua_absindex(L, self);
  enter_visibility(L, self, show ? "show" : "hide");
  kit::push_private(L, self, "auto_hide_trigger");
  framework::timers::remove(L, -1);
  lua_pop(L, 1);
  lua_pushnil(L);
  kit::set_private(L, self, "auto_hide_trigger");
  if (!show || !auto_hide_after) return;
  lua_pushvalue(L, self);
  lua::push<auto_hide>(L, 1);
  framework::timers::push_wait(L, kAutoHideMs, lua_gettop(L));
  kit::set_private(L, self, "auto_hide_trigger");
  lua_pop(L, 1);
}

// Shown while the mouse is over the area or pressed on it.
void follow_mouse(lua_State* L, int self) {
  const bool on = kit::private_flag(L, self, "mouse_hover") || kit::private_flag(L, self, "mouse_press");
  set_slider_visible(L, self, on, false);
}

// ---- the scroll rect's events ----------------------------------------------------

// Mouse-enter, mouse-leave, mouse-down and the click set or clear a
// private flag. Upvalues: the area, the flag's name, the value it takes.
int mouse_flag(lua_State* L) {
  const int self = lua_upvalueindex(1);
  kit::set_private_flag(L, self, lua_tostring(L, lua_upvalueindex(2)), lua_toboolean(L, lua_upvalueindex(3)) != 0);
  follow_mouse(L, self);
  return 0;
}

void push_margins(lua_State* L, const scroll::Margins& m) {
  lua_createtable(L, 0, 4);
  lua::push_number(L, m.top);
  lua_setfield(L, -2, "top");
  lua::push_number(L, m.bottom);
  lua_setfield(L, -2, "bottom");
  lua::push_number(L, m.left);
  lua_setfield(L, -2, "left");
  lua::push_number(L, m.right);
  lua_setfield(L, -2, "right");
}

// (x, y, normal_x, normal_y, show_percent_x, show_percent_y). Upvalue: the
// area.
int scrolled(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 6);
  const double normal_x = lua_tonumber(L, 3);
  const double normal_y = lua_tonumber(L, 4);
  const double show_x = lua_tonumber(L, 5);
  const double show_y = lua_tonumber(L, 6);
  const bool vertical = show_y < 1;
  const bool horizontal = show_x < 1;
  push_margins(L, scroll::vertical_margins(vertical && horizontal));
  lua_setfield(L, self, "_v_margin");
  push_margins(L, scroll::horizontal_margins(vertical && horizontal));
  lua_setfield(L, self, "_h_margin");
  lua_pushboolean(L, vertical);
  lua_setfield(L, self, "_v_show");
  lua_pushboolean(L, horizontal);
  lua_setfield(L, self, "_h_show");
  kit::set_number_at(L, self, "_v_value", normal_y);
  kit::set_number_at(L, self, "_v_width", show_y);
  kit::set_number_at(L, self, "_h_value", normal_x);
  kit::set_number_at(L, self, "_h_width", show_x);
  if (!kit::private_flag(L, self, "mouse_hover") && !kit::private_flag(L, self, "mouse_press")) {
    set_slider_visible(L, self, true, true);
  }
  lua_getfield(L, self, "emit");
  lua_pushvalue(L, self);
  lua_pushliteral(L, "on_scroll_rect_changed");
  for (int i = 1; i <= 6; ++i) lua_pushvalue(L, i);
  lua_call(L, 8, 0);
  return 0;
}

// A strip's value changed: (strip, value). Upvalues: the area and the
// prop of the area that holds that strip's value.
int strip_moved(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 2);
  lua_setfield(L, self, lua_tostring(L, lua_upvalueindex(2)));
  lua_createtable(L, 2, 0);
  lua_getfield(L, self, "_h_value");
  lua_rawseti(L, -2, 1);
  lua_getfield(L, self, "_v_value");
  lua_rawseti(L, -2, 2);
  lua_setfield(L, self, "_normalized_position");
  return 0;
}

// ---- methods: (area, ...) -------------------------------------------------------

int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushvalue(L, 1);
  lua::push<scrolled>(L, 1);
  lua_setfield(L, 1, "_on_scroll");
  kit::set_flag_handler(L, 1, "_on_enter", lua::fn<mouse_flag>, "mouse_hover", true);
  kit::set_flag_handler(L, 1, "_on_leave", lua::fn<mouse_flag>, "mouse_hover", false);
  kit::set_flag_handler(L, 1, "_on_down", lua::fn<mouse_flag>, "mouse_press", true);
  kit::set_flag_handler(L, 1, "_on_up", lua::fn<mouse_flag>, "mouse_press", false);
  for (const auto& [part, prop] : {std::pair{"v_slider", "_v_value"}, std::pair{"h_slider", "_h_value"}}) {
    kit::push_part(L, 1, part);
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "connect");
      lua_insert(L, -2);
      lua_pushliteral(L, "on_prop_change_value");
      lua_pushvalue(L, 1);
      lua_pushstring(L, prop);
      lua::push<strip_moved>(L, 2);
      lua_call(L, 3, 0);
    } else {
      lua_pop(L, 1);
    }
  }
  return 0;
}

// (area, show, auto-hide)
int set_slider_visible_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_slider_visible(L, 1, lua_toboolean(L, 2) != 0, lua_toboolean(L, 3) != 0);
  return 0;
}

// ---- the class -----------------------------------------------------------------------

// A panel over the content holding one strip of the class at `strip`.
void push_strip(lua_State* L, int strip, bool vertical) {
  const char* p = vertical ? "_v_" : "_h_";
  auto prop = [p](const char* name) { return std::string(p) + name; };
  kit::node(L, "panel");
  lua::push_number(L, kStripLayer);
  lua_setfield(L, -2, "z_index");
  kit::mark(L, "opacity", "_slider_opacity");
  if (vertical) {
    kit::set_in(L, "layout", "width", kStripThickness);
    kit::set_in(L, "layout", "grow_height", 1);
    kit::set_text_in(L, "layout", "row_self", "end");
  } else {
    kit::set_in(L, "layout", "height", kStripThickness);
    kit::set_in(L, "layout", "grow_width", 1);
    kit::set_text_in(L, "layout", "col_self", "end");
  }
  kit::mark(L, "layout.margin", prop("margin").c_str());
  // Shown on the panel, so that the strip's own rule (no track where the
  // knob fills it) still hides the strip inside a shown panel.
  kit::mark(L, "show", prop("show").c_str());

  lua_pushvalue(L, strip);
  lua_createtable(L, 0, 6);
  kit::tag(L, vertical ? "v_slider" : "h_slider");
  lua_pushboolean(L, vertical);
  lua_setfield(L, -2, "vertical");
  kit::mark(L, "style", "style");
  kit::mark(L, "value", prop("value").c_str());
  kit::mark(L, "width", prop("width").c_str());
  lua_call(L, 1, 1);  // the strip's template
  kit::add_child(L);
}

void push_template(lua_State* L, int strip) {
  kit::node(L, "scroll_rect");
  lua_pushinteger(L, 20);
  lua_setfield(L, -2, "sr_sensitivity");
  kit::mark(L, "sr_normalized_position", "_normalized_position");
  kit::mark(L, "event.on_scroll_rect_changed", "_on_scroll");
  kit::mark(L, "event.on_mouse_enter", "_on_enter");
  kit::mark(L, "event.on_mouse_leave", "_on_leave");
  kit::mark(L, "event.on_mouse_down", "_on_down");
  kit::mark(L, "event.on_click", "_on_up");
  push_strip(L, strip, true);
  kit::add_child(L);
  push_strip(L, strip, false);
  kit::add_child(L);
}

void push_props(lua_State* L) {
  lua_createtable(L, 0, 18);
  lua_pushliteral(L, "color_primary");
  lua_setfield(L, -2, "style");
  for (const char* name : {"_normalized_position", "_on_scroll", "_on_enter", "_on_leave", "_on_down", "_on_up"}) {
    lua_pushliteral(L, "");
    lua_setfield(L, -2, name);
  }
  for (const char* name : {"_slider_opacity", "_v_margin", "_h_margin", "_v_value", "_h_value"}) {
    lua_pushinteger(L, 0);
    lua_setfield(L, -2, name);
  }
  for (const char* name : {"_v_width", "_h_width"}) {
    lua_pushinteger(L, 1);
    lua_setfield(L, -2, name);
  }
  for (const char* name : {"_v_show", "_h_show"}) {
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, name);
  }
}

// A transition of `time` ms to `to`, from the module at `module`.
void push_fade(lua_State* L, int module, double to) {
  lua_getfield(L, module, "anim_trans");
  lua_createtable(L, 1, 1);
  lua::push_number(L, to);
  lua_rawseti(L, -2, 1);
  lua::push_number(L, kFadeMs);
  lua_setfield(L, -2, "time");
  lua_call(L, 1, 1);
}

// {slider_visible = the key-frame state of the strips' opacity}
void push_states(lua_State* L) {
  kit::push_component_module(L);
  const int module = lua_gettop(L);
  lua_createtable(L, 0, 1);
  lua_getfield(L, module, "key_frame_state");
  lua_createtable(L, 1, 0);
  lua_pushliteral(L, "_slider_opacity");
  lua_rawseti(L, -2, 1);
  lua_call(L, 1, 1);
  lua_createtable(L, 0, 2);
  for (const auto& [value, to] : {std::pair{"show", 1.0}, std::pair{"hide", 0.0}}) {
    lua_createtable(L, 1, 0);
    push_fade(L, module, to);
    lua_rawseti(L, -2, 1);
    lua_setfield(L, -2, value);
  }
  lua_call(L, 1, 1);
  lua_setfield(L, -2, "slider_visible");
  lua_remove(L, module);
}

constexpr luaL_Reg kMethods[] = {
    {"init", lua::fn<init>},
    {"set_slider_visible", lua::fn<set_slider_visible_method>},
    {nullptr, nullptr},
};

}  // namespace

int open_scroll_rect(lua_State* L) {
  if (framework::push_kept(L, &kClass)) return 1;
  host::ScriptState::of(L).load_module(L, module_names::scroll_rect_slider);
  const int strip = lua_gettop(L);
  lua_createtable(L, 1, 5);
  push_template(L, strip);
  lua_rawseti(L, -2, 1);
  push_props(L);
  lua_setfield(L, -2, "prop");
  lua_createtable(L, 0, 1);
  lua_pushboolean(L, 1);  // declared for the area's users; no handler of its own
  lua_setfield(L, -2, "on_scroll_rect_changed");
  lua_setfield(L, -2, "event");
  push_states(L);
  lua_setfield(L, -2, "state");
  lua_newtable(L);
  lua::set_functions(L, kMethods);
  lua_setfield(L, -2, "method");
  kit::define_class(L, "scroll_rect_component");
  lua_remove(L, strip);
  framework::keep(L, &kClass);
  return 1;
}

}  // namespace controls
