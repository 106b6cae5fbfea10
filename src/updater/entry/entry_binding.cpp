/*
 * Drives the update at app start in two phases. `try_update` first queries the installer and the
 * startup packages, runs the download manager on them and deals with an installer that is out of
 * date: a browser page on phones, a launcher on Windows. `after_installer` then either reloads the
 * app or goes on to the caller's own `maps`. The chain is one function, `try_update_k`, entered
 * again after each wait with a step number. The params stay at stack index 1 throughout, and the
 * task stays on the stack because its `status` decides whether the update goes on.
 */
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
#include "updater/entry/installer.hpp"
#include "updater/host_calls/host_calls.hpp"
#include "updater/modules.hpp"
#include "updater/support/update_folder.hpp"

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
  // A platform without a package returns no text here, and the empty name then turns the installer
  // steps off.
  std::string name = lua_type(L, -1) == LUA_TSTRING ? lua::to_text(L, -1) : "";
  lua_pop(L, 2);
  // `std::tolower` is undefined for negative values, so bytes above 127 go through unsigned char
  // first.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The version recorded for the installer (the app's own), as text.
std::string installed_version(lua_State* L, const std::string& installer) {
  script_state(L).load_module(L, module_names::local_version);
  lua_getfield(L, -1, "get");
  // Puts the function under the module, which thereby becomes the first argument, as in a method
  // call.
  lua_insert(L, -2);
  lua::push(L, installer);
  lua_call(L, 2, 1);
  std::string version = lua::to_text(L, -1);
  lua_pop(L, 1);
  return version;
}

// Pushes the first phase's request list: the installer (unless empty),
// then the startup packages in their order.
void push_first_list(lua_State* L, const std::string& installer) {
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
}

// ---- the small operations -----------------------------------------------------

int stop(lua_State*) { return 0; }

int save_body(lua_State* L) {
  info(L, "序列化更新资源");
  lua_pushcfunction(L, lua::fn<host_calls::serialize>);
  return lua::call<lua::no_results>(L, 0, 0, 0);
}

int save(lua_State* L) {
  // The call may wait, so it gets a coroutine of its own and `save` returns without a result.
  lua_pushcfunction(L, lua::fn<save_body>);
  framework::start_coroutine(L, 0);
  return 0;
}

int add_resource_path(lua_State* L) {
  const auto folder = update_folder(L);
  if (!folder) {
    // Without a folder the error is only logged and the script goes on.
    framework::log_error(L, "no resource path added: the state has no acceptable entrance address");
    return 0;
  }
  const std::string path = *folder + "/Res";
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
    // Appends to the module's own list, so repeated calls add up and duplicates stay. The names
    // count for the lists built afterwards by `push_first_list`, so the call belongs before
    // `try_update`.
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
  // The recorded versions are loaded for the update folder first, since the manager compares the
  // rows with them.
  script_state(L).load_module(L, module_names::local_version);
  lua::push(L, checked_update_folder(L));
  lua_getfield(L, -2, "load");
  // The same index twice picks two values: first the module, then, with the stack one higher, the
  // folder.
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
  // A caller that names no part gets part 1.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushinteger(L, 1);
  }
  lua_setfield(L, request, "default_part");
  lua_getfield(L, 1, "startup");
  lua_setfield(L, request, "startup");
  // A null reason means the caller's own; the first phase passes "binary".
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
  // The task takes the list's slot and everything above is dropped. It has to stay on the stack
  // through the wait, as its `status` is read afterwards.
  lua_replace(L, list);  // the task where the list was
  lua_settop(L, list);
  (void)task;
  lua_pushcfunction(L, lua::fn<framework::await_call>);
  lua_getfield(L, list, "finish_promise");
  lua_getfield(L, -1, "get");
  lua_insert(L, -2);
  // No time limit for the promise; with `get` and the promise this makes the three arguments
  // passed by the callers.
  lua_pushnil(L);
}

constexpr const char* kPhoneMessage = "检测到应用更新，请在弹出的浏览器窗口内下载新版本!";
constexpr const char* kRestartMessage = "检测到客户端更新，请重启游戏";
constexpr const char* kLauncherFailed = "无法启动客户端更新程序，请手动重启游戏";

