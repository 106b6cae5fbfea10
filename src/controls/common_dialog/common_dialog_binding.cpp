// The frame: a themed border around a header (a content-less window as the
// title bar and an optional close button), the caller's content and a
// bottom bar with the confirm and cancel buttons. The header and bottom bar
// keep fixed colours.
#include "controls/common_dialog/common_dialog_binding.hpp"

#include <initializer_list>
#include <utility>

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/theme/theme_binding.hpp"
#include "framework/class/class_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "gui/ui/ui_state.hpp"
#include "gui/ui/ui_tree.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::set_raw;

// Only the address counts: it is the key under which push_kept and keep find the module, and the
// value 0 is not read.
const char kModule = 0;  // the module's result, one per state

// These names do triple duty: props of the component in define, fields of the node in start, and
// methods of the class, which call_method_with looks up by the same name. A new entry therefore
// needs a row in kClassOperations too.
constexpr const char* kClicks[] = {"on_click_header_close", "on_click_close", "on_click_confirm"};
// start copies these from the options under unchanged names. An option left out reads as nil, and
// setting nil adds no field to the node.
constexpr const char* kOptionProps[] = {"close_position", "close_btn_text", "confirm_position",
                                        "confirm_btn_text", "title", "title_icon",
                                        "header_show", "border_style"};

// lua_tonumber turns nil or a non-number into 0, so a position without a value reads as "None" and
// hides its buttons.
double number_prop(lua_State* L, int self, const char* name) {
  kit::push_prop(L, self, name);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

void write_flag(lua_State* L, int self, const char* field, bool on) {
  lua_pushboolean(L, on);
  kit::write_bind(L, self, field);
}

void adjust_layout(lua_State* L, int self) {
  // A negative index would shift with each push below, so it is made absolute first; an upvalue
  // index passes through unchanged.
  self = lua_absindex(L, self);
  const double close = number_prop(L, self, "close_position");
  // The position is a choice of places: 1 is the header button, 2 the bottom button, 3 both. With
  // 3 both flags become true, with 0 neither does.
  write_flag(L, self, "_close_head_show", close == 1 || close == 3);
  write_flag(L, self, "_close_bottom_show", close == 2 || close == 3);
  write_flag(L, self, "_confirm_bottom_show", number_prop(L, self, "confirm_position") == 1);
}

// border_style is a key into the current theme, not a colour. The colour found there goes to the
// two bind fields that push_template ties to the frame, so border and fill stay equal.
void set_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  theme::push_current(L);
  kit::push_prop(L, self, "border_style");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    // The nil stands where the looked-up colour would be, so both branches leave the theme with
    // one value above it and the next test covers a missing style as well as one the theme does
    // not hold.
    lua_pushnil(L);
  } else {
    lua_gettable(L, -2);
  }
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_getfield(L, -1, "color_primary");
  }
  // Each write_bind takes one value off the stack, hence the copy; the last pop then removes the
  // theme.
  lua_pushvalue(L, -1);
  kit::write_bind(L, self, "border_color");
  kit::write_bind(L, self, "color");
  lua_pop(L, 1);
}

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

// Looks border_style up again, this time in the theme now current, so a frame with a named style
// changes colour without its prop being set.
int theme_changed(lua_State* L) {
  set_theme(L, lua_upvalueindex(1));
  return 0;
}

// ---- setters: (value, previous, default, store); the value is stored
// before the setter runs ------------------------------------------------------

bool unchanged(lua_State* L) { return !lua_isnil(L, 2) && lua_rawequal(L, 1, 2); }

// A missing value stores the default. Leaves the value in effect on top.
void value_or_default(lua_State* L) {
  // The value given was stored before the setter ran, so the store function in slot 4 is called
  // just for nil, with the default from slot 3.
  if (lua_isnil(L, 1)) {
    lua_pushvalue(L, 4);
    lua_pushvalue(L, 3);
    lua_call(L, 1, 0);
  }
  lua_pushvalue(L, lua_isnil(L, 1) ? 3 : 1);
}

// If changed: the value or default to the bind field of the prop's name.
int changed_setter(lua_State* L) {
  // Pads or cuts the arguments to four, so that the slots read below exist and what
  // value_or_default pushes lands above them.
  lua_settop(L, 4);
  // A nil previous value counts as a change, so a first set goes through even when the new value
  // is nil too.
  if (unchanged(L)) return 0;
  value_or_default(L);
  kit::write_bind(L, kit::setter_self(), lua_tostring(L, kit::setter_name()));
  return 0;
}

