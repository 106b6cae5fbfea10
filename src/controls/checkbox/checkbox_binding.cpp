// The checkbox keeps the pointer's hover, a press that lasts until the next
// click on the box, and a flag that is on only while a click toggles
// `checked`; the first write of `checked` always counts as a change.
#include "controls/checkbox/checkbox_binding.hpp"

#include "controls/basic/basic_binding.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/support/records.hpp"
#include "lua/boundary.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::raw_flag;
using framework::set_raw;

// Only the address is used, as the key that open_checkbox hands to the kit.
const char kHandle = 0;

void set_flag(lua_State* L, int self, const char* field, bool on) {
  lua_pushboolean(L, on);
  set_raw(L, self, field);
}

void set_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  kit::push_prop(L, self, "disabled");
  const bool disabled = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  const char* background = "background_color";
  const char* border = nullptr;  // nullptr: the accent
  // Disabled wins over press, and press over hover. A pressed box keeps the normal background but
  // takes the accent border; a hovered one has the accent border and `background_color3`; at rest
  // the border is the secondary icon colour. The press branch is empty because the starting values
  // already describe it.
  if (disabled) {
    background = "disabled_color";
    border = "icon_color_secondary";
  } else if (raw_flag(L, self, "press")) {
  } else if (raw_flag(L, self, "hover")) {
    background = "background_color3";
  } else {
    border = "icon_color_secondary";
  }
  select::push_theme(L, background);
  kit::write_change(L, self, "background_color");
  // The hook's colour depends on the disabled state alone, so hover and press leave it at the
  // accent.
  if (disabled) {
    select::push_theme(L, "icon_color_secondary");
  } else {
    select::push_accent(L, self);
  }
  kit::write_change(L, self, "check_color");
  if (border != nullptr) {
    select::push_theme(L, border);
  } else {
    select::push_accent(L, self);
  }
  kit::write_change(L, self, "border_color");
}

int checked_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  push_raw(L, self, "stored_checked");
  // Without `was_written`, a first write of nil would equal the missing `stored_checked` and be
  // dropped. Values are compared raw, so true after true ends here with no event.
  const bool same = raw_flag(L, self, "was_written") && lua_rawequal(L, -1, 1);
  lua_pop(L, 1);
  if (same) return 0;
  // The flag and the value are stored before on_change is raised, so a callback that writes the
  // same value again stops at the test above.
  set_flag(L, self, "was_written", true);
  lua_pushvalue(L, 1);
  set_raw(L, self, "stored_checked");
  set_theme(L, self);
  // Only the boolean true shows the hook. A value such as 1 leaves it hidden, though the event
  // below still carries 1 as `checked`.
  lua_pushboolean(L, lua_isboolean(L, 1) && lua_toboolean(L, 1));
  kit::write_bind(L, self, "checked_show");
  select::push_ui_payload(L, self);
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "checked");
  // True only when the write comes from clicked(), which holds the flag on around its set_prop
  // call; a script's own write reports false.
  lua_pushboolean(L, raw_flag(L, self, "by_ui"));
  lua_setfield(L, -2, "by_ui");
  select::raise(L, self, "on_change");
  return 0;
}

int colours_setter(lua_State* L) {
  set_theme(L, kit::setter_self());
  return 0;
}

int style_setter(lua_State* L) { return select::style_value(L, set_theme); }

template <bool On>
int hover_changed(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // Leaves the press flag alone, so a pressed box keeps its pressed colours when the pointer moves
  // off it.
  set_flag(L, self, "hover", On);
  set_theme(L, self);
  return 0;
}

int pressed(lua_State* L) {
  const int self = lua_upvalueindex(1);
  set_flag(L, self, "press", true);
  set_theme(L, self);
  return 0;
}

int clicked(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // Cleared ahead of the disabled test, so a disabled box does not stay pressed.
  set_flag(L, self, "press", false);
  set_theme(L, self);
  kit::push_prop(L, self, "disabled");
  const bool disabled = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  if (disabled) return 0;
  push_raw(L, self, "stored_checked");
  // The same strict test as in checked_setter: nil or 1 counts as unchecked, so the click turns
  // either into true.
  const bool checked = lua_isboolean(L, -1) && lua_toboolean(L, -1);
  lua_pop(L, 1);
  // The flag must surround the write, because the setter builds the event's payload while set_prop
  // runs.
  set_flag(L, self, "by_ui", true);
  lua_pushboolean(L, !checked);
  kit::set_prop(L, self, "checked");
  set_flag(L, self, "by_ui", false);
  return 0;
}

int theme_changed(lua_State* L) {
  set_theme(L, lua_upvalueindex(1));
  return 0;
}

int set_theme_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_theme(L, 1);
  return 0;
}

void image_layer(lua_State* L, const char* name, const char* image, const char* colour, const char* show) {
  kit::node(L, "panel");
  lua_pushstring(L, name);
  lua_setfield(L, -2, "name");
  // The layers are static and fill the box; the four pointer handlers sit on the box itself.
  select::set_static(L);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  lua_pushstring(L, image);
  lua_setfield(L, -2, "image");
  kit::bind_to(L, "color", colour);
  if (show != nullptr) kit::bind_to(L, "show", show);
  kit::add_child(L);
}

void push_template(lua_State* L, int self) {
  kit::node(L, "panel");
  lua_pushstring(L, "checkbox_box");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", 18);
  kit::set_in(L, "layout", "height", 18);
  lua_pushstring(L, "image/checkbox/background.png");
  lua_setfield(L, -2, "image");
  kit::bind_to(L, "color", "background_color");
  select::set_handler(L, self, "event", "on_mouse_enter", lua::fn<hover_changed<true>>);
  select::set_handler(L, self, "event", "on_mouse_leave", lua::fn<hover_changed<false>>);
  select::set_handler(L, self, "event", "on_mouse_down", lua::fn<pressed>);
  select::set_handler(L, self, "event", "on_click", lua::fn<clicked>);
  image_layer(L, "checkbox_border", "image/checkbox/border.png", "border_color", nullptr);
  // The mask is bound to the same colour field as the box, so the two change together. It shares
  // `checked_show` with the hook, so both appear and vanish as one.
  image_layer(L, "checkbox_mask", "image/checkbox/mask.png", "background_color", "checked_show");
  image_layer(L, "checkbox_hook", "image/checkbox/hook.png", "check_color", "checked_show");
}

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 4);
  const int props = lua_gettop(L);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "checked", lua::fn<checked_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "disabled", lua::fn<colours_setter>);
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  basic::push_event_prop(L);
  lua_setfield(L, props, "on_change");
  lua_setfield(L, 1, "props");
  push_template(L, 1);
  lua_setfield(L, 1, "template");
  return 0;
}

int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // Hides the hook only if no write of `checked` has come yet; otherwise this would undo what the
  // setter has already shown.
  if (!raw_flag(L, 1, "was_written")) {
    lua_pushboolean(L, 0);
    kit::write_bind(L, 1, "checked_show");
  }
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

int open_checkbox(lua_State* L) { return kit::open_on_basic(L, &kHandle, "checkbox", kOperations); }

}  // namespace controls