int try_update_k(lua_State* L, int status, lua_KContext ctx);

// Shows `text` in the confirm dialog with its OK button only; the update
// goes on at `next` once it is pressed.
int show_message(lua_State* L, const char* text, lua_KContext next) {
  script_state(L).load_module(L, framework::module_names::confirm);
  lua_getfield(L, -1, "message");
  lua_remove(L, -2);
  lua_pushstring(L, text);
  return lua::call<try_update_k>(L, 1, 0, next);
}

// The steps of try_update, each a context of the continuation. The stack
// holds [params, first rows, installer out of date, first task] from the
// end of the first run on.
enum Step : lua_KContext {
  first_rows = 1,     // the first query answered: [params, total, rows]
  first_run_done,     // [params, rows, out of date, task, value, error]
  phone_answered,     // OK pressed on the store message
  restart_answered,   // OK pressed on the restart message
  launcher_refused,   // OK pressed on the error message: the app goes on
  second_run_done,    // [params, task, value, error]
};

// The installer handled: reload from the update folder when anything of
// the first phase was out of date, else the broadcast and the second
// phase.
int after_installer(lua_State* L) {
  // Cuts off awaited values and whatever else lies above the task, since several steps lead here.
  lua_settop(L, 4);
  const bool mini = framework::platform_is(L, "is_wx") || framework::platform_is(L, "is_qq");
  // The rows date from before the run, so they tell what was out of date although it has been
  // fetched since. After a reload this chain ends without a second phase; where `is_wx` or `is_qq`
  // holds, it goes on without reloading.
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
  // Only the params are kept, which puts the second task at index 2, where `second_run_done`
  // looks.
  lua_settop(L, 1);
  lua_getfield(L, 1, "maps");
  push_run(L, nullptr);
  return lua::call<try_update_k>(L, 3, 2, second_run_done);
}

// The launch argument `launcher` names the program of the app folder that
// replaces the app; only a bare file name is taken.
int restart_through_launcher(lua_State* L) {
  auto& services = script_state(L).services();
  services.statistics.send("binary_update", "win");
  const std::string launcher = services.args.value("launcher");
  // Both must hold before the restart message is shown, because `restart_answered` uses `programs`
  // without testing it again.
  if (!installer::bare_file_name(launcher) || !services.programs) {
    framework::log_error(L, services.programs ? "launcher[" + launcher + "] is not a file name of the app folder"
                                              : std::string("the host cannot start the launcher"));
    return show_message(L, kLauncherFailed, launcher_refused);
  }
  // Nothing is put between folder and name, so `app_folder()` has to end with its separator.
  const std::string path = services.programs->app_folder() + launcher;
  info(L, "launcher path[" + path + "] command line[" + services.programs->command_line() + "]");
  info(L, "检测到客户端更新，请重启游戏(即将弹框)");
  return show_message(L, kRestartMessage, restart_answered);
}

