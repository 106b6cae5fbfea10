#include "updater/entry/entry_binding.hpp"

#include <string>

#include "framework/co/co_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "host/json_string.hpp"
#include "host/script_state.hpp"
#include "lobby/ip/ip_binding.hpp"
#include "lobby/modules.hpp"
#include "framework/support/records.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "updater/modules.hpp"

namespace updater {

namespace {

using framework::call_method;
using framework::field_text;

constexpr char kModuleKey = 0;

host::ScriptState& script_state(lua_State* L) { return host::ScriptState::of(L); }
void info(lua_State* L, const std::string& text) { framework::log_line(L, host::Level::info, text); }

void push_manager(lua_State* L) { script_state(L).load_module(L, module_names::download_manager); }

void push_module(lua_State* L) {
  if (!framework::push_kept(L, &kModuleKey)) lua::raise(L, "the updater entry is not loaded");
}

// The installer package of this platform, lower-cased; empty for none.
std::string installer_name(lua_State* L) {
  script_state(L).load_module(L, framework::module_names::platform);
  lua_getfield(L, -1, "binary");
  lua_call(L, 0, 1);
  std::string name = lua_type(L, -1) == LUA_TSTRING ? lua::to_text(L, -1) : "";
  lua_pop(L, 2);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// ---- the small operations -----------------------------------------------------

int stop(lua_State*) { return 0; }

int save_body(lua_State* L) {
  info(L, "序列化更新资源");
  lua_pushcfunction(L, lua::fn<framework::await_call>);
  lua_getglobal(L, "io");
  lua_getfield(L, -1, "serialize");
  lua_remove(L, -2);
  lua_call(L, 1, 0);
  return 0;
}

int save(lua_State* L) {
  lua_pushcfunction(L, lua::fn<save_body>);
  framework::start_coroutine(L, 0);
  return 0;
}

int add_resource_path(lua_State* L) {
  const std::string path = "Update/" + lobby::entrance_address(L) + "/Res";
  script_state(L).services().files.add_resource_path(path);
  info(L, "添加资源路径" + path);
  return 0;
}

int set_extra_maps(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  push_module(L);
  lua_getfield(L, -1, "maps_that_need_reload");
  const int list = lua_gettop(L);
  const lua_Integer n = luaL_len(L, 1);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, 1, i);
    lua_rawseti(L, list, luaL_len(L, list) + 1);
  }
  return 0;
}

// get_update_download_info(params) -> total, rows
int download_info_k(lua_State* L, int, lua_KContext ctx) {
  if (ctx == 0) {  // [params, manager, rows]
    lua_getfield(L, 2, "get_update_download_info");
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    return lua::call<download_info_k>(L, 2, 2, 1);
  }
  return 2;
}

int get_update_download_info(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  script_state(L).load_module(L, module_names::local_version);
  lua::push(L, "Update/" + lobby::entrance_address(L));
  lua_getfield(L, -2, "load");
  lua_pushvalue(L, -3);
  lua_pushvalue(L, -3);
  lua_call(L, 2, 0);
  lua_settop(L, 1);
  push_manager(L);  // 2
  lua_getfield(L, 2, "update_version_info");
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 1);
  return lua::call<download_info_k>(L, 2, 1, 0);
}

// ---- try_update -----------------------------------------------------------------

int log_status(lua_State* L) {
  info(L, "status_callback status:" + lua::to_text(L, 1));
  return 0;
}

// Queues a run of `list` (at the top) with the caller's params (index 1)
// and leaves [await_call, get, promise, nil] for the wait.
void push_run(lua_State* L, const char* reason_or_null) {
  const int list = lua_gettop(L);
  lua_createtable(L, 0, 7);
  const int request = lua_gettop(L);
  lua_pushvalue(L, list);
  lua_setfield(L, request, "update_list");
  lua_getfield(L, 1, "progress_bind");
  lua_setfield(L, request, "progress_bind");
  lua_getfield(L, 1, "default_part");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushinteger(L, 1);
  }
  lua_setfield(L, request, "default_part");
  lua_getfield(L, 1, "startup");
  lua_setfield(L, request, "startup");
  if (reason_or_null) lua_pushstring(L, reason_or_null);
  else lua_getfield(L, 1, "reason");
  lua_setfield(L, request, "reason");
  lua_pushcfunction(L, lua::fn<log_status>);
  lua_setfield(L, request, "status_callback");
  push_manager(L);
  lua_getfield(L, -1, "do_update");
  lua_insert(L, -2);
  lua_pushvalue(L, request);
  lua_call(L, 2, 1);  // the task
  const int task = lua_gettop(L);
  lua_replace(L, list);  // the task where the list was
  lua_settop(L, list);
  (void)task;
  lua_pushcfunction(L, lua::fn<framework::await_call>);
  lua_getfield(L, list, "finish_promise");
  lua_getfield(L, -1, "get");
  lua_insert(L, -2);
  lua_pushnil(L);
}

