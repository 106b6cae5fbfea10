#include "framework/reload/hot_reload_binding.hpp"

#include <string>

#include "framework/guard/guarded_call.hpp"
#include "framework/reload/hot_reload.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

struct ReloadData {
  HotReload reload;
  lua::Anchors anchors;
  int handlers = 0;  // anchor slot: { [1] = start handlers, [2] = finish handlers }
};

ReloadData& data(lua_State* L) { return host::ScriptState::of(L).data<ReloadData>(); }

// Pushes the list of handler functions of `kind`, by slot.
void push_handlers(lua_State* L, HotReload::Kind kind) {
  auto& reload = data(L);
  if (reload.handlers == 0) {
    lua_createtable(L, 2, 0);
    lua_newtable(L);
    lua_rawseti(L, -2, 1);
    lua_newtable(L);
    lua_rawseti(L, -2, 2);
    reload.handlers = reload.anchors.hold(L, -1);
    lua_pop(L, 1);
  }
  reload.anchors.push(L, reload.handlers);
  lua_rawgeti(L, -1, kind == HotReload::Kind::start ? 1 : 2);
  lua_remove(L, -2);
}

void call_handlers(lua_State* L, HotReload::Kind kind) {
  push_handlers(L, kind);
  // Slots made by a handler on the way are called too.
  for (size_t slot = 0; slot < data(L).reload.slots(kind); ++slot) {
    if (lua_rawgeti(L, -1, static_cast<lua_Integer>(slot + 1)) == LUA_TNIL) {
      lua_pop(L, 1);
      continue;
    }
    guarded_call(L, 0, Report::message);
  }
  lua_pop(L, 1);
}

int include_global(lua_State* L) {
  const std::string name(lua::check_view(L, 1));
  lua_settop(L, 0);
  include(L, name);
  return 1;
}

int include_again(lua_State* L) {
  include(L, lua::check_view(L, 1));
  return 0;
}

// Clears the reloading flag however the reload ends.
struct Reloading {
  explicit Reloading(HotReload& r) : reload(r) { reload.reloading = true; }
  ~Reloading() { reload.reloading = false; }
  Reloading(const Reloading&) = delete;
  Reloading& operator=(const Reloading&) = delete;
  HotReload& reload;
};

int reload(lua_State* L) {
  log_line(L, host::Level::debug, "---- Reloading start ----");
  {
    Reloading flag(data(L).reload);
    call_handlers(L, HotReload::Kind::start);
    const auto modules = data(L).reload.take();
    // Every entry goes before any module runs again.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    for (const auto& module : modules) {
      lua_pushnil(L);
      lua_setfield(L, -2, module.unique.c_str());
    }
    lua_pop(L, 1);
    for (const auto& module : modules) {
      lua_pushcfunction(L, lua::fn<include_again>);
      lua::push(L, module.name);
      guarded_call(L, 1, Report::message);
    }
    call_handlers(L, HotReload::Kind::finish);
  }
  log_line(L, host::Level::debug, "---- Reloading finish ----");
  return 0;
}

// register_reload_event(name, start handler, finish handler)
int register_reload_event(lua_State* L) {
  if (lua_isnoneornil(L, 1)) lua::raise(L, "must input reload_event name!");
  const std::string name(lua::check_view(L, 1));
  const struct {
    int arg;
    HotReload::Kind kind;
  } handlers[] = {{2, HotReload::Kind::start}, {3, HotReload::Kind::finish}};
  for (const auto& handler : handlers) {
    if (lua_isnoneornil(L, handler.arg)) continue;
    lua_pushvalue(L, handler.arg);
    on_reload(L, name, handler.kind);
  }
  return 0;
}

}  // namespace

void hot_reload(lua_State* L) { reload(L); }

void on_reload(lua_State* L, std::string_view name, HotReload::Kind kind) {
  const size_t slot = data(L).reload.slot(kind, name);
  push_handlers(L, kind);
  lua_insert(L, -2);
  lua_rawseti(L, -2, static_cast<lua_Integer>(slot + 1));
  lua_pop(L, 1);
}

void include(lua_State* L, std::string_view name) {
  auto& state = host::ScriptState::of(L);
  const std::string unique = state.unique_name(name);
  // Recorded before it loads: a module that fails is tried again at the
  // next reload.
  auto& records = data(L).reload;
  records.record(name, unique);
  if (records.reloading) log_line(L, host::Level::debug, "reload: " + unique);
  state.load_module(L, name);
}

std::vector<std::pair<std::string, std::string>> included_modules(lua_State* L) {
  std::vector<std::pair<std::string, std::string>> modules;
  for (const auto& module : data(L).reload.modules()) modules.emplace_back(module.name, module.unique);
  return modules;
}

int open_hot_reload(lua_State* L) {
  lua::push<include_global>(L);
  lua_setglobal(L, "include");
  lua::push<reload>(L);
  lua_setglobal(L, "reload");
  lua::push<register_reload_event>(L);
  lua_setglobal(L, "register_reload_event");
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace framework
