// The confirm dialog: one modal dialog per state, built at load under the
// create name "confirm"; its whole state is the fields of its bind
// interface. `confirm` and `message` wait for a button in the calling
// coroutine.
#include "gui/confirm/confirm_binding.hpp"

#include <string_view>

#include "framework/co/co_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/templates.hpp"
#include "gui/confirm/dialog_size.hpp"
#include "gui/scale/scale_binding.hpp"
#include "gui/ui/control_records.hpp"
#include "gui/ui/game_events.hpp"
#include "gui/ui/ui_state.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

const char kInterface = 0;  // the dialog's bind interface
const char kModule = 0;

constexpr const char* kOkText = "确  定";

// ---- building the template tree --------------------------------------------

using templates::set_flag;
using templates::set_number;
using templates::set_pair;
using templates::set_text;

// Opens a record under `key` of the record on top (close with `close`).
void open(lua_State* L) { lua_newtable(L); }
void close(lua_State* L, const char* key) { lua_setfield(L, -2, key); }

// Appends the template on top, made a `type` template, to the children of
// the template below it.
void add_child(lua_State* L, const char* type) {
  ui::construct(L, -1, type);
  lua_seti(L, -2, static_cast<lua_Integer>(luaL_len(L, -2)) + 1);
}

void grow(lua_State* L, double width, double height) {
  if (width >= 0) set_number(L, "grow_width", width);
  if (height >= 0) set_number(L, "grow_height", height);
}

// A label's font record and binds.
void label_font(lua_State* L, const char* color, bool bold) {
  open(L);
  set_text(L, "color", color);
  if (bold) set_flag(L, "bold", true);
  close(L, "font");
}

// A button's half of the button row with its label.
void button_half(lua_State* L, bool cancel) {
  open(L);  // the half
  open(L);
  grow(L, 0.5, 1);
  close(L, "layout");
  if (cancel) {
    open(L);
    set_text(L, "show", "show_close");
    close(L, "bind");
  }
  open(L);  // the button
  open(L);
  grow(L, -1, 0.64);
  set_pair(L, "ratio", 123, 36);
  close(L, "layout");
  set_text(L, "image", cancel ? "image/取消按钮.png" : "image/确定按钮.png");
  open(L);
  if (!cancel) set_text(L, "show", "show_confirm");
  open(L);
  set_text(L, "on_click", cancel ? "on_cancel" : "on_ok");
  close(L, "event");
  close(L, "bind");
  open(L);  // its label
  open(L);
  grow(L, 1, 1);
  set_pair(L, "translate", 0, 0.05);
  close(L, "layout");
  set_text(L, "text", cancel ? "取  消" : kOkText);
  label_font(L, "#FFFFFF", true);
  open(L);
  if (!cancel) set_text(L, "text", "ok_text");
  open(L);
  set_text(L, "size", cancel ? "cancel_size" : "confirm_size");
  close(L, "font");
  close(L, "bind");
  add_child(L, "label");
  add_child(L, "button");
  add_child(L, "panel");
}

