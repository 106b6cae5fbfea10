// The output panel: a full-screen scrolling text that `info` and `error`
// add lines to.
#include "framework/output/output_binding.hpp"

#include <string>

#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/templates.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// Only the addresses of these two constants matter: they are the keys under which the module table
// and the panel's interface are kept.
const char kModule = 0;
const char kInterface = 0;

struct Output {
  // The whole text since the panel's start. It grows with each line and is handed over in full
  // every time.
  std::string text;
};

void add_line(lua_State* L, std::string_view line) {
  auto& output = host::ScriptState::of(L).data<Output>();
  // The break comes before the line, so the text begins with an empty row: adding "a" and "b"
  // gives "\r\na\r\nb".
  output.text += "\r\n";
  output.text += line;
  // Without a kept interface the line still stays in the stored text and appears with the next
  // successful update.
  if (!push_kept(L, &kInterface)) return;
  lua::push(L, output.text);
  lua_setfield(L, -2, "text");
  lua_pushinteger(L, 1);
  lua_setfield(L, -2, "scroll");
  lua_pop(L, 1);
}

int info(lua_State* L) {
  add_line(L, lua::check_view(L, 1));
  return 0;
}

int error(lua_State* L) {
  // The message is wrapped in colour markup: "x" becomes "<#FF0000:x:>".
  add_line(L, "<#FF0000:" + std::string(lua::check_view(L, 1)) + ":>");
  return 0;
}

void create_panel(lua_State* L) {
  using namespace templates;
  host::ScriptState::of(L).load_module(L, module_names::ui);
  const int ui = lua_gettop(L);
  lua_newtable(L);  // the panel
  lua_newtable(L);
  set_number(L, "grow_width", 1);
  set_number(L, "grow_height", 1);
  lua_setfield(L, -2, "layout");
  set_text(L, "color", "#333333");
  set_flag(L, "enable_scroll", true);
  set_flag(L, "show", true);
  lua_newtable(L);
  // The bind names must match the fields that add_line sets, "scroll" here and "text" on the
  // label.
  set_text(L, "scroll", "scroll");
  lua_setfield(L, -2, "bind");
  lua_newtable(L);  // the label
  lua_newtable(L);
  set_number(L, "grow_width", 1);
  lua_setfield(L, -2, "layout");
  lua_newtable(L);
  set_text(L, "color", "#00FF00");
  set_number(L, "size", 14);
  set_text(L, "family", "Microsoft Yahei");
  set_text(L, "align", "left");
  set_text(L, "vertical_align", "top");
  lua_setfield(L, -2, "font");
  lua_newtable(L);
  set_text(L, "text", "text");
  lua_setfield(L, -2, "bind");
  construct(L, ui, "label");
  // The label becomes child 1 of the panel table, which is still unfinished at this point.
  lua_rawseti(L, -2, 1);
  construct(L, ui, "panel");
  create(L, ui, "____output", 0);
  keep(L, &kInterface);
  // Drops the ui module and whatever lies above it, so the caller's stack is as before.
  lua_settop(L, ui - 1);
}

const luaL_Reg kFunctions[] = {
    {"info", lua::fn<info>},
    {"error", lua::fn<error>},
    {nullptr, nullptr},
};

}  // namespace

int open_output(lua_State* L) {
  // A repeated open returns the kept table and creates no second panel.
  if (push_kept(L, &kModule)) return 1;
  create_panel(L);
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  keep(L, &kModule);
  return 1;
}

}  // namespace framework