// As changed_setter, then the buttons follow.
int position_setter(lua_State* L) {
  lua_settop(L, 4);
  if (unchanged(L)) return 0;
  value_or_default(L);
  kit::write_bind(L, kit::setter_self(), lua_tostring(L, kit::setter_name()));
  // adjust_layout reads the props rather than this call's argument, so it must come after
  // value_or_default has stored the default; a nil left in the prop would read as 0 and hide the
  // button.
  adjust_layout(L, kit::setter_self());
  return 0;
}

int header_setter(lua_State* L) {
  lua_settop(L, 4);
  if (unchanged(L)) return 0;
  // By Lua's truth rule just nil and false hide the header; 0 and an empty string show it.
  write_flag(L, kit::setter_self(), "header_show", lua_toboolean(L, 1) != 0);
  return 0;
}

int style_setter(lua_State* L) {
  lua_settop(L, 4);
  // Takes neither the value nor the default from the arguments: set_theme reads the stored prop
  // itself and falls back to color_primary when it is nil.
  set_theme(L, kit::setter_self());
  return 0;
}

// ---- the frame's template -------------------------------------------------------

void flag(lua_State* L, const char* key, bool on) {
  // Works on the table on top of the stack, which the pushed boolean moves to -2.
  lua_pushboolean(L, on);
  lua_setfield(L, -2, key);
}



// A button's click: the prop named by upvalue 2 gets the event record.
// Upvalue 1: the frame.
int button_click(lua_State* L) {
  lua_settop(L, 1);
  kit::push_prop(L, lua_upvalueindex(1), lua_tostring(L, lua_upvalueindex(2)));
  // The prop may hold no function, and then the click has no effect. Values left on the stack are
  // dropped when a C function returns 0.
  if (!lua_isfunction(L, -1)) return 0;
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  return 0;
}

// Expects the button node on top. The closure keeps the frame and the prop's name, not the
// handler, so a handler set after the template was built is the one a click finds.
void set_click(lua_State* L, int self, const char* prop) {
  lua_pushvalue(L, self);
  lua_pushstring(L, prop);
  lua::push<button_click>(L, 2);
  lua_setfield(L, -2, "on_click");
}

// Leaves the finished cell on top for the caller to add to its row. The name is used twice:
// "dialog_confirm" names the button and gives "dialog_confirm_cell" for the panel around it.
void push_button_cell(lua_State* L, int self, const char* name, const char* show, const char* text,
                      const char* click) {
  kit::node(L, "panel");
  lua_pushfstring(L, "%s_cell", name);
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", 50);
  kit::set_in(L, "layout", "height", 50);
  // The flag is bound on the cell rather than on the button, so adjust_layout shows or hides the
  // two together.
  kit::bind_to(L, "show", show);
  flag(L, "static", true);
  kit::library_node(L, module_names::button);
  lua_pushstring(L, name);
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::bind_props(L, {{"text", text}});
  set_click(L, self, click);
  kit::add_child(L);
}

// Leaves the panel on top, like push_button_cell, so an add_child must follow.
void push_spacer(lua_State* L, double grow) {
  kit::node(L, "panel");
  kit::set_in(L, "layout", "grow_width", grow);
  flag(L, "static", true);
}

