// `appui_simple_form`: the form with five row types of its own, registered
// on each instance in its definition step. Each start function gets the
// editor's bind, the row's item, the row's value report and the editor's
// root control; the functions it returns are closures over the bind (and
// the form, for its accent).
#include "controls/form/simple_form_binding.hpp"

#include "controls/form/form_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/support/kept.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace controls {

namespace {

const char kHandle = 0;

// Start functions: (bind, item, set_value, ui); upvalue 1: the form.
constexpr int kBind = 1, kItem = 2, kSetValue = 3;

// bind[field] = the value on top (popped), for the bind at `bind`.
void write(lua_State* L, int bind, const char* field) { lua_setfield(L, bind, field); }

void push_item(lua_State* L, const char* field) {
  if (lua_istable(L, kItem)) {
    lua_getfield(L, kItem, field);
  } else {
    lua_pushnil(L);
  }
}

// The value of an option: its `value` when it is a record, else itself.
void push_option_value(lua_State* L, int option) {
  if (lua_istable(L, option)) {
    lua_getfield(L, option, "value");
  } else {
    lua_pushvalue(L, option);
  }
}

// Calls set_value with the value on top (popped).
void report(lua_State* L, int set_value) {
  set_value = lua_absindex(L, set_value);
  lua_pushvalue(L, set_value);
  lua_insert(L, -2);
  lua_call(L, 1, 0);
}

// ---- the returned functions (upvalue 1: the editor's bind) ------------------

template <const char* Field>
int write_value(lua_State* L) {
  lua_settop(L, 1);
  write(L, lua_upvalueindex(1), Field);
  return 0;
}

constexpr char kText[] = "text";
constexpr char kNumber[] = "number";
constexpr char kValue[] = "value";

int focus(lua_State* L) {
  lua_pushboolean(L, 1);
  write(L, lua_upvalueindex(1), "focus");
  return 0;
}

// Upvalues: the bind, the form.
int follow_style(lua_State* L) {
  form::push_style(L, lua_upvalueindex(2));
  write(L, lua_upvalueindex(1), "style");
  return 0;
}

// (theme). The label takes the theme it is handed.
int label_theme(lua_State* L) {
  lua_settop(L, 1);
  if (!lua_istable(L, 1)) return 0;
  lua_getfield(L, 1, "font_size_regular");
  write(L, lua_upvalueindex(1), "font_size");
  lua_getfield(L, 1, "font_color_primary");
  write(L, lua_upvalueindex(1), "font_color");
  return 0;
}

// (value). Upvalues: the bind, the item. Picks the first option whose value
// equals the value, or none.
int select_setter(lua_State* L) {
  lua_settop(L, 1);
  lua_Integer index = 0;
  if (lua_istable(L, lua_upvalueindex(2))) {
    lua_getfield(L, lua_upvalueindex(2), "options");
    const int options = lua_gettop(L);
    const lua_Integer n = select::count(L, options);
    for (lua_Integer i = 1; i <= n && index == 0; ++i) {
      lua_rawgeti(L, options, i);
      push_option_value(L, -1);
      if (lua_compare(L, -1, 1, LUA_OPEQ)) index = i;
      lua_pop(L, 2);
    }
  }
  lua_pushinteger(L, index);
  write(L, lua_upvalueindex(1), "index");
  return 0;
}

// ---- the editors' change handlers (upvalue 1: set_value) ----------------------

template <const char* Field>
int report_field(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, Field);
  report(L, lua_upvalueindex(1));
  return 0;
}

int report_option(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "option");
  push_option_value(L, -1);
  report(L, lua_upvalueindex(1));
  return 0;
}

int report_plain(lua_State* L) {
  lua_settop(L, 1);
  report(L, lua_upvalueindex(1));
  return 0;
}

// ---- start functions ------------------------------------------------------------

void install(lua_State* L, const char* event, lua_CFunction handler) {
  lua_pushvalue(L, kSetValue);
  lua_pushcclosure(L, handler, 1);
  write(L, kBind, event);
}

// Pushes the result record: setter over the bind, and optionally row_click
// and set_theme.
void push_result(lua_State* L, lua_CFunction setter, lua_CFunction row_click, bool style) {
  lua_createtable(L, 0, 3);
  lua_pushvalue(L, kBind);
  lua_pushcclosure(L, setter, 1);
  lua_setfield(L, -2, "setter");
  if (row_click != nullptr) {
    lua_pushvalue(L, kBind);
    lua_pushcclosure(L, row_click, 1);
    lua_setfield(L, -2, "row_click");
  }
  if (style) {
    lua_pushvalue(L, kBind);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushcclosure(L, lua::fn<follow_style>, 2);
    lua_setfield(L, -2, "set_theme");
  }
}

int start_input(lua_State* L) {
  lua_settop(L, 4);
  luaL_checktype(L, kBind, LUA_TTABLE);
  push_item(L, "placeholder");
  write(L, kBind, "placeholder");
  push_item(L, "text");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushstring(L, "");
  }
  lua_pushvalue(L, -1);
  write(L, kBind, "text");
  report(L, kSetValue);
  install(L, "on_input", lua::fn<report_field<kText>>);
  push_result(L, lua::fn<write_value<kText>>, lua::fn<focus>, true);
  return 1;
}

