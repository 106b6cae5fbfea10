// The older set's drop-down select: a field showing the chosen text that
// opens a list of options below it. The options are built in a coroutine
// once the host has created the select and reports its rectangle.
#include "gui/p_ui/select_control.hpp"

#include <string>

#include "framework/co/co_binding.hpp"
#include "framework/timer/timer_binding.hpp"
#include "gui/p_ui/p_ui_binding.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

using p_ui::new_field;
using p_ui::call_method;
using p_ui::set_flag;
using p_ui::set_number;
using p_ui::set_text;

// Builds a drop-down select out of a label and a hidden panel, on its own bind store. The
// definition merges the caller's template into the defaults and binds the inner controls to
// double-underscore names; init and the watchers then drive them by writing those names through
// _impl. The instance keeps the open flag, the chosen text, the options and their controls. A
// coroutine makes the options, since their height comes from the select's rectangle and their
// parent has to exist first. A click toggles the list; choosing an option closes it, emits the
// change and updates the label.
int select_data(lua_State* L) {
  lua_createtable(L, 0, 5);
  const int self = lua_gettop(L);
  const int layout = new_field(L, self, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "grow_height", 1);
  lua_settop(L, self);
  set_text(L, self, "selected", "");
  const int font = new_field(L, self, "font");
  set_text(L, font, "color", "#444444");
  set_text(L, font, "align", "left");
  set_number(L, font, "size", 20);
  lua_settop(L, self);
  set_flag(L, self, "is_open", false);
  new_field(L, self, "option_uis");
  lua_settop(L, self);
  return 1;
}

int select_define(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_prop");
  const int prop = 2;
  lua_getfield(L, prop, "options");
  lua_setfield(L, 1, "options");
  if (lua_getfield(L, prop, "selected") != LUA_TNIL) {
    lua_setfield(L, 1, "selected");
  } else {
    lua_pop(L, 1);
  }
  lua_getfield(L, 1, "layout");
  lua_getfield(L, prop, "layout");
  // The template's layout is laid over the defaults: {height = 30} gives grow_width 1, grow_height
  // 1 and height 30. The merge writes into the instance's table, so the template's own layout is
  // left unchanged.
  if (lua_istable(L, -1)) p_ui::merge(L, -1, -2);
  lua_settop(L, prop);

  lua_newtable(L);
  const int root = lua_gettop(L);
  lua_getfield(L, 1, "layout");
  lua_setfield(L, root, "layout");
  lua_getfield(L, prop, "z_index");
  lua_setfield(L, root, "z_index");

  lua_newtable(L);
  const int field = lua_gettop(L);
  set_text(L, field, "color", "#BBBBBB");
  int layout = new_field(L, field, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "grow_height", 1);
  lua_settop(L, field);
  // The instance's font table is shared here, and again by the option labels in build_options.
  lua_getfield(L, 1, "font");
  lua_setfield(L, field, "font");
  lua_getfield(L, 1, "selected");
  lua_setfield(L, field, "text");
  const int bind = new_field(L, field, "bind");
  set_text(L, bind, "text", "__selected");
  set_text(L, new_field(L, bind, "event"), "on_click", "__on_select");
  lua_settop(L, field);
  p_ui::make_template(L, "label");
  lua_rawseti(L, root, 1);

  lua_newtable(L);
  const int list = lua_gettop(L);
  set_flag(L, list, "show", false);
  layout = new_field(L, list, "layout");
  set_number(L, layout, "grow_width", 1);
  const int translate = new_field(L, layout, "translate");
  lua_pushinteger(L, 0);
  lua_rawseti(L, translate, 1);
  lua_pushinteger(L, 1);
  lua_rawseti(L, translate, 2);
  lua_settop(L, layout);
  set_number(L, layout, "height", -1);
  set_text(L, layout, "col_self", "start");
  set_text(L, layout, "direction", "col");
  lua_settop(L, list);
  set_text(L, new_field(L, list, "bind"), "show", "__show_options");
  lua_settop(L, list);
  p_ui::make_template(L, "panel");
  // The position matters: push_option_list finds this panel again as the second child of the root.
  lua_rawseti(L, root, 2);
  p_ui::make_template(L, "panel");
  return 1;
}

// toggle_options(self)
int select_toggle(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "is_open");
  // The instance's flag decides the new state, and the bound name carries it to the panel's
  // `show`; both are written together so that they stay equal.
  const bool open = !lua_toboolean(L, -1);
  set_flag(L, 1, "is_open", open);
  lua_getfield(L, 1, "_impl");
  lua_pushboolean(L, open);
  lua_setfield(L, -2, "__show_options");
  return 0;
}

