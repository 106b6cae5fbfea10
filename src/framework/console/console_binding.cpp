// The developer console: the input line that runs a command or script text
// on Enter, the command panel opened by a hidden click gesture, the
// `command` global, and the keys and readout it listens for. Its controls
// are made through the control tree's `create` by name; its lasting state
// is per-state data.
#include "framework/console/console_binding.hpp"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "framework/base_table.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/console/commands.hpp"
#include "framework/console/typed_line.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/game/facade.hpp"
#include "framework/guard/guarded_call.hpp"
#include "framework/module_names.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/reload/hot_reload_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/templates.hpp"
#include "framework/text/text_forms.hpp"
#include "framework/wx/wx_binding.hpp"
#include "host/json_string.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

using console::Action;
using console::Command;

const char kModule = 0;
const char kCommands = 0;  // the `command` table as the console made it

constexpr const char* kChunk = "=(console)";
constexpr const char* kLobbyModule = "base.lobby";

struct Console {
  std::vector<Command> commands;
  std::optional<console::Gesture> gesture;  // outside the editor host
  bool line_shown = false;                  // the line flag
  bool slid = false;                        // the panel's slide flag
  std::string typed;
  lua::Anchors anchors;
  int line = 0;      // bind interfaces: the input line,
  int panel = 0;     // the panel,
  int backdoor = 0;  // the hidden button
  // The console asked to clear the update cache and the request is not
  // taken yet.
  bool clear_cache_asked = false;
};

Console& console_of(lua_State* L) { return host::ScriptState::of(L).data<Console>(); }
const host::Services& services_of(lua_State* L) { return host::ScriptState::of(L).services(); }

// ---- bind interfaces ---------------------------------------------------------

