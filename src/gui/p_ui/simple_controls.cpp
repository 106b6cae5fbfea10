// The older set's simple controls, each registered by its own module: the
// text button `btn`, the image button `new_btn` that shrinks while pressed
// and the check box `checkbox`.
#include "gui/p_ui/simple_controls.hpp"

#include "framework/module_names.hpp"
#include "host/script_state.hpp"

#include "gui/p_ui/p_ui_binding.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

using p_ui::new_field;
using p_ui::push_watch;
using p_ui::set_flag;
using p_ui::set_number;
using p_ui::set_text;

using p_ui::push_texts;

// Merges the template's `layout` (self at 1) over the instance's own.
void merge_layout(lua_State* L) {
  // The instance's layout stays at a fixed index while `_prop` and its layout are pushed above it.
  // The merge runs only when both are tables, so a template with no layout keeps the defaults. The
  // last lua_settop leaves the stack as it was on entry.
  lua_getfield(L, 1, "layout");
  const int layout = lua_gettop(L);
  lua_getfield(L, 1, "_prop");
  lua_getfield(L, -1, "layout");
  if (lua_istable(L, -1) && lua_istable(L, layout)) p_ui::merge(L, -1, layout);
  lua_settop(L, layout - 1);
}

// Reads the instance's `_impl` onto the stack.
int push_impl(lua_State* L, int self) {
  lua_getfield(L, self, "_impl");
  return lua_gettop(L);
}

// The written value of a watcher (the last argument).
int written(lua_State* L) { return lua_gettop(L); }

// ---- btn --------------------------------------------------------------------

int btn_data(lua_State* L) {
  // Defaults only. btn_define merges the template's layout over the one set here, and it takes the
  // colour and the font from the instance.
  lua_createtable(L, 0, 4);
  const int self = lua_gettop(L);
  const int layout = new_field(L, self, "layout");
  set_number(L, layout, "width", -1);
  set_number(L, layout, "height", -1);
  set_number(L, layout, "padding", 5);
  set_number(L, layout, "margin", 5);
  lua_settop(L, self);
  set_text(L, self, "color", "rgb(100, 200, 255)");
  set_text(L, self, "hover_color", "rgb(0, 0, 255)");
  const int font = new_field(L, self, "font");
  set_text(L, font, "color", "rgb(255, 255, 255)");
  set_number(L, font, "size", 20);
  set_text(L, font, "align", "center");
  lua_settop(L, self);
  return 1;
}

// Builds a panel holding one label. The bound names `color`, `on_click`, `on_hover`, `on_leave`
// and `text` are the fields of `_impl` that btn_init, btn_paint and btn_watch_text write, so a
// name changed here has to change there too.
int btn_define(lua_State* L) {
  lua_settop(L, 1);
  merge_layout(L);
  lua_newtable(L);
  const int panel = lua_gettop(L);
  set_flag(L, panel, "static", false);
  lua_getfield(L, 1, "color");
  lua_setfield(L, panel, "color");
  lua_getfield(L, 1, "layout");
  lua_setfield(L, panel, "layout");
  const int bind = new_field(L, panel, "bind");
  set_text(L, bind, "color", "color");
  const int events = new_field(L, bind, "event");
  set_text(L, events, "on_click", "on_click");
  set_text(L, events, "on_mouse_enter", "on_hover");
  set_text(L, events, "on_mouse_leave", "on_leave");
  lua_settop(L, panel);

  lua_newtable(L);
  const int label = lua_gettop(L);
  const int layout = new_field(L, label, "layout");
  set_number(L, layout, "width", -1);
  set_number(L, layout, "height", -1);
  lua_settop(L, label);
  lua_getfield(L, 1, "font");
  lua_setfield(L, label, "font");
  // The text comes from `_prop` and not from the instance, and only as the starting value. Later
  // writes arrive through btn_watch_text.
  lua_getfield(L, 1, "_prop");
  lua_getfield(L, -1, "text");
  lua_setfield(L, label, "text");
  lua_pop(L, 1);
  set_text(L, new_field(L, label, "bind"), "text", "text");
  lua_settop(L, label);
  p_ui::make_template(L, "label");
  // lua_rawseti takes the label off the stack, which leaves the panel on top for its own
  // make_template call.
  lua_rawseti(L, panel, 1);
  p_ui::make_template(L, "panel");
  return 1;
}