// on_select_changed(self, option)
int select_changed(lua_State* L) {
  lua_settop(L, 2);
  // The old value is read and the event sent before the field changes, so going from "a" to "b"
  // emits ("a", "b"). Choosing the current option again emits too. The label is updated last,
  // through the inner store; the caller's store is not written here.
  lua_getfield(L, 1, "selected");
  lua_pushvalue(L, 2);
  p_ui::emit(L, 1, "on_selected_changed", 2);
  lua_pushvalue(L, 2);
  lua_setfield(L, 1, "selected");
  lua_getfield(L, 1, "_impl");
  lua_pushvalue(L, 2);
  lua_setfield(L, -2, "__selected");
  return 0;
}

// Option handlers: upvalues 1 the instance, 2 the option's bind interface,
// 3 the option.
int option_hover(lua_State* L) {
  lua_pushstring(L, "#999999");
  lua_setfield(L, lua_upvalueindex(2), "__option_color");
  return 0;
}

int option_leave(lua_State* L) {
  // The same colour build_options gives a new option, so leaving restores its first look; change
  // both together.
  lua_pushstring(L, "#AAAAAA");
  lua_setfield(L, lua_upvalueindex(2), "__option_color");
  return 0;
}

int option_select(lua_State* L) {
  lua_settop(L, 0);
  // Toggling comes first, so the list has been told to close before the caller's handler for the
  // change runs.
  call_method(L, lua_upvalueindex(1), "toggle_options", 0);
  lua_pushvalue(L, lua_upvalueindex(3));
  call_method(L, lua_upvalueindex(1), "on_select_changed", 1);
  return 0;
}

int field_click(lua_State* L) {
  lua_settop(L, 0);
  call_method(L, lua_upvalueindex(1), "toggle_options", 0);
  return 0;
}

// Waits one next-frame step.
int wait_next(lua_State* L) {
  lua_settop(L, 0);
  lua_pushcfunction(L, lua::fn<timers::next>);
  return await_call(L);
}

// The stage tells whether the old options are still to be removed: yes after the first wait, no
// after a later one. kListReady does not mean the list was found; build_step tests for it each
// time.
enum BuildStage { kWaited, kListReady };

void remove_old_options(lua_State* L) {
  lua_getfield(L, 1, "option_uis");
  const int old = lua_gettop(L);
  const lua_Integer n = lua_istable(L, old) ? luaL_len(L, old) : 0;
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_geti(L, old, i);
    lua_getfield(L, -1, "remove");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  }
  lua_settop(L, old - 1);
  // A new table is installed after the removal, so a later rebuild does not remove the same
  // controls twice.
  new_field(L, 1, "option_uis");
  lua_pop(L, 1);
}

// Pushes the root's option list, or nothing and false.
bool push_option_list(lua_State* L) {
  lua_getfield(L, 1, "_ui");
  if (!lua_istable(L, -1) || lua_getfield(L, -1, "child") != LUA_TTABLE || lua_geti(L, -1, 2) != LUA_TTABLE) {
    lua_settop(L, 1);
    return false;
  }
  // Moves the list into the place of `_ui` and then drops `child`, leaving one value above self;
  // the failure path leaves just self.
  lua_replace(L, -3);
  lua_pop(L, 1);
  return true;
}

void build_options(lua_State* L) {
  const int list = lua_gettop(L);
  lua_getfield(L, 1, "_ui");
  lua_getfield(L, -1, "rect");
  lua_insert(L, -2);
  // Of the four results the last, now on top, serves as the height of each option: a fourth value
  // of 30 gives options 30 high.
  lua_call(L, 1, 4);
  const int height = lua_gettop(L);
  lua_getfield(L, 1, "options");
  const int options = lua_gettop(L);
  lua_getfield(L, 1, "option_uis");
  const int made = lua_gettop(L);
  const lua_Integer n = lua_istable(L, options) ? luaL_len(L, options) : 0;
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_geti(L, options, i);
    const int option = lua_gettop(L);
    lua_newtable(L);
    const int label = lua_gettop(L);
    set_text(L, label, "color", "#AAAAAA");
    set_flag(L, label, "static", false);
    const int layout = new_field(L, label, "layout");
    set_number(L, layout, "grow_width", 1);
    lua_pushvalue(L, height);
    lua_setfield(L, layout, "height");
    lua_settop(L, label);
    lua_pushvalue(L, option);
    lua_setfield(L, label, "text");
    lua_getfield(L, 1, "font");
    lua_setfield(L, label, "font");
    const int bind = new_field(L, label, "bind");
    set_text(L, bind, "color", "__option_color");
    const int events = new_field(L, bind, "event");
    set_text(L, events, "on_click", "__on_option_select");
    set_text(L, events, "on_mouse_leave", "__on_option_leave");
    set_text(L, events, "on_mouse_enter", "__on_option_hover");
    lua_settop(L, label);
    p_ui::make_template(L, "label");
    // Each option has a store of its own; with a shared one, a hover would write __option_color
    // for the whole list. The store goes below the template, so it is at -2 when create is called.
    p_ui::push_new_store(L);
    lua_insert(L, -2);
    p_ui::create(L, ("__option_ui" + std::to_string(i)).c_str(), -2);
    const int api = lua_gettop(L);
    const int control = api - 1;
    lua_pushvalue(L, control);
    p_ui::add_child(L, list);
    lua_pushvalue(L, control);
    lua_rawseti(L, made, static_cast<lua_Integer>(lua_rawlen(L, made)) + 1);
    const struct {
      const char* name;
      lua_CFunction f;
    } handlers[] = {{"__on_option_hover", lua::fn<option_hover>},
                    {"__on_option_leave", lua::fn<option_leave>},
                    {"__on_option_select", lua::fn<option_select>}};
    for (const auto& handler : handlers) {
      lua_pushvalue(L, 1);
      lua_pushvalue(L, api);
      lua_pushvalue(L, option);
      // The handlers can be made only now, because the interface they capture and are written
      // through comes from create.
      lua_pushcclosure(L, handler.f, 3);
      lua_setfield(L, api, handler.name);
    }
    lua_settop(L, option - 1);
  }
}