// Stack: [params, first rows or nil, installer out of date, task?, ...]
int try_update_k(lua_State* L, int, lua_KContext ctx) {
  switch (ctx) {
    case 1: {  // first query answered: [params, total, rows]
      lua_remove(L, 2);
      const int rows = 2;
      const std::string installer = installer_name(L);
      bool out_of_date = false;
      const lua_Integer n = luaL_len(L, rows);
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, rows, i);
        if (!installer.empty() && lower(field_text(L, -1, "name")) == installer) {
          out_of_date = true;
          script_state(L).load_module(L, module_names::local_version);
          lua::push(L, installer);
          lua_getfield(L, -2, "get");
          lua_insert(L, -3);
          lua_call(L, 2, 1);
          info(L, "binary need update. local_version[" + lua::to_text(L, -1) + "] online_version[" +
                      field_text(L, -2, "version") + "]");
          lua_pop(L, 1);
        }
        lua_pop(L, 1);
      }
      lua_pushboolean(L, out_of_date);  // 3
      // The request list again; phones never fetch the installer.
      const bool phone = framework::platform_is(L, "is_android") || framework::platform_is(L, "is_ios");
      lua_newtable(L);
      const int list = lua_gettop(L);
      lua_Integer at = 0;
      if (!installer.empty() && !(out_of_date && phone)) {
        lua::push(L, installer);
        lua_rawseti(L, list, ++at);
      }
      push_module(L);
      lua_getfield(L, -1, "maps_that_need_reload");
      const lua_Integer m = luaL_len(L, -1);
      for (lua_Integer i = 1; i <= m; ++i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, list, ++at);
      }
      lua_settop(L, list);
      push_run(L, "binary");
      return lua::call<try_update_k>(L, 3, 2, 2);
    }
    case 2: {  // the first run ended: [params, rows, out of date, task, value, error]
      lua_settop(L, 4);
      if (field_text(L, 4, "status") != "success") lua::raise(L, "update failed.");
      if (lua_toboolean(L, 3)) {
        const char* platform = framework::platform_is(L, "is_android") ? "android"
                               : framework::platform_is(L, "is_ios") ? "ios"
                               : framework::platform_is(L, "is_win") ? "win"
                                                                     : nullptr;
        if (platform) script_state(L).services().statistics.send("binary_update", platform);
      }
      const bool mini = framework::platform_is(L, "is_wx") || framework::platform_is(L, "is_qq");
      if (luaL_len(L, 2) > 0 && !mini) {
        script_state(L).load_module(L, framework::module_names::restart);
        lua_getfield(L, -1, "run");
        push_module(L);
        lua::push(L, lobby::entrance_address(L));
        lua_call(L, 2, 0);
        return 0;
      }
      info(L, "不需要更新启动页");
      script_state(L).services().app.broadcast("[" + host::json_string("启动页更新完毕") + "]");
      [[fallthrough]];
    }
    case 3: {  // the second phase: [params, ...]
      lua_settop(L, 1);
      lua_getfield(L, 1, "maps");
      push_run(L, nullptr);
      return lua::call<try_update_k>(L, 3, 2, 4);
    }
    case 4: {  // [params, task, value, error]
      if (field_text(L, 2, "status") != "success") lua::raise(L, "update failed.");
      return 0;
    }
    default:
      return 0;
  }
}

int try_update(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  auto& state = script_state(L);
  if (state.services().args.has("no_update")) {
    info(L, "因为设置了-no_update, 所以不需要更新");
    return 0;
  }
  lua_getfield(L, 1, "forbidden_check_binary");
  const bool forbidden = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (forbidden) return try_update_k(L, LUA_OK, 3);
  const std::string installer = installer_name(L);
  if (!installer.empty()) {
    state.load_module(L, module_names::local_version);
    lua_getfield(L, -1, "get");
    lua_insert(L, -2);
    lua::push(L, installer);
    lua_call(L, 2, 1);
    info(L, "will check binary[" + installer + "] version, local_version[" + lua::to_text(L, -1) + "]");
    lua_pop(L, 1);
  }
  lua_newtable(L);
  const int list = lua_gettop(L);
  lua_Integer at = 0;
  if (!installer.empty()) {
    lua::push(L, installer);
    lua_rawseti(L, list, ++at);
  }
  push_module(L);
  lua_getfield(L, -1, "maps_that_need_reload");
  const lua_Integer m = luaL_len(L, -1);
  for (lua_Integer i = 1; i <= m; ++i) {
    lua_rawgeti(L, -1, i);
    lua_rawseti(L, list, ++at);
  }
  lua_settop(L, list);
  lua_createtable(L, 0, 2);
  lua_insert(L, list);
  lua_setfield(L, list, "update_list");
  lua_getfield(L, 1, "default_part");
  lua_setfield(L, list, "default_part");
  lua_pushcfunction(L, lua::fn<get_update_download_info>);
  lua_insert(L, list);
  return lua::call<try_update_k>(L, 1, 2, 1);
}

const luaL_Reg kFunctions[] = {{"stop", lua::fn<stop>},
                               {"save", lua::fn<save>},
                               {"try_update", lua::fn<try_update>},
                               {"set_extra_maps_that_need_reload", lua::fn<set_extra_maps>},
                               {"get_update_download_info", lua::fn<get_update_download_info>},
                               {"add_resource_path", lua::fn<add_resource_path>},
                               {nullptr, nullptr}};

}  // namespace

int open_update_entry(lua_State* L) {
  if (framework::push_kept(L, &kModuleKey)) return 1;
  auto& state = script_state(L);
  state.load(L, lobby::module_names::ip);
  state.load(L, module_names::download_manager);
  state.load(L, module_names::local_version);
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  lua_newtable(L);
  lua_Integer at = 0;
  for (const char* name : {"script", "appui", "gameui", "shaders", "engineres"}) {
    lua_pushstring(L, name);
    lua_rawseti(L, -2, ++at);
  }
  const auto& args = state.services().args;
  if (args.has("startup")) {
    info(L, "startup : " + args.value("startup"));
    lua::push(L, args.value("startup"));
  } else {
    lua_pushliteral(L, "startup");
  }
  lua_rawseti(L, -2, ++at);
  lua_pushstring(L, framework::platform_is(L, "is_android") ? "shadercache_android"
                    : framework::platform_is(L, "is_ios")   ? "shadercache_ios"
                                                            : "shadercache_windows");
  lua_rawseti(L, -2, ++at);
  lua_setfield(L, -2, "maps_that_need_reload");
  framework::keep(L, &kModuleKey);
  return 1;
}

}  // namespace updater