// Pushes the dialog's template tree.
void push_dialog_template(lua_State* L) {
  open(L);  // the shade
  open(L);
  grow(L, 1, 1);
  close(L, "layout");
  set_number(L, "z_index", 9999);
  set_text(L, "color", "rgba(0, 0, 0, 0.85)");
  set_flag(L, "show", false);
  open(L);
  set_text(L, "show", "show");
  close(L, "bind");

  open(L);  // the box
  set_text(L, "image", "image/弹窗背景.png");
  open(L);
  grow(L, 0.45, -1);
  set_pair(L, "ratio", 277, 173);
  close(L, "layout");
  set_flag(L, "swallow_event", true);
  open(L);
  open(L);
  set_text(L, "grow_width", "grow_width");
  close(L, "layout");
  close(L, "bind");

  open(L);  // the content
  open(L);
  grow(L, 1, 1);
  close(L, "layout");

  open(L);  // the header
  open(L);
  grow(L, 1, 0.206);
  set_text(L, "col_self", "start");
  close(L, "layout");
  open(L);  // the title
  open(L);
  grow(L, 1, 1);
  close(L, "layout");
  label_font(L, "#848CA1", true);
  set_text(L, "text", "提示");
  open(L);
  set_text(L, "text", "title_text");
  open(L);
  set_text(L, "size", "title_size");
  set_text(L, "color", "title_color");
  close(L, "font");
  close(L, "bind");
  add_child(L, "label");
  open(L);  // the divider
  open(L);
  grow(L, 0.93, -1);
  set_pair(L, "ratio", 257, 1);
  set_text(L, "col_self", "end");
  close(L, "layout");
  set_text(L, "image", "image/弹窗分割线.png");
  add_child(L, "panel");
  add_child(L, "panel");  // the header into the content

  open(L);  // the body
  set_text(L, "text", "");
  label_font(L, "#848CA1", false);
  open(L);
  grow(L, 0.93, 0.496);
  set_text(L, "col_self", "start");
  set_pair(L, "translate", 0, 0.206);
  close(L, "layout");
  open(L);
  set_text(L, "text", "text");
  open(L);
  set_text(L, "size", "text_size");
  set_text(L, "color", "text_color");
  close(L, "font");
  close(L, "bind");
  add_child(L, "label");
  add_child(L, "panel");  // the content into the box

  open(L);  // the button row
  open(L);
  grow(L, 1, 0.323);
  set_text(L, "direction", "row");
  set_text(L, "col_self", "end");
  close(L, "layout");
  button_half(L, true);
  button_half(L, false);
  add_child(L, "panel");  // the row into the box
  add_child(L, "panel");  // the box into the shade
  ui::construct(L, -1, "panel");
}

// ---- the dialog's fields --------------------------------------------------------

void push_interface(lua_State* L) {
  if (!push_kept(L, &kInterface)) lua::raise(L, "the confirm dialog is not built");
}

// Writes the value on top to the dialog's field `name` (popped).
void write(lua_State* L, const char* name) {
  push_interface(L);
  lua_insert(L, -2);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

void write_flag(lua_State* L, const char* name, bool value) {
  lua_pushboolean(L, value);
  write(L, name);
}

void write_text(lua_State* L, const char* name, std::string_view value) {
  lua::push(L, value);
  write(L, name);
}

void write_copy(lua_State* L, const char* name, int index) {
  lua_pushvalue(L, index);
  write(L, name);
}

void resize(lua_State* L) {
  const auto resolution = host::ScriptState::of(L).services().screen.resolution();
  const auto size = gui::confirm::dialog_size(resolution.width, resolution.height, scale::current(L));
  lua_pushnumber(L, size.share);
  write(L, "grow_width");
  for (const char* field : {"title_size", "text_size"}) {
    lua_pushnumber(L, size.body);
    write(L, field);
  }
  for (const char* field : {"confirm_size", "cancel_size"}) {
    lua_pushnumber(L, size.button);
    write(L, field);
  }
}

int on_screen_change(lua_State* L) {
  resize(L);
  return 0;
}

// A button's handler: hides the dialog and answers. Upvalues: the
// completion callback, the answer.
int answer(lua_State* L) {
  lua_settop(L, 0);
  write_flag(L, "show", false);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, lua_upvalueindex(2));
  return lua::call<lua::no_results>(L, 1, 0, 0);
}

void write_answer(lua_State* L, const char* field, int done, bool value) {
  lua_pushvalue(L, done);
  lua_pushboolean(L, value);
  lua::push<answer>(L, 2);
  write(L, field);
}

// The shown steps, each called with its arguments and the completion
// callback last.
int show_confirm(lua_State* L) {
  lua_settop(L, 3);  // text, OK text, callback
  write_flag(L, "show", true);
  write_flag(L, "show_close", true);
  write_copy(L, "text", 1);
  write_answer(L, "on_ok", 3, true);
  write_answer(L, "on_cancel", 3, false);
  if (lua_isnil(L, 2)) {
    write_text(L, "ok_text", kOkText);
  } else {
    write_copy(L, "ok_text", 2);
  }
  write_flag(L, "show_confirm", true);
  resize(L);
  return 0;
}