int btn_click(lua_State* L) {
  p_ui::emit(L, lua_upvalueindex(1), "on_click", 0);
  return 0;
}

// Upvalue 1 the instance: the panel takes the colour member named `field`.
template <const char* Field>
int btn_paint(lua_State* L) {
  // The colour is looked up on the instance at each call, so a changed `color` or `hover_color` is
  // used at the next enter or leave.
  const int impl = push_impl(L, lua_upvalueindex(1));
  lua_getfield(L, lua_upvalueindex(1), Field);
  lua_setfield(L, impl, "color");
  return 0;
}

// Named arrays are needed because a string literal cannot be a template argument. These have
// static storage, so btn_paint can take their addresses at compile time.
constexpr char kColor[] = "color";
constexpr char kHoverColor[] = "hover_color";

// Fills the handler fields that btn_define bound. Each closure carries the instance as upvalue 1,
// which is how btn_click and btn_paint find it without an argument. `_impl` must already be in
// place.
int btn_init(lua_State* L) {
  lua_settop(L, 1);
  const int impl = push_impl(L, 1);
  p_ui::push_method<btn_click>(L, 1);
  lua_setfield(L, impl, "on_click");
  p_ui::push_method<btn_paint<kHoverColor>>(L, 1);
  lua_setfield(L, impl, "on_hover");
  p_ui::push_method<btn_paint<kColor>>(L, 1);
  lua_setfield(L, impl, "on_leave");
  return 0;
}

int btn_watch_text(lua_State* L) {
  // The index of the new value is taken before push_impl adds a table, because after that the top
  // of the stack is no longer the value.
  const int value = written(L);
  const int impl = push_impl(L, lua_upvalueindex(1));
  lua_pushvalue(L, value);
  lua_setfield(L, impl, "text");
  return 0;
}

int btn_watch(lua_State* L) {
  push_watch(L, 1, {{"text", lua::fn<btn_watch_text>}});
  return 1;
}

// ---- new_btn ----------------------------------------------------------------

int new_btn_data(lua_State* L) {
  lua_createtable(L, 0, 1);
  const int self = lua_gettop(L);
  const int layout = new_field(L, self, "layout");
  set_number(L, layout, "grow_height", 1);
  set_number(L, layout, "grow_width", 1);
  lua_settop(L, self);
  return 1;
}

// Unlike btn, the image and the content come straight from the template's `_prop`. A field left
// out there reads as nil, and storing nil leaves it absent from the panel. `scale` is bound
// without a starting value; new_btn_press and new_btn_click write it.
int new_btn_define(lua_State* L) {
  lua_settop(L, 1);
  merge_layout(L);
  lua_getfield(L, 1, "_prop");
  const int prop = lua_gettop(L);
  lua_newtable(L);
  const int panel = lua_gettop(L);
  set_flag(L, panel, "static", false);
  lua_getfield(L, 1, "layout");
  lua_setfield(L, panel, "layout");
  lua_getfield(L, prop, "image");
  lua_setfield(L, panel, "image");
  lua_getfield(L, prop, "draw_level");
  lua_setfield(L, panel, "draw_level");
  const int bind = new_field(L, panel, "bind");
  set_text(L, bind, "scale", "scale");
  set_text(L, bind, "image", "image");
  const int events = new_field(L, bind, "event");
  set_text(L, events, "on_click", "click_over");
  set_text(L, events, "on_mouse_down", "click_start");
  lua_settop(L, panel);
  // Only the template's first child is taken over as content. lua_rawseti pops a child, but a nil
  // has to be popped by hand, so that the panel is on top for make_template in both cases.
  if (lua_geti(L, prop, 1) != LUA_TNIL) {
    lua_rawseti(L, panel, 1);
  } else {
    lua_pop(L, 1);
  }
  p_ui::make_template(L, "panel");
  return 1;
}