// The tree is built on the Lua stack: each new node goes on top and kit::add_child hangs the top
// one into the node below it. Every node but the frame therefore needs one add_child, after its
// own children are in; a missing or extra one attaches later nodes to the wrong parent. The frame
// remains on top for define.
void push_template(lua_State* L, int self) {
  kit::library_node(L, module_names::border);  // the frame
  lua_pushliteral(L, "dialog_frame");
  lua_setfield(L, -2, "name");
  lua_pushinteger(L, 2);
  lua_setfield(L, -2, "border_width");
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "border_radius");
  kit::bind_props(L, {{"border_color", "border_color"}, {"color", "color"}});

  kit::node(L, "panel");  // the column
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_text_in(L, "layout", "col_content", "start");
  flag(L, "static", true);

  kit::library_node(L, module_names::border);  // the header
  lua_pushliteral(L, "dialog_header");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  lua_pushinteger(L, 2);
  lua_setfield(L, -2, "border_width");
  lua_pushliteral(L, "#171717");
  lua_setfield(L, -2, "border_color");
  lua_pushliteral(L, "#171717");
  lua_setfield(L, -2, "color");
  lua_createtable(L, 0, 4);
  // Only the first entry spells out std::pair: the element type is deduced from it and the other
  // braced entries convert to it. The 0 for the bottom leaves the header's lower corners square
  // where the content begins.
  for (const auto& [side, radius] : {std::pair{"top", 5}, {"left", 5}, {"right", 5}, {"bottom", 0}}) {
    lua_pushinteger(L, radius);
    lua_setfield(L, -2, side);
  }
  lua_setfield(L, -2, "border_radius");
  kit::bind_props(L, {{"show", "header_show"}});
  kit::node(L, "panel");  // its row
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_text_in(L, "layout", "direction", "row");
  flag(L, "static", true);
  kit::library_node(L, module_names::window);  // the title bar
  lua_pushliteral(L, "dialog_title");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "height", 30);
  kit::set_in(L, "layout", "grow_width", 1);
  // The window's own prop is called title_name while the dialog's is title, so this pair maps one
  // name to the other.
  kit::bind_props(L, {{"title_name", "title"}, {"title_icon", "title_icon"}});
  kit::add_child(L);
  kit::node(L, "panel");  // the header close button
  lua_pushliteral(L, "dialog_header_close_cell");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", 30);
  kit::set_in(L, "layout", "height", 30);
  kit::bind_to(L, "show", "_close_head_show");
  flag(L, "static", true);
  kit::library_node(L, module_names::button);
  lua_pushliteral(L, "dialog_header_close");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  lua_pushliteral(L, "close");
  lua_setfield(L, -2, "icon");
  lua_pushliteral(L, "warning_color");
  lua_setfield(L, -2, "style");
  set_click(L, self, "on_click_header_close");
  kit::add_child(L);
  kit::add_child(L);
  kit::add_child(L);  // the row into the header
  kit::add_child(L);  // the header into the column

  // Children of the column are laid out in the order they are added, so this call has to stay
  // between the header and the bottom bar for the caller's content to appear there.
  kit::place_children(L, self, true);

  kit::node(L, "panel");  // the bottom bar
  lua_pushliteral(L, "dialog_bottom");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", 35);
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_text_in(L, "layout", "row_content", "end");
  lua_pushliteral(L, "#232323");
  lua_setfield(L, -2, "color");
  flag(L, "static", true);
  push_button_cell(L, self, "dialog_confirm", "_confirm_bottom_show", "confirm_btn_text", "on_click_confirm");
  kit::add_child(L);
  // The spacers, 0.03 between the buttons and 0.04 after the last, are not bound to any flag and
  // stay when a button is hidden.
  push_spacer(L, 0.03);
  kit::add_child(L);
  push_button_cell(L, self, "dialog_cancel", "_close_bottom_show", "close_btn_text", "on_click_close");
  kit::add_child(L);
  push_spacer(L, 0.04);
  kit::add_child(L);
  kit::add_child(L);  // the bottom bar into the column
  kit::add_child(L);  // the column into the frame
}

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // Eleven slots for two positions, four texts, header_show, three clicks and border_style. The
  // number is a size hint, so a further prop would still fit.
  lua_createtable(L, 0, 11);
  const int props = lua_gettop(L);
  // Each default is pushed right before the add_prop that takes it. With both positions at 1,
  // adjust_layout shows the header's close button and the confirm button and hides the bottom
  // close button.
  lua_pushinteger(L, 1);
  kit::add_prop(L, 1, props, "close_position", lua::fn<position_setter>);
  lua_pushinteger(L, 1);
  kit::add_prop(L, 1, props, "confirm_position", lua::fn<position_setter>);
  // These four can share changed_setter because the bind field has the prop's name, and
  // push_template binds to exactly those names.
  for (const auto& [name, value] : {std::pair{"close_btn_text", "关闭"}, {"confirm_btn_text", "确认"},
                                    {"title", "无标题"}, {"title_icon", "no_icon"}}) {
    lua_pushstring(L, value);
    kit::add_prop(L, 1, props, name, lua::fn<changed_setter>);
  }
  lua_pushboolean(L, 1);
  kit::add_prop(L, 1, props, "header_show", lua::fn<header_setter>);
  for (const char* click : kClicks) {
    basic::push_event_prop(L);
    lua_setfield(L, props, click);
  }
  lua_pushliteral(L, "color_primary");
  kit::add_prop(L, 1, props, "border_style", lua::fn<style_setter>);
  lua_setfield(L, 1, "props");
  push_template(L, 1);
  lua_setfield(L, 1, "template");
  return 0;
}