// Sets `field` of the bind interface in `slot` to the value on top (popped).
void set_bound(lua_State* L, int slot, const char* field) {
  auto& data = console_of(L);
  if (slot == 0) {
    lua_pop(L, 1);
    return;
  }
  data.anchors.push(L, slot);
  lua_insert(L, -2);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

void set_bound_flag(lua_State* L, int slot, const char* field, bool value) {
  lua_pushboolean(L, value);
  set_bound(L, slot, field);
}

void set_bound_text(lua_State* L, int slot, const char* field, std::string_view text) {
  lua::push(L, text);
  set_bound(L, slot, field);
}

// ---- the console's operations ----------------------------------------------

// Compiles the text as text-only script; on a compile error logs the
// loader's message at `level` and pushes nothing.
bool compile(lua_State* L, std::string_view text, host::Level level = host::Level::alert) {
  if (luaL_loadbufferx(L, text.data(), text.size(), kChunk, "t") != LUA_OK) {
    log_line(L, level, lua::to_view(L, -1));
    lua_pop(L, 1);
    return false;
  }
  return true;
}

// Runs the text as script text under the error reporter.
void run_script_text(lua_State* L, std::string_view text) {
  if (compile(L, text)) guarded_call(L, 0);
}

// Pushes the value of the word read as an expression, or nil when it does
// not compile or raises (either reported as an error).
void push_argument(lua_State* L, const std::string& word) {
  if (!compile(L, "return " + word, host::Level::error)) {
    lua_pushnil(L);
    return;
  }
  const int function = lua_gettop(L);
  push_error_handler(L);
  lua_insert(L, function);
  const int status = lua_pcall(L, 0, 1, function);
  if (status != LUA_OK) {
    log_unhandled(L, status);
    lua_settop(L, function - 1);
    lua_pushnil(L);
    return;
  }
  lua_remove(L, function);
}

// The line toggle: flips the line flag and shows the line (with the focus)
// or hides it.
void toggle_line(lua_State* L) {
  auto& data = console_of(L);
  data.line_shown = !data.line_shown;
  set_bound_flag(L, data.line, "show", data.line_shown);
  if (data.line_shown) set_bound_flag(L, data.line, "focus", true);
}

// Pushes the lobby wrapper's function `name`.
void push_lobby_function(lua_State* L, const char* name) {
  host::ScriptState::of(L).load_module(L, kLobbyModule);
  if (lua_getfield(L, -1, name) != LUA_TFUNCTION)
    luaL_error(L, "the lobby wrapper offers no `%s`", name);
  lua_remove(L, -2);
}

// The numbers a switch command passes on: its fixed ones, then as many of
// the given values as it takes (a missing or unreadable one is NaN).
std::vector<double> switch_values(lua_State* L, const Command& command) {
  std::vector<double> values = command.fixed;
  for (int i = 1; i <= command.takes; ++i) {
    if (command.flag) {
      values.push_back(lua_toboolean(L, i) ? 1 : 0);
      continue;
    }
    int is_number = 0;
    const double value = lua_type(L, i) == LUA_TNUMBER ? lua_tonumberx(L, i, &is_number) : NAN;
    values.push_back(is_number ? value : NAN);
  }
  return values;
}

// The used-space message, in a coroutine of its own: (text).
void show_used_space(lua_State* L) {
  const int answers = call_mini_game_api(L, "fs_getUsedSpace", 0);
  const double bytes = answers > 0 ? lua_tonumber(L, -answers) : 0;
  lua_pop(L, answers);
  char text[64];
  std::snprintf(text, sizeof text, "已用空间 %.2f M", bytes / 1024 / 1024);
  host::ScriptState::of(L).load_module(L, module_names::confirm);
  lua_getfield(L, -1, "message");
  lua_remove(L, -2);
  lua_pushstring(L, text);
  start_coroutine(L, 1);
}

// Uploads the logs with no completion.
void upload_logs(lua_State* L, const char* prefix, int count) {
  host::ScriptState::of(L).load_module(L, module_names::upload_log);
  lua_pushstring(L, prefix);
  lua_pushnil(L);
  lua_pushinteger(L, count);
  lua_call(L, 3, 0);
}

// The broadcast "upload_userlog".
int on_upload_userlog(lua_State* L) {
  upload_logs(L, "userlog", 18);
  return 0;
}

// A command: upvalue 1 is its position in the state's list.
int run_command(lua_State* L) {
  auto& data = console_of(L);
  const auto index = static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(1)));
  if (index >= data.commands.size()) return luaL_error(L, "unknown console command");
  const Command command = data.commands[index];
  const auto& services = services_of(L);
  switch (command.action) {
    case Action::clear_cache:
      log_line(L, host::Level::info, "准备清除缓存 ...");
      data.clear_cache_asked = true;
      services.app.broadcast("[" + host::json_string("删除缓存重新更新") + "]");
      break;
    case Action::close_panel:
      set_bound_flag(L, data.panel, "show", false);
      break;
    case Action::used_space:
      show_used_space(L);
      break;
    case Action::reload:
      hot_reload(L);
      break;
    case Action::map:
      lua_settop(L, 1);
      push_lobby_function(L, "set_test_map");
      lua_insert(L, 1);
      lua_call(L, 1, 0);
      break;
    case Action::toggle_console:
      toggle_line(L);
      break;
    case Action::upload_logs:
      if (command.name == "发多log") upload_logs(L, "manylog", 18);
      else upload_logs(L, "log", 3);
      break;
    case Action::exit:
      push_lobby_function(L, "send_luastate_broadcast");
      lua_pushstring(L, "退出");
      lua_newtable(L);
      lua_call(L, 2, 0);
      break;
    case Action::engine_exit:
      services.app.exit();
      break;
    case Action::render_quality:
      services.renderer.set_render_quality(static_cast<int>(command.fixed.front()));
      break;
    case Action::get_render_quality:
      log_line(L, host::Level::info,
               "render quality:" + std::to_string(services.renderer.render_quality()));
      break;
    case Action::dev_switch:
      services.dev.switches.apply(command.which, switch_values(L, command));
      break;
    case Action::script:
      if (lua_type(L, 1) != LUA_TSTRING) return luaL_error(L, "the script command needs a text");
      run_script_text(L, lua::to_view(L, 1));
      break;
  }
  return 0;
}