// The body of the build's coroutine: (self).
int build_step(lua_State* L, int /*status*/, lua_KContext stage) {
  lua_settop(L, 1);
  if (stage == kWaited) remove_old_options(L);
  // Without the list it waits one step and tries again. After a yield Lua enters the continuation;
  // the direct return covers a wait that ends without yielding.
  if (!push_option_list(L)) {
    lua_pushcfunction(L, lua::fn<wait_next>);
    lua_callk(L, 0, 0, kListReady, &lua::continuation<build_step>);
    return build_step(L, LUA_OK, kListReady);
  }
  build_options(L);
  return 0;
}

int build_body(lua_State* L) {
  lua_settop(L, 1);
  lua_pushcfunction(L, lua::fn<wait_next>);
  lua_callk(L, 0, 0, kWaited, &lua::continuation<build_step>);
  return build_step(L, LUA_OK, kWaited);
}

// update_options(self)
int select_update(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "options");
  // With nil options the method stops before starting the coroutine, so options built earlier
  // stay.
  if (lua_isnil(L, -1)) return 0;
  lua_pushcfunction(L, lua::fn<build_body>);
  lua_pushvalue(L, 1);
  start_coroutine(L, 1);
  return 0;
}

int select_init(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_impl");
  // The label's on_click is bound to "__on_select", and the creator has set _impl before it calls
  // init.
  p_ui::push_method<field_click>(L, 1);
  lua_setfield(L, -2, "__on_select");
  call_method(L, 1, "update_options", 0);
  return 0;
}

// A change coming from the caller's store updates the instance and the label but emits nothing, so
// the caller gets no on_selected_changed for its own write.
int select_watch_selected(lua_State* L) {
  const int value = lua_gettop(L);
  const int self = lua_upvalueindex(1);
  lua_pushvalue(L, value);
  lua_setfield(L, self, "selected");
  lua_getfield(L, self, "_impl");
  lua_pushvalue(L, value);
  lua_setfield(L, -2, "__selected");
  return 0;
}

int select_watch_options(lua_State* L) {
  const int value = lua_gettop(L);
  const int self = lua_upvalueindex(1);
  lua_pushvalue(L, value);
  lua_setfield(L, self, "options");
  call_method(L, self, "update_options", 0);
  return 0;
}

int select_watch(lua_State* L) {
  p_ui::push_watch(L, 1, {{"selected", lua::fn<select_watch_selected>}, {"options", lua::fn<select_watch_options>}});
  return 1;
}

}  // namespace

int open_p_ui_select(lua_State* L) {
  static const luaL_Reg members[] = {
      {"data", lua::fn<select_data>},
      {"define", lua::fn<select_define>},
      {"new_bind", lua::fn<p_ui::new_bind>},
      {"init", lua::fn<select_init>},
      {"watch", lua::fn<select_watch>},
      {"update_options", lua::fn<select_update>},
      {"toggle_options", lua::fn<select_toggle>},
      {"on_select_changed", lua::fn<select_changed>},
      {nullptr, nullptr},
  };
  lua_newtable(L);
  lua::set_functions(L, members);
  // The base init_events reads this list and raises an error when it is not a table.
  p_ui::push_texts(L, {"on_selected_changed"});
  lua_setfield(L, -2, "event");
  // register_control pops the definition, so it is given a copy and the original remains as the
  // result.
  lua_pushvalue(L, -1);
  p_ui::register_control(L, "select");
  return 1;
}

}  // namespace framework