// Runs on mouse down. The bound `scale` stays at 0.9 until new_btn_click writes 1.
int new_btn_press(lua_State* L) {
  const int impl = push_impl(L, lua_upvalueindex(1));
  lua_pushnumber(L, 0.9);
  lua_setfield(L, impl, "scale");
  return 0;
}

// The scale goes back to 1 before `on_click` is emitted, so a listener finds the button at its
// resting size, and an error in a listener cannot leave it shrunken.
int new_btn_click(lua_State* L) {
  const int impl = push_impl(L, lua_upvalueindex(1));
  lua_pushinteger(L, 1);
  lua_setfield(L, impl, "scale");
  p_ui::emit(L, lua_upvalueindex(1), "on_click", 0);
  return 0;
}

// `click_start` and `click_over` are the names new_btn_define binds to mouse down and to the
// click.
int new_btn_init(lua_State* L) {
  lua_settop(L, 1);
  const int impl = push_impl(L, 1);
  p_ui::push_method<new_btn_press>(L, 1);
  lua_setfield(L, impl, "click_start");
  p_ui::push_method<new_btn_click>(L, 1);
  lua_setfield(L, impl, "click_over");
  return 0;
}

int new_btn_watch_image(lua_State* L) {
  const int value = written(L);
  const int impl = push_impl(L, lua_upvalueindex(1));
  lua_pushvalue(L, value);
  lua_setfield(L, impl, "image");
  return 0;
}

int new_btn_watch(lua_State* L) {
  push_watch(L, 1, {{"image", lua::fn<new_btn_watch_image>}});
  return 1;
}

// ---- checkbox ---------------------------------------------------------------

int checkbox_data(lua_State* L) {
  lua_createtable(L, 0, 5);
  const int self = lua_gettop(L);
  set_flag(L, self, "checked", false);
  set_text(L, self, "color", "#AABBFF");
  set_text(L, self, "checked_color", "#5566FF");
  const int font = new_field(L, self, "font");
  set_text(L, font, "align", "left");
  set_number(L, font, "size", 15);
  set_text(L, font, "color", "#AABBFF");
  lua_settop(L, self);
  const int layout = new_field(L, self, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "grow_height", 1);
  set_text(L, layout, "direction", "row");
  lua_settop(L, self);
  return 1;
}

// Copies the template's settings onto the instance, because checkbox_init and checkbox_paint read
// them there. The panel made here has no children yet; checkbox_init adds the box and the text.
int checkbox_define(lua_State* L) {
  lua_settop(L, 1);
  merge_layout(L);
  lua_getfield(L, 1, "_prop");
  const int prop = lua_gettop(L);
  // A given value replaces the default whole. For `font` this means no merge: a template font of
  // {size = 20} drops the default `align` and `color`.
  for (const char* field : {"color", "font", "checked_color"}) {
    if (lua_getfield(L, prop, field) != LUA_TNIL) {
      lua_setfield(L, 1, field);
    } else {
      lua_pop(L, 1);
    }
  }
  // The test is for nil and not for truth, so an explicit false counts as given. The value is then
  // stored as a plain boolean by Lua's rule, under which 0 becomes true.
  if (lua_getfield(L, prop, "checked") != LUA_TNIL) {
    lua_pushboolean(L, lua_toboolean(L, -1));
    lua_setfield(L, 1, "checked");
  }
  lua_settop(L, prop);
  lua_newtable(L);
  lua_getfield(L, 1, "layout");
  lua_setfield(L, -2, "layout");
  p_ui::make_template(L, "panel");
  return 1;
}