// A command's button: runs it with no arguments (upvalue 1 as above).
int run_button(lua_State* L) {
  lua_settop(L, 0);
  return run_command(L);
}

// What `command` gives for a name that names no command: an operation that
// runs the name as script text. Upvalue 1 is the name.
int run_name(lua_State* L) {
  run_script_text(L, lua::to_view(L, lua_upvalueindex(1)));
  return 0;
}

// command.__index(table, name)
int command_index(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  lua_pushvalue(L, 2);
  lua::push<run_name>(L, 1);
  return 1;
}

// Pushes the `command` global as the console made it.
void push_command_table(lua_State* L) {
  if (!push_kept(L, &kCommands)) luaL_error(L, "the console is not built");
}

// Enter: runs the typed line, then hides and empties the line.
void run_typed_line(lua_State* L) {
  auto& data = console_of(L);
  const console::TypedLine line = console::read_line(data.typed);
  const int top = lua_gettop(L);
  push_command_table(L);
  lua::push(L, line.command);
  lua_gettable(L, -2);
  lua_remove(L, -2);
  for (const auto& word : line.arguments) push_argument(L, word);
  guarded_call(L, static_cast<int>(line.arguments.size()));
  lua_settop(L, top);
  set_bound_flag(L, data.line, "show", false);
  data.typed.clear();
  set_bound_text(L, data.line, "text", "");
}

// ---- handlers ---------------------------------------------------------------

// "按键-按下" (trigger, key)
int on_key_down(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  const std::string key = lua::to_text(L, 2);
  if (key == "L" && game::facade(L).keyboard.is_down("Ctrl")) upload_logs(L, "log", 3);
  if (key == "Enter") {
    run_typed_line(L);
  } else if (key == "F10") {
    toggle_line(L);
  } else if (key == "F11" && platform_is(L, "is_win")) {
    hot_reload(L);
  }
  return 0;
}

// A number as the script runtime writes it once `push_number` pushed it: a
// whole one as an integer.
void append_number(std::string& out, double value) {
  lua_Integer whole = 0;
  if (lua_numbertointeger(value, &whole) && static_cast<double>(whole) == value) {
    text::append_integer(out, whole);
    return;
  }
  char buffer[text::kNumberTextSize];
  out += text::real_text(value, buffer);
}

// "游戏-更新": the readout on the panel's tab. It runs every frame: a
// readout the tab shows already is not written again (a write runs the
// tab's watchers).
int on_update(lua_State* L) {
  const auto& stats = services_of(L).dev.stats;
  std::string text = "fps:";
  append_number(text, stats.frame_rate());
  text += "\nping:";
  append_number(text, stats.ping());
  text += "\ndraw call:";
  text::append_integer(text, static_cast<std::int64_t>(stats.draw_calls()));
  auto& data = console_of(L);
  if (data.panel == 0) return 0;
  data.anchors.push(L, data.panel);
  const bool shown = lua_getfield(L, -1, "tab_text") == LUA_TSTRING && lua::to_view(L, -1) == text;
  lua_pop(L, 2);
  if (!shown) set_bound_text(L, data.panel, "tab_text", text);
  return 0;
}

// The input line's input event (text, by_enter): the typed line.
int on_input(lua_State* L) {
  console_of(L).typed = lua_type(L, 1) == LUA_TSTRING ? lua::to_text(L, 1) : std::string();
  return 0;
}

// The panel slide (a click on the tab).
void slide(lua_State* L) {
  auto& data = console_of(L);
  data.slid = !data.slid;
  lua_createtable(L, 2, 0);
  lua::push_number(L, data.slid ? -0.1 : 0);
  lua_rawseti(L, -2, 1);
  lua_pushinteger(L, 0);
  lua_rawseti(L, -2, 2);
  set_bound(L, data.panel, "translate");
}

int on_tab_click(lua_State* L) {
  slide(L);
  return 0;
}

void open_panel(lua_State* L) {
  auto& data = console_of(L);
  set_bound_flag(L, data.panel, "show", true);
  set_bound_flag(L, data.backdoor, "show", false);
}

