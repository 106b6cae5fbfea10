// Module "testhost": what a script-level suite needs of the host: the log
// lines written so far, frames on the virtual clock, launch arguments, host
// callback calls as the host makes them, the host's controls, what was
// asked of the system shell, the app and the renderer, and real time
// passing for the host's worker threads.
#include "testhost.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gui/ui/control_values.hpp"
#include "host/headless/loggers.hpp"
#include "host/headless/stand_ins.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace testhost {

namespace {

Host& host_of(lua_State* L) { return host::ScriptState::of(L).data<Host>(); }

int logs(lua_State* L) {
  const auto& lines = host_of(L).logs->lines();
  lua_createtable(L, static_cast<int>(lines.size()), 0);
  int i = 0;
  for (const auto& line : lines) {
    lua_createtable(L, 0, 2);
    lua::push(L, line.printed ? std::string_view("print") : host::level_name(line.level));
    lua_setfield(L, -2, "level");
    lua::push(L, line.text);
    lua_setfield(L, -2, "text");
    lua_rawseti(L, -2, ++i);
  }
  return 1;
}

int clear_logs(lua_State* L) {
  host_of(L).logs->clear();
  return 0;
}

int frame(lua_State* L) {
  const double ms = luaL_optnumber(L, 1, 16);
  const auto errors = host_of(L).run->driver.frame(ms);
  lua_createtable(L, static_cast<int>(errors.size()), 0);
  for (size_t i = 0; i < errors.size(); ++i) {
    lua::push(L, errors[i]);
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  return 1;
}

// wait_ms(ms): real time passes (at most a second), for work the host
// does on threads of its own.
int wait_ms(lua_State* L) {
  const double ms = std::clamp(luaL_checknumber(L, 1), 0.0, 1000.0);
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
  return 0;
}

int advance(lua_State* L) {
  host_of(L).run->clock.advance_ms(luaL_checknumber(L, 1));
  return 0;
}

int add_arg(lua_State* L) {
  host::ScriptState::of(L).services().args.add(lua::check_view(L, 1), lua::to_view(L, 2));
  return 0;
}

// callback(table, name, ...) -> true, results... | false, error with traceback
int callback(lua_State* L) {
  const char* table = luaL_checkstring(L, 1);
  const char* name = luaL_checkstring(L, 2);
  const int nargs = lua_gettop(L) - 2;
  lua_pushcfunction(L, host::traceback_handler);
  lua_getglobal(L, table);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
  for (int i = 3; i < 3 + nargs; ++i) lua_pushvalue(L, i);
  const int handler = 3 + nargs;
  const int status = lua_pcall(L, nargs, LUA_MULTRET, handler);
  lua_pushboolean(L, status == LUA_OK);
  lua_replace(L, handler);
  return lua_gettop(L) - handler + 1;
}

template <class List>
void push_texts(lua_State* L, const List& texts) {
  lua_createtable(L, static_cast<int>(texts.size()), 0);
  lua_Integer i = 0;
  for (const auto& text : texts) {
    lua::push(L, text);
    lua_rawseti(L, -2, ++i);
  }
}

// control(id) -> {type, parent, children, events, properties, rect, drawing}
// or nil; `drawing` is a canvas's drawing list since its last clear.
int control(lua_State* L) {
  auto& controls = host::controls_of(host_of(L).run->state);
  const std::string id(lua::check_view(L, 1));
  const auto* node = controls.find(id);
  if (!node) return 0;
  const auto rect = controls.rect(id).value_or(host::Rect{});
  lua_createtable(L, 0, 7);
  lua::push(L, node->type);
  lua_setfield(L, -2, "type");
  lua::push(L, node->parent);
  lua_setfield(L, -2, "parent");
  push_texts(L, node->children);
  lua_setfield(L, -2, "children");
  push_texts(L, node->events);
  lua_setfield(L, -2, "events");
  lua_createtable(L, 0, static_cast<int>(node->properties.size()));
  for (const auto& [name, value] : node->properties) {
    framework::ui::push_control_value(L, value);
    lua_setfield(L, -2, name.c_str());
  }
  lua_setfield(L, -2, "properties");
  lua_createtable(L, 0, 4);
  for (auto [name, value] : {std::pair{"x", rect.x}, {"y", rect.y}, {"width", rect.width},
                             {"height", rect.height}}) {
    lua_pushnumber(L, value);
    lua_setfield(L, -2, name);
  }
  lua_setfield(L, -2, "rect");
  push_texts(L, node->drawing);
  lua_setfield(L, -2, "drawing");
  return 1;
}

// natives() -> {{id, name, type, parent}, ...}: the host's native objects, in order.
int natives(lua_State* L) {
  const auto& objects = host::controls_of(host_of(L).run->state).natives();
  lua_createtable(L, static_cast<int>(objects.size()), 0);
  lua_Integer i = 0;
  for (const auto& [handle, object] : objects) {
    lua_createtable(L, 0, 4);
    for (auto [name, text] : {std::pair{"id", &object.id}, {"name", &object.name}, {"type", &object.type},
                              {"parent", &object.parent}}) {
      lua::push(L, *text);
      lua_setfield(L, -2, name);
    }
    lua_rawseti(L, -2, ++i);
  }
  return 1;
}

// calls(name) -> {{id, args...}, ...}: the host's control calls of that name, in order.
int calls(lua_State* L) {
  const std::string_view name = lua::check_view(L, 1);
  lua_newtable(L);
  lua_Integer i = 0;
  for (const auto& call : host::controls_of(host_of(L).run->state).calls()) {
    if (call.name != name) continue;
    lua_newtable(L);
    lua::push(L, call.id);
    lua_rawseti(L, -2, 1);
    lua_Integer j = 1;
    for (const auto& arg : call.args) {
      framework::ui::push_control_value(L, arg);
      lua_rawseti(L, -2, ++j);
    }
    lua_rawseti(L, -2, ++i);
  }
  return 1;
}

// statistics(key) -> {record or text, ...}: what was sent under `key`, in
// order.
int statistics(lua_State* L) {
  const std::string_view key = lua::check_view(L, 1);
  lua_newtable(L);
  lua_Integer i = 0;
  for (const auto& entry : host_of(L).run->stand_ins.statistics.of(key)) {
    if (entry.text) {
      lua::push(L, *entry.text);
      lua_rawseti(L, -2, ++i);
      continue;
    }
    lua_newtable(L);
    for (const auto& [name, value] : entry.record) {
      host::push_value(L, value);
      lua_setfield(L, -2, name.c_str());
    }
    lua_rawseti(L, -2, ++i);
  }
  return 1;
}

// opened() -> {url, ...}: the pages opened in the system browser, in order.
int opened(lua_State* L) {
  push_texts(L, host_of(L).run->stand_ins.browser.opened);
  return 1;
}

// started() -> {{path, command_line}, ...}: the programs the app asked to
// start, in order, the failed starts too.
int started(lua_State* L) {
  const auto& starts = host_of(L).run->stand_ins.programs.starts;
  lua_createtable(L, static_cast<int>(starts.size()), 0);
  lua_Integer i = 0;
  for (const auto& start : starts) {
    push_texts(L, std::vector<std::string>{start.path, start.command_line});
    lua_rawseti(L, -2, ++i);
  }
  return 1;
}

// starting_fails(on): whether the program starter fails from now on.
int starting_fails(lua_State* L) {
  host_of(L).run->stand_ins.programs.starting_fails = lua_toboolean(L, 1);
  return 0;
}

// host_counts() -> {exits, reloads}: the app's ends asked for, and the
// reloads of the shader cache and resource packs.
int host_counts(lua_State* L) {
  auto& stand_ins = host_of(L).run->stand_ins;
  lua_createtable(L, 0, 2);
  lua_pushinteger(L, stand_ins.app.exits());
  lua_setfield(L, -2, "exits");
  lua_pushinteger(L, stand_ins.renderer.reloads);
  lua_setfield(L, -2, "reloads");
  return 1;
}

// remove(path): removes a file or folder under the file root as the host
// does, past any sandbox (a suite's clean start).
int remove(lua_State* L) {
  lua_pushinteger(L, host::ScriptState::of(L).services().files.remove(lua::check_view(L, 1)));
  return 1;
}

// root() -> the host's file root, absolute.
int root(lua_State* L) {
  lua::push(L, host::ScriptState::of(L).services().files.root().string());
  return 1;
}

// resource_paths() -> {path, ...}: the file service's resource search paths.
int resource_paths(lua_State* L) {
  push_texts(L, host::ScriptState::of(L).services().files.resource_paths());
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"natives", lua::fn<natives>}, {"calls", lua::fn<calls>},
    {"logs", lua::fn<logs>},       {"clear_logs", lua::fn<clear_logs>},
    {"frame", lua::fn<frame>},     {"advance", lua::fn<advance>},
    {"wait_ms", lua::fn<wait_ms>},
    {"add_arg", lua::fn<add_arg>}, {"callback", lua::fn<callback>},
    {"control", lua::fn<control>}, {"statistics", lua::fn<statistics>},
    {"opened", lua::fn<opened>},   {"started", lua::fn<started>},
    {"starting_fails", lua::fn<starting_fails>}, {"host_counts", lua::fn<host_counts>},
    {"resource_paths", lua::fn<resource_paths>}, {"remove", lua::fn<remove>},
    {"root", lua::fn<root>},
    {nullptr, nullptr},
};

}  // namespace

int open(lua_State* L) {
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace testhost