// update_check_status(self)
int checkbox_paint(lua_State* L) {
  // Writes only the box's bound `__color` and emits nothing. `_box_bind` has to exist before the
  // first call.
  lua_settop(L, 1);
  lua_getfield(L, 1, "_box_bind");
  const int box = lua_gettop(L);
  lua_getfield(L, 1, "checked");
  lua_getfield(L, 1, lua_toboolean(L, -1) ? "checked_color" : "color");
  lua_setfield(L, box, "__color");
  return 0;
}

// Calls `update_check_status` by name through the instance, so a method replaced there is used.
// `self` must be an absolute index or a pseudo-index, since the pushes here would shift a relative
// one. The event goes out after the repaint and carries the value of `checked`.
void paint_and_emit(lua_State* L, int self) {
  lua_getfield(L, self, "update_check_status");
  lua_pushvalue(L, self);
  lua_call(L, 1, 0);
  lua_getfield(L, self, "checked");
  p_ui::emit(L, self, "on_checked", 1);
}

// `checked` is flipped and stored first, because the colour and the event argument are both read
// back from the instance.
int checkbox_toggle(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_getfield(L, self, "checked");
  lua_pushboolean(L, !lua_toboolean(L, -1));
  lua_setfield(L, self, "checked");
  paint_and_emit(L, self);
  return 0;
}

// Builds the box and the text as two controls under `_ui`, each with a store of its own. Their
// bind interfaces are kept as `_box_bind` and `_text_bind`, through which checkbox_paint and
// checkbox_watch_text reach them later.
int checkbox_init(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_prop");
  const int prop = lua_gettop(L);
  lua_getfield(L, 1, "_ui");
  const int root = lua_gettop(L);

  lua_newtable(L);
  const int box = lua_gettop(L);
  set_flag(L, box, "static", false);
  lua_getfield(L, 1, "color");
  lua_setfield(L, box, "color");
  const int layout = new_field(L, box, "layout");
  const int ratio = new_field(L, layout, "ratio");
  lua_pushinteger(L, 1);
  lua_rawseti(L, ratio, 1);
  lua_pushinteger(L, 1);
  lua_rawseti(L, ratio, 2);
  set_number(L, layout, "grow_height", 1);
  lua_settop(L, box);
  const int bind = new_field(L, box, "bind");
  set_text(L, bind, "color", "__color");
  set_text(L, new_field(L, bind, "event"), "on_click", "__on_check");
  lua_settop(L, box);
  p_ui::make_template(L, "panel");
  p_ui::push_new_store(L);
  // The store has to lie under the template, where create is told to find it at -2. Afterwards the
  // bind interface is on top of the control. Saving it as `_box_bind` pops it, and removing the
  // store leaves the control ready for add_child.
  lua_insert(L, -2);
  p_ui::create(L, "__checkbox", -2);
  lua_setfield(L, 1, "_box_bind");
  lua_remove(L, -2);  // the store
  p_ui::add_child(L, root);

  lua_newtable(L);
  const int text = lua_gettop(L);
  lua_getfield(L, prop, "text");
  lua_setfield(L, text, "text");
  const int text_layout = new_field(L, text, "layout");
  set_number(L, new_field(L, text_layout, "margin"), "left", 5);
  lua_settop(L, text_layout);
  set_number(L, text_layout, "grow_width", 1);
  set_number(L, text_layout, "grow_height", 1);
  lua_settop(L, text);
  lua_getfield(L, 1, "font");
  lua_setfield(L, text, "font");
  set_text(L, new_field(L, text, "bind"), "text", "__text");
  lua_settop(L, text);
  p_ui::make_template(L, "label");
  p_ui::push_new_store(L);
  lua_insert(L, -2);
  p_ui::create(L, "__text", -2);
  lua_setfield(L, 1, "_text_bind");
  lua_remove(L, -2);
  // Added after the box, so in the row set by checkbox_data the text follows it.
  p_ui::add_child(L, root);

  // The first paint waits until `_box_bind` is set. It calls the method directly and not through
  // paint_and_emit, so creating a check box sends no `on_checked`.
  lua_getfield(L, 1, "update_check_status");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  lua_getfield(L, 1, "_box_bind");
  p_ui::push_method<checkbox_toggle>(L, 1);
  lua_setfield(L, -2, "__on_check");
  return 0;
}