// A click on the hidden button: the opening gesture, on the host's
// monotonic clock.
int on_backdoor_click(lua_State* L) {
  auto& data = console_of(L);
  if (!data.gesture) return 0;
  const auto click = data.gesture->click(services_of(L).clock.monotonic_ms());
  lua_pushnumber(L, click.span_ms / 1000);
  log_line(L, host::Level::info, std::string("cmd click time_span ") + lua_tostring(L, -1));
  lua_pop(L, 1);
  if (click.opens) open_panel(L);
  return 0;
}

// ---- building ---------------------------------------------------------------

using templates::construct;
using templates::set_flag;
using templates::set_number;
using templates::set_pair;
using templates::set_text;

template <lua_CFunction F>
void set_handler(lua_State* L, const char* event) {
  lua::push<F>(L);
  templates::set_handler(L, event);
}

// Creates the template on top under `name`, keeping its bind interface in
// `slot` when given; leaves the root control on top.
void create(lua_State* L, int ui, const std::string& name, int parent, int* slot) {
  templates::create(L, ui, name, parent);
  if (slot) console_of(L).anchors.set(L, *slot, -1);
  lua_pop(L, 1);
}

void make_backdoor(lua_State* L, int ui) {
  lua_newtable(L);
  lua_newtable(L);
  set_number(L, "grow_width", 0.1);
  set_number(L, "grow_height", 0.1);
  set_text(L, "row_self", "start");
  set_text(L, "col_self", "end");
  lua_setfield(L, -2, "layout");
  set_text(L, "color", "rgba(0, 0, 0, 0)");
  set_number(L, "z_index", 9999);
  set_flag(L, "show", true);
  lua_newtable(L);
  set_text(L, "show", "show");
  lua_setfield(L, -2, "bind");
  set_handler<on_backdoor_click>(L, "on_click");
  construct(L, ui, "button");
  create(L, ui, "backdoor", 0, &console_of(L).backdoor);
  lua_pop(L, 1);
}

void make_line(lua_State* L, int ui) {
  lua_newtable(L);
  lua_newtable(L);
  set_number(L, "grow_width", 1);
  set_number(L, "height", 100);
  lua_newtable(L);
  set_number(L, "left", 300);
  lua_setfield(L, -2, "margin");
  set_text(L, "col_self", "end");
  lua_setfield(L, -2, "layout");
  set_number(L, "z_index", 9999);
  set_number(L, "level", 9999);
  set_flag(L, "show", false);
  lua_newtable(L);
  set_text(L, "text", "text");
  set_text(L, "show", "show");
  set_text(L, "focus", "focus");
  lua_setfield(L, -2, "bind");
  set_handler<on_input>(L, "on_input");
  construct(L, ui, "input");
  create(L, ui, "console", 0, &console_of(L).line);
  lua_pop(L, 1);
}

// Pushes the button column's root.
void make_panel(lua_State* L, int ui) {
  lua_newtable(L);  // the panel
  lua_newtable(L);
  set_number(L, "grow_width", 0.1);
  set_number(L, "grow_height", 1);
  set_text(L, "row_self", "start");
  set_pair(L, "translate", 0, 0);
  lua_setfield(L, -2, "layout");
  set_number(L, "z_index", 10000);
  set_flag(L, "show", false);
  lua_newtable(L);
  lua_newtable(L);
  set_number(L, "time", 200);
  lua_setfield(L, -2, "position");
  lua_setfield(L, -2, "transition");
  lua_newtable(L);
  set_text(L, "show", "show");
  lua_newtable(L);
  set_text(L, "translate", "translate");
  lua_setfield(L, -2, "layout");
  lua_setfield(L, -2, "bind");
  lua_newtable(L);  // the tab
  lua_newtable(L);
  set_number(L, "grow_width", 1);
  set_pair(L, "ratio", 1, 1);
  set_text(L, "row_self", "end");
  set_pair(L, "translate", 1, 0);
  lua_setfield(L, -2, "layout");
  set_text(L, "text", "←");
  lua_newtable(L);
  set_text(L, "text", "tab_text");
  lua_setfield(L, -2, "bind");
  set_handler<on_tab_click>(L, "on_click");
  construct(L, ui, "label");
  lua_rawseti(L, -2, 1);
  construct(L, ui, "panel");
  create(L, ui, "__cmd_panel", 0, &console_of(L).panel);
  const int panel = lua_gettop(L);

  lua_newtable(L);  // the column
  lua_newtable(L);
  set_number(L, "grow_width", 1);
  set_number(L, "grow_height", 1);
  set_text(L, "direction", "col");
  lua_setfield(L, -2, "layout");
  set_flag(L, "enable_scroll", true);
  construct(L, ui, "panel");
  create(L, ui, "__cmd_pannel_inner", panel, nullptr);
  lua_remove(L, panel);
}