int show_message(lua_State* L) {
  lua_settop(L, 2);  // text, callback
  write_flag(L, "show", true);
  write_flag(L, "show_confirm", true);
  write_flag(L, "show_close", false);
  write_copy(L, "text", 1);
  write_answer(L, "on_ok", 2, true);
  write_text(L, "ok_text", kOkText);
  resize(L);
  return 0;
}

// confirm(text, OK text) -> whether OK was pressed; waits.
int confirm(lua_State* L) {
  lua_settop(L, 2);
  lua_pushcfunction(L, lua::fn<show_confirm>);
  lua_insert(L, 1);
  return await_call(L);
}

// message(text) -> true; waits.
int message(lua_State* L) {
  lua_settop(L, 1);
  lua_pushcfunction(L, lua::fn<show_message>);
  lua_insert(L, 1);
  return await_call(L);
}

int show(lua_State* L) {
  lua_settop(L, 1);
  write_flag(L, "show", true);
  write_copy(L, "text", 1);
  write_flag(L, "show_confirm", false);
  write_flag(L, "show_close", false);
  write_text(L, "ok_text", kOkText);
  resize(L);
  return 0;
}

int hide(lua_State* L) {
  write_flag(L, "show", false);
  return 0;
}

int set_title(lua_State* L) {
  lua_settop(L, 1);
  write_copy(L, "title_text", 1);
  return 0;
}

int is_show(lua_State* L) {
  push_interface(L);
  lua_getfield(L, -1, "show");
  return 1;
}

void set_style(lua_State* L, const char* size_field, const char* color_field) {
  if (!lua_istable(L, 1)) return;
  if (lua_getfield(L, 1, "size") != LUA_TNIL) {
    write(L, size_field);
  } else {
    lua_pop(L, 1);
  }
  if (lua_getfield(L, 1, "color") != LUA_TNIL) {
    write(L, color_field);
  } else {
    lua_pop(L, 1);
  }
}

int set_title_style(lua_State* L) {
  set_style(L, "title_size", "title_color");
  return 0;
}

int set_text_style(lua_State* L) {
  set_style(L, "text_size", "text_color");
  return 0;
}

int ask_confirm(lua_State* L) { return confirm(L); }

const luaL_Reg kOperations[] = {
    {"confirm", lua::fn<confirm>},
    {"message", lua::fn<message>},
    {"show", lua::fn<show>},
    {"hide", lua::fn<hide>},
    {"set_title", lua::fn<set_title>},
    {"is_show", lua::fn<is_show>},
    {"set_title_style", lua::fn<set_title_style>},
    {"set_text_style", lua::fn<set_text_style>},
    {nullptr, nullptr},
};

}  // namespace

namespace confirm {
int show(lua_State* L) { return framework::show(L); }
int hide(lua_State* L) { return framework::hide(L); }
int set_title(lua_State* L) { return framework::set_title(L); }
int ask(lua_State* L) { return ask_confirm(L); }
int set_text_style(lua_State* L) { return framework::set_text_style(L); }
int is_show(lua_State* L) { return framework::is_show(L); }
}  // namespace confirm

int open_confirm(lua_State* L) {
  if (push_kept(L, &kModule)) return 1;  // one dialog per state
  host::ScriptState::of(L).load(L, module_names::ui);
  ui::push_ref(L, ui::data(L).ui);
  lua_getfield(L, -1, "create");
  push_dialog_template(L);
  lua_pushstring(L, "confirm");
  lua_call(L, 2, 2);
  keep(L, &kInterface);
  lua_pop(L, 3);
  for (const char* event : {"画面-分辨率变化", "画面-分辨率缩放变化"}) {
    lua::push<on_screen_change>(L);
    ui::on_game_event(L, event);
  }
  lua_newtable(L);
  lua::set_functions(L, kOperations);
  keep(L, &kModule);
  return 1;
}

}  // namespace framework