int checkbox_watch_text(lua_State* L) {
  const int value = written(L);
  lua_getfield(L, lua_upvalueindex(1), "_text_bind");
  lua_pushvalue(L, value);
  lua_setfield(L, -2, "__text");
  return 0;
}

// A written `checked` emits `on_checked` just as a click does. Nothing here compares it with the
// old value, so a call with true over true paints and emits again.
int checkbox_watch_checked(lua_State* L) {
  const int value = written(L);
  const int self = lua_upvalueindex(1);
  lua_pushboolean(L, lua_toboolean(L, value));
  lua_setfield(L, self, "checked");
  paint_and_emit(L, self);
  return 0;
}

int checkbox_watch(lua_State* L) {
  push_watch(L, 1, {{"text", lua::fn<checkbox_watch_text>}, {"checked", lua::fn<checkbox_watch_checked>}});
  return 1;
}

// ---- registration -----------------------------------------------------------

void push_definition(lua_State* L, std::initializer_list<const char*> events, const luaL_Reg* members) {
  lua_newtable(L);
  lua::set_functions(L, members);
  push_texts(L, events);
  lua_setfield(L, -2, "event");
}

// Expects the definition on top of the stack, where push_definition leaves it, and keeps it there.
void push_props(lua_State* L, std::initializer_list<const char*> names) {
  push_texts(L, names);
  lua_setfield(L, -2, "prop");
}

}  // namespace

int open_p_ui_btn(lua_State* L) {
  static const luaL_Reg members[] = {
      {"data", lua::fn<btn_data>},   {"define", lua::fn<btn_define>},     {"init", lua::fn<btn_init>},
      {"watch", lua::fn<btn_watch>}, {"new_bind", lua::fn<p_ui::new_bind>}, {nullptr, nullptr},
  };
  push_definition(L, {"on_click"}, members);
  push_props(L, {"text", "layout"});
  // The extra reference is for the registry; the first one is the module's result.
  lua_pushvalue(L, -1);
  p_ui::register_control(L, "btn");
  return 1;
}

// The older set's `button`: the table of `btn`, registered under the type
// name "button" as well, so `text` and `on_click` work as on `btn`.
int open_p_ui_button(lua_State* L) {
  // Asking for the module makes sure its table exists, whichever of the two a script loads first.
  // Both type names then share one table, so a member changed for one is changed for the other.
  host::ScriptState::of(L).load_module(L, module_names::p_ui_btn);
  lua_pushvalue(L, -1);
  p_ui::register_control(L, "button");
  return 1;
}

int open_p_ui_new_btn(lua_State* L) {
  static const luaL_Reg members[] = {
      {"data", lua::fn<new_btn_data>},   {"define", lua::fn<new_btn_define>}, {"init", lua::fn<new_btn_init>},
      {"watch", lua::fn<new_btn_watch>}, {"new_bind", lua::fn<p_ui::new_bind>}, {nullptr, nullptr},
  };
  push_definition(L, {"on_click"}, members);
  push_props(L, {"image", "draw_level", "layout"});
  lua_pushvalue(L, -1);
  p_ui::register_control(L, "new_btn");
  return 1;
}

// `update_check_status` is listed as a member because checkbox_init and paint_and_emit look it up
// by name on the instance.
int open_p_ui_checkbox(lua_State* L) {
  static const luaL_Reg members[] = {
      {"data", lua::fn<checkbox_data>},
      {"define", lua::fn<checkbox_define>},
      {"init", lua::fn<checkbox_init>},
      {"watch", lua::fn<checkbox_watch>},
      {"update_check_status", lua::fn<checkbox_paint>},
      {nullptr, nullptr},
  };
  push_definition(L, {"on_checked"}, members);
  push_props(L, {"checked", "layout", "color", "font", "text"});
  lua_pushvalue(L, -1);
  p_ui::register_control(L, "checkbox");
  return 1;
}

}  // namespace framework