// Defines the commands: each in `command` (at `table`) and as a button of
// the column (at `column`).
void define_commands(lua_State* L, int ui, int table, int column) {
  auto& data = console_of(L);
  data.commands = console::console_commands(platform_is(L, "is_wx"));
  for (size_t i = 0; i < console_of(L).commands.size(); ++i) {
    const std::string name = console_of(L).commands[i].name;
    lua_pushinteger(L, static_cast<lua_Integer>(i));
    lua::push<run_command>(L, 1);
    lua::push(L, name);
    lua_pushvalue(L, -2);
    lua_rawset(L, table);

    lua_newtable(L);  // its button
    lua_newtable(L);
    set_number(L, "grow_width", 1);
    set_pair(L, "ratio", 1, 1);
    lua_newtable(L);
    set_number(L, "bottom", 5);
    lua_setfield(L, -2, "margin");
    lua_setfield(L, -2, "layout");
    lua::push(L, name);
    lua_setfield(L, -2, "text");
    lua_newtable(L);
    set_text(L, "color", "#FFFFFF");
    set_text(L, "family", "Microsoft Yahei");
    lua_setfield(L, -2, "font");
    lua_pushinteger(L, static_cast<lua_Integer>(i));
    lua::push<run_button>(L, 1);
    templates::set_handler(L, "on_click");
    construct(L, ui, "label");
    create(L, ui, "___cmd__" + name, column, nullptr);
    lua_pop(L, 2);  // the root and the command
  }
}

int hide(lua_State*) { return 0; }

}  // namespace

int open_console(lua_State* L) {
  if (push_kept(L, &kModule)) return 1;  // one console per state
  auto& state = host::ScriptState::of(L);
  const bool in_editor = state.info().kind == host::StateKind::editor;
  state.load_module(L, module_names::ui);
  const int ui = lua_gettop(L);

  lua_newtable(L);  // the module's result; it keeps `command` too
  lua_pushcfunction(L, lua::fn<hide>);
  lua_setfield(L, -2, "hide");
  const int result = lua_gettop(L);
  lua_newtable(L);  // `command`
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, lua::fn<command_index>);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  const int table = lua_gettop(L);
  keep(L, &kCommands);

  if (!in_editor) {
    console_of(L).gesture.emplace(state.services().clock.monotonic_ms());
    make_backdoor(L, ui);
  }
  make_line(L, ui);
  make_panel(L, ui);
  define_commands(L, ui, table, lua_gettop(L));
  lua_settop(L, table);
  lua_pushvalue(L, table);
  lua_setglobal(L, "command");

  lua::push<on_key_down>(L);
  events::on_game_event(L, "按键-按下");
  lua::push<on_update>(L);
  events::on_game_event(L, "游戏-更新");
  lua::push<on_upload_userlog>(L);
  events::on_broadcast(L, "upload_userlog");

  const auto& args = state.services().args;
  if (!in_editor && args.has("editor_server_debug") && args.has("inner")) {
    open_panel(L);
    slide(L);
  }
  lua_pushvalue(L, result);
  keep(L, &kModule);
  return 1;
}

bool take_clear_cache_request(lua_State* L) {
  auto& data = console_of(L);
  const bool asked = data.clear_cache_asked;
  data.clear_cache_asked = false;
  return asked;
}

}  // namespace framework