int try_update_k(lua_State* L, int, lua_KContext ctx) {
  switch (ctx) {
    case first_rows: {
      // The total is not needed; without it the rows move to index 2.
      lua_remove(L, 2);
      const int rows = 2;
      const std::string installer = installer_name(L);
      bool out_of_date = false;
      const lua_Integer n = luaL_len(L, rows);
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, rows, i);
        // The row's name is lower-cased like the installer's, so Setup.exe and setup.exe match.
        if (!installer.empty() && lower(field_text(L, -1, "name")) == installer) {
          out_of_date = true;
          info(L, "binary need update. local_version[" + installed_version(L, installer) + "] online_version[" +
                      field_text(L, -1, "version") + "]");
        }
        lua_pop(L, 1);
      }
      lua_pushboolean(L, out_of_date);  // 3
      // The request list again; phones never fetch the installer.
      const bool phone = framework::platform_is(L, "is_android") || framework::platform_is(L, "is_ios");
      // The manager gets names, not rows, and queries the versions itself. On a phone with a newer
      // installer the name is left out; when the installer was not among the due rows it may stay,
      // as there is nothing to fetch for it.
      push_first_list(L, out_of_date && phone ? std::string() : installer);
      push_run(L, "binary");
      return lua::call<try_update_k>(L, 3, 2, first_run_done);
    }
    case first_run_done: {
      lua_settop(L, 4);
      // The awaited values are dropped; the task's own status decides. Anything but success ends
      // the update before the installer is handled.
      if (field_text(L, 4, "status") != "success") lua::raise(L, "update failed.");
      if (!lua_toboolean(L, 3)) return after_installer(L);
      auto& statistics = script_state(L).services().statistics;
      if (framework::platform_is(L, "is_android")) {
        statistics.send("binary_update", "android");
        return show_message(L, kPhoneMessage, phone_answered);
      }
      if (framework::platform_is(L, "is_ios")) {
        statistics.send("binary_update", "ios");
        return show_message(L, kPhoneMessage, phone_answered);
      }
      if (framework::platform_is(L, "is_win")) return restart_through_launcher(L);
      return after_installer(L);
    }
    case phone_answered: {
      auto& services = script_state(L).services();
      const std::string page = installer::page(framework::platform_is(L, "is_ios"), services.args.value("from"),
                                               lobby::entrance_address(L));
      // With or without a browser the flow continues; a missing one is logged with the page.
      if (services.browser) {
        services.browser->open_url(page);
      } else {
        framework::log_error(L, "the host cannot open the page " + page);
      }
      return after_installer(L);
    }
    case restart_answered: {
      auto& services = script_state(L).services();
      // Worked out again from the arguments, since C++ locals are lost while the dialog waits.
      const std::string path = services.programs->app_folder() + services.args.value("launcher");
      if (services.programs->start(path, services.programs->command_line())) {
        // The app leaves only after the launcher has started; a failed start shows another message
        // and ends the update there.
        services.app.exit();
        return 0;
      }
      framework::log_error(L, "cannot start the launcher " + path);
      return show_message(L, kLauncherFailed, launcher_refused);
    }
    case launcher_refused:
      // Ends here: neither the reload nor the second phase follows.
      return 0;
    case second_run_done: {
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
  // The argument stops everything, including the query, and counts as a normal end.
  if (state.services().args.has("no_update")) {
    info(L, "因为设置了-no_update, 所以不需要更新");
    return 0;
  }
  lua_getfield(L, 1, "forbidden_check_binary");
  const bool forbidden = lua_toboolean(L, -1);
  lua_pop(L, 1);
  // Skips the first phase altogether: no installer, no startup packages and no reload, only the
  // caller's `maps`.
  if (forbidden) {
    lua_getfield(L, 1, "maps");
    push_run(L, nullptr);
    return lua::call<try_update_k>(L, 3, 2, second_run_done);
  }
  const std::string installer = installer_name(L);
  if (!installer.empty()) {
    info(L, "will check binary[" + installer + "] version, local_version[" + installed_version(L, installer) + "]");
  }
  push_first_list(L, installer);
  const int list = lua_gettop(L);
  lua_createtable(L, 0, 2);
  // From [params, list, query] to [params, query, list]; the setfield then takes the list off, and
  // the second insert puts the function under the query: [params, function, query].
  lua_insert(L, list);
  lua_setfield(L, list, "update_list");
  lua_getfield(L, 1, "default_part");
  lua_setfield(L, list, "default_part");
  lua_pushcfunction(L, lua::fn<get_update_download_info>);
  lua_insert(L, list);
  return lua::call<try_update_k>(L, 1, 2, first_rows);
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
  // The order here is the order of the request. Without arguments on Windows the list is these
  // five, then startup, then shadercache_windows, seven in all; the `startup` argument replaces
  // the sixth name.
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
  // Whatever is neither Android nor iOS takes the Windows cache.
  lua_pushstring(L, framework::platform_is(L, "is_android") ? "shadercache_android"
                    : framework::platform_is(L, "is_ios")   ? "shadercache_ios"
                                                            : "shadercache_windows");
  lua_rawseti(L, -2, ++at);
  lua_setfield(L, -2, "maps_that_need_reload");
  // Kept only when complete, since `push_module` hands it out from here on.
  framework::keep(L, &kModuleKey);
  return 1;
}

}  // namespace updater