int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // The three show flags are not props and have no default, so they get their first values here;
  // the colours follow in the same way from set_theme.
  adjust_layout(L, 1);
  set_theme(L, 1);
  kit::follow_theme(L, 1, lua::fn<theme_changed>);
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"init", lua::fn<init>},
    {"adjust_layout", lua::fn<adjust_layout_method>},
    {"set_theme", lua::fn<set_theme_method>},
    {nullptr, nullptr},
};

// ---- CommonDialog -----------------------------------------------------------------

// Where the instance keeps the caller's functions of the options.
constexpr std::pair<const char*, const char*> kCallbacks[] = {
    {"on_click_header_close", "_header_close_callback"},
    {"on_click_close", "_close_callback"},
    {"on_click_confirm", "_confirm_callback"},
    {"close_notify_callback", "_close_notify_callback"},
};

// A click prop of the frame: self:method(e). Upvalues: the instance, the
// method's name.
int call_method_with(lua_State* L) {
  lua_settop(L, 1);
  // The method is looked up at click time and by a normal field access, so one overridden in a
  // derived class or on the instance is the one that runs.
  lua_getfield(L, lua_upvalueindex(1), lua_tostring(L, lua_upvalueindex(2)));
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_call(L, 2, 0);
  return 0;
}

// Nothing to prepare: start sets the instance's fields, which lets one instance be started again.
int ctor(lua_State*) { return 0; }

// (self, ui_name, options, content_view, slot_id) -> self
int start(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 5);
  // Anything but a table counts as no options; the empty table lets the lookups below run without
  // a test for each.
  if (!lua_istable(L, 3)) {
    lua_newtable(L);
    lua_replace(L, 3);
  }
  framework::push_kept(L, &kModule);
  lua_getfield(L, -1, "common_dialog");
  kit::component_node(L, -1);
  const int node = lua_gettop(L);
  for (const char* name : kOptionProps) {
    lua_getfield(L, 3, name);
    lua_setfield(L, node, name);
  }
  // The node gets the instance's methods, not the caller's functions. Those are kept in the
  // instance further down, so that a method can ask them first and then decide about closing.
  for (const char* click : kClicks) {
    lua_pushvalue(L, 1);
    lua_pushstring(L, click);
    lua::push<call_method_with>(L, 2);
    lua_setfield(L, node, click);
  }
  lua_pushinteger(L, 9999);
  lua_setfield(L, node, "z_index");
  if (!lua_isnil(L, 4)) {
    lua_pushvalue(L, 4);
    // The content becomes the node's first child, which is what the template's place_children puts
    // in the middle of the column.
    lua_rawseti(L, node, 1);
  }
  for (const auto& [option, field] : kCallbacks) {
    // An option left out writes nil, which also clears a function kept from an earlier start of
    // the same instance.
    lua_getfield(L, 3, option);
    set_raw(L, 1, field);
  }
  lua_pushcfunction(L, lua::fn<framework::ui::ui_create>);
  lua_pushvalue(L, node);
  lua_pushvalue(L, 2);
  lua_call(L, 2, 2);  // root, bind
  // The two results lie with bind on top, so bind has to be stored before the root.
  set_raw(L, 1, "bind");
  set_raw(L, 1, "ui");
  lua_pushnil(L);
  set_raw(L, 1, "_closed");  // an instance started again opens a new dialog
  // With a slot id the new tree is hung under the UI found in the map by that id. An id the map
  // does not hold leaves the dialog where ui_create put it, without an error.
  if (!lua_isnil(L, 5)) {
    framework::ui::push_ref(L, framework::ui::data(L).map);
    lua_pushvalue(L, 5);
    lua_gettable(L, -2);
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "add_child");
      // Moves the function below its table, so the call reads slot:add_child(ui).
      lua_insert(L, -2);
      push_raw(L, 1, "ui");
      lua_call(L, 2, 0);
    }
  }
  lua_settop(L, 1);
  return 1;
}

// A dialog closes once: a later close (a caller's function that closed it
// before its button's own close) does nothing.
void close(lua_State* L, int self) {
  self = lua_absindex(L, self);
  push_raw(L, self, "_closed");
  const bool closed = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  if (closed) return;
  // Marked before anything is called: if remove or the notify function closes the dialog again,
  // that inner call returns at once instead of removing and notifying twice.
  lua_pushboolean(L, 1);
  set_raw(L, self, "_closed");
  // An instance that was not started has no ui, so there is nothing to remove, but the notify
  // function is still looked for.
  if (push_raw(L, self, "ui") == LUA_TTABLE) {
    lua_getfield(L, -1, "remove");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  } else {
    lua_pop(L, 1);
  }
  if (push_raw(L, self, "_close_notify_callback") == LUA_TNIL) {
    lua_pop(L, 1);
    return;
  }
  // Runs after the tree has been removed, without arguments, and its result is dropped.
  lua_call(L, 0, 0);
}