int start_number(lua_State* L) {
  lua_settop(L, 4);
  luaL_checktype(L, kBind, LUA_TTABLE);
  // A re-used editor would report the new number to the previous row's
  // handler: no handler hears the write.
  lua_pushnil(L);
  write(L, kBind, "on_change");
  push_item(L, "number");
  lua_pushvalue(L, -1);
  write(L, kBind, "number");
  report(L, kSetValue);
  push_item(L, "placeholder");
  write(L, kBind, "placeholder");
  install(L, "on_change", lua::fn<report_field<kNumber>>);
  push_result(L, lua::fn<write_value<kNumber>>, lua::fn<focus>, true);
  return 1;
}

int start_select(lua_State* L) {
  lua_settop(L, 4);
  luaL_checktype(L, kBind, LUA_TTABLE);
  push_item(L, "options");
  write(L, kBind, "options");
  push_item(L, "placeholder");
  write(L, kBind, "placeholder");
  push_item(L, "value");
  push_option_value(L, -1);
  lua_remove(L, -2);
  report(L, kSetValue);
  install(L, "on_change", lua::fn<report_option>);
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, kBind);
  lua_pushvalue(L, kItem);
  lua_pushcclosure(L, lua::fn<select_setter>, 2);
  lua_setfield(L, -2, "setter");
  lua_pushvalue(L, kBind);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushcclosure(L, lua::fn<follow_style>, 2);
  lua_setfield(L, -2, "set_theme");
  return 1;
}

int start_label(lua_State* L) {
  lua_settop(L, 4);
  luaL_checktype(L, kBind, LUA_TTABLE);
  push_item(L, "text");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushstring(L, "");
  }
  lua_pushvalue(L, -1);
  write(L, kBind, "text");
  report(L, kSetValue);
  push_result(L, lua::fn<write_value<kText>>, nullptr, false);
  lua_pushvalue(L, kBind);
  lua_pushcclosure(L, lua::fn<label_theme>, 1);
  lua_setfield(L, -2, "set_theme");
  return 1;
}

int start_slider(lua_State* L) {
  lua_settop(L, 4);
  luaL_checktype(L, kBind, LUA_TTABLE);
  for (const char* field : {"range", "step", "value"}) {
    push_item(L, field);
    write(L, kBind, field);
  }
  push_item(L, "value");
  report(L, kSetValue);
  install(L, "on_change", lua::fn<report_plain>);
  push_result(L, lua::fn<write_value<kValue>>, nullptr, true);
  return 1;
}

// ---- templates -------------------------------------------------------------------

void fill(lua_State* L) {
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
}

void push_component(lua_State* L, const char* module,
                    std::initializer_list<std::pair<const char*, const char*>> props) {
  kit::library_node(L, module);
  fill(L);
  kit::bind_props(L, props);
}

void push_label(lua_State* L) {
  kit::node(L, "label");
  fill(L);
  select::set_static(L);
  select::set_sides(L, "margin", 3, 3, 0, 0);
  kit::set_text_in(L, "font", "align", "left");
  kit::bind_to(L, "text", "text");
  kit::bind_to(L, "font.size", "font_size");
  kit::bind_to(L, "font.color", "font_color");
}

void add_row_type(lua_State* L, int self, const char* name, lua_CFunction start) {
  const int tmpl = lua_gettop(L);
  lua_pushvalue(L, self);
  lua_pushcclosure(L, start, 1);
  form::add_type(L, self, name, tmpl, -1);
  lua_settop(L, tmpl - 1);
}

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushcfunction(L, lua::fn<form::define>);
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  push_component(L, module_names::input,
                 {{"text", "text"}, {"focus", "focus"}, {"style", "style"}, {"on_input", "on_input"},
                  {"placeholder", "placeholder"}});
  add_row_type(L, 1, "input", lua::fn<start_input>);
  push_component(L, module_names::number_input,
                 {{"number", "number"}, {"focus", "focus"}, {"style", "style"}, {"on_change", "on_change"},
                  {"placeholder", "placeholder"}});
  add_row_type(L, 1, "number_input", lua::fn<start_number>);
  push_component(L, module_names::select,
                 {{"options", "options"}, {"index", "index"}, {"placeholder", "placeholder"},
                  {"style", "style"}, {"on_change", "on_change"}});
  lua_pushstring(L, "grow");
  lua_setfield(L, -2, "options_width");
  add_row_type(L, 1, "select", lua::fn<start_select>);
  push_label(L);
  add_row_type(L, 1, "label", lua::fn<start_label>);
  push_component(L, module_names::label_slider,
                 {{"range", "range"}, {"step", "step"}, {"value", "value"}, {"style", "style"},
                  {"on_change", "on_change"}});
  add_row_type(L, 1, "slider", lua::fn<start_slider>);
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {nullptr, nullptr},
};

}  // namespace

int open_simple_form(lua_State* L) {
  if (framework::push_kept(L, &kHandle)) return 1;
  host::ScriptState::of(L).load_module(L, module_names::form);
  kit::declare(L, "appui_simple_form", lua_gettop(L), kOperations);
  lua_remove(L, -2);
  framework::keep(L, &kHandle);
  return 1;
}

}  // namespace controls