int close_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  close(L, 1);
  return 0;
}

// Calls the caller's function kept in `field` with the event record at 2,
// when there is one, and closes unless it answered exactly true.
void decide(lua_State* L, const char* field) {
  // Expects the instance at 1 and the event record at 2. Without a function the dialog simply
  // closes.
  bool keep_open = false;
  if (push_raw(L, 1, field) != LUA_TNIL) {
    lua_pushvalue(L, 2);
    lua_call(L, 1, 1);
    // Both tests are needed for exactly true: an answer of 1 or "yes" is true in Lua but no
    // boolean, so the dialog closes.
    keep_open = lua_isboolean(L, -1) && lua_toboolean(L, -1);
  }
  // One value is on the stack either way: the nil that was read or the function's answer.
  lua_pop(L, 1);
  if (!keep_open) close(L, 1);
}

int on_click_close(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // A call without an event record gets nil in slot 2, so decide can read it.
  lua_settop(L, 2);
  decide(L, "_close_callback");
  return 0;
}

int on_click_confirm(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  decide(L, "_confirm_callback");
  return 0;
}

int on_click_header_close(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  if (push_raw(L, 1, "_header_close_callback") == LUA_TNIL) {
    lua_pop(L, 1);
    // Without a function of its own the header button acts as the bottom close button. Going
    // through the field rather than calling decide lets an overridden on_click_close apply here
    // too.
    lua_getfield(L, 1, "on_click_close");
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 0);
    return 0;
  }
  // decide reads the field again, so this copy was just for the test.
  lua_pop(L, 1);
  decide(L, "_header_close_callback");
  return 0;
}

const luaL_Reg kClassOperations[] = {
    {"ctor", lua::fn<ctor>},
    {"start", lua::fn<start>},
    {"close", lua::fn<close_method>},
    {"on_click_close", lua::fn<on_click_close>},
    {"on_click_confirm", lua::fn<on_click_confirm>},
    {"on_click_header_close", lua::fn<on_click_header_close>},
    {nullptr, nullptr},
};

void push_enum(lua_State* L, std::initializer_list<std::pair<const char*, int>> entries) {
  lua_createtable(L, 0, static_cast<int>(entries.size()));
  for (const auto& [name, value] : entries) {
    lua_pushinteger(L, value);
    lua_setfield(L, -2, name);
  }
}

}  // namespace

int open_common_dialog(lua_State* L) {
  // A second call in the same state returns the first module, so the type handle and the class
  // stay the same for all who load it.
  if (framework::push_kept(L, &kModule)) return 1;
  lua_createtable(L, 0, 4);
  const int module = lua_gettop(L);
  host::ScriptState::of(L).load_module(L, module_names::basic);
  // The basic module is on top and serves as the base; once the component is declared, the base is
  // removed from beneath it.
  kit::declare(L, "appui_common_dialog", lua_gettop(L), kOperations);
  lua_remove(L, -2);
  const int component = lua_gettop(L);
  lua_pushliteral(L, "appui_common_dialog_wrap");
  framework::push_new_class(L, lua_gettop(L), 0);
  lua_remove(L, -2);
  for (const luaL_Reg* op = kClassOperations; op->name != nullptr; ++op) {
    lua_pushcfunction(L, op->func);
    lua_setfield(L, -2, op->name);
  }
  // The class is needed twice, as the component's WrapClass and in the module, and each setfield
  // takes one copy.
  lua_pushvalue(L, -1);
  lua_setfield(L, component, "WrapClass");
  lua_setfield(L, module, "CommonDialog");
  lua_setfield(L, module, "common_dialog");
  // The numbers must agree with the comparisons in adjust_layout. Window and Default are two names
  // for 1.
  push_enum(L, {{"None", 0}, {"Window", 1}, {"Default", 1}, {"Cancel", 2}, {"WindowAndCancel", 3}});
  lua_setfield(L, module, "ClosePositionEnum");
  push_enum(L, {{"None", 0}, {"Default", 1}});
  lua_setfield(L, module, "ConfirmPositionEnum");
  // Kept last, so an error while building leaves no half-filled module for the next call to find.
  framework::keep(L, &kModule);
  return 1;
}

}  // namespace controls
