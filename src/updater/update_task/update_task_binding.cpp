#include "updater/update_task/update_task_binding.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/class/class_binding.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lobby/account/account_binding.hpp"
#include "framework/support/records.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "updater/modules.hpp"
#include "updater/progress/progress_binding.hpp"
#include "updater/service/package_rows.hpp"
#include "updater/support/update_folder.hpp"
#include "updater/update_run/update_run.hpp"
#include "updater/url_rewrite/url_rewrite.hpp"

namespace updater {

namespace {

using framework::call_method;
using framework::field_text;

namespace fs = std::filesystem;

constexpr char kClassKey = 0;
constexpr char kHandleKey = 0;
constexpr const char* kHandleName = "update task handle";
constexpr double kProgressMs = 250;

host::ScriptState& script_state(lua_State* L) { return host::ScriptState::of(L); }
void info(lua_State* L, const std::string& text) { framework::log_line(L, host::Level::info, text); }

// The native side of one task, in a userdata held by the task under a
// private key: the run while it goes, its clock and the Lua values it
// answers to.
struct Handle {
  host::ScriptState* state = nullptr;
  std::unique_ptr<UpdateRun> run;
  std::multimap<double, std::function<void()>> due;  // delays on the frame clock
  double now = 0;
  double next_tick = 0;
  double last_downloaded = 0;
  long long statuses = 0;
  std::optional<host::Pump::Registration> step;
  std::shared_ptr<char> alive = std::make_shared<char>();
};

// The Lua values that native answers reach, per state.
struct Held {
  lua::Anchors anchors;
};
Held& held(lua_State* L) { return script_state(L).data<Held>(); }

int handle_gc(lua_State* L) {
  auto* h = static_cast<Handle*>(luaL_checkudata(L, 1, kHandleName));
  h->~Handle();
  return 0;
}

Handle& handle(lua_State* L, int task) {
  lua_rawgetp(L, task, &kHandleKey);
  auto* h = static_cast<Handle*>(luaL_testudata(L, -1, kHandleName));
  if (!h) lua::raise(L, "UpdateTask expected");
  lua_pop(L, 1);
  return *h;
}

int run_native(lua_State* L) {
  auto* f = static_cast<std::function<void(lua_State*)>*>(lua_touserdata(L, 1));
  lua_remove(L, 1);
  (*f)(L);
  return 0;
}

// Calls `fn` on the state's main thread under a protected call, from the
// frame loop; what escapes is logged.
void in_state(host::ScriptState& state, const char* what, std::function<void(lua_State*)> fn) {
  lua_State* L = state.lua();
  if (!lua_checkstack(L, 8)) return;
  lua_pushcfunction(L, lua::fn<run_native>);
  lua_pushlightuserdata(L, &fn);
  state.call_pushed(what, 1);
}

lua_Number field_number(lua_State* L, int table, const char* key) {
  lua_getfield(L, table, key);
  const lua_Number n = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0;
  lua_pop(L, 1);
  return n;
}

std::string reason_of(lua_State* L, int task) {
  lua_getfield(L, task, "request");
  std::string reason = lua_istable(L, -1) ? field_text(L, lua_gettop(L), "reason") : "";
  lua_pop(L, 1);
  return reason;
}

// ---- status and the finish promise -----------------------------------------

// Calls the global break hook `debug_bp` with true when there is one (a
// script debugger may define it); read without metamethods.
void call_break_hook(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushliteral(L, "debug_bp");
  const int type = lua_rawget(L, -2);
  lua_remove(L, -2);
  if (type != LUA_TFUNCTION) {
    lua_pop(L, 1);
    return;
  }
  lua_pushboolean(L, 1);
  lua_call(L, 1, 0);
}

// The state's assertion function while the updater is loaded: a failing
// assertion calls the break hook first, then fails as Lua's own does (its
// message as given, else "assertion failed!"); a passing one gives its
// first two arguments.
int assertion(lua_State* L) {
  luaL_checkany(L, 1);
  if (lua_toboolean(L, 1)) {
    lua_settop(L, 2);
    return 2;
  }
  const bool has_message = lua_gettop(L) >= 2;
  lua_settop(L, 2);
  call_break_hook(L);
  if (!has_message) {
    lua_pushliteral(L, "assertion failed!");
    lua_replace(L, 2);
  }
  lua_settop(L, 2);
  return lua_error(L);
}

int set_status(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const std::string status(lua::check_view(L, 2));
  lua_settop(L, 2);
  lua_setfield(L, 1, "status");
  if (status == "aborted") call_break_hook(L);
  info(L, "update task[" + reason_of(L, 1) + "] set status[" + status + "]");
  lua_getfield(L, 1, "request");
  if (lua_istable(L, -1) && lua_getfield(L, -1, "status_callback") == LUA_TFUNCTION) {
    lua::push(L, status);
    lua_call(L, 1, 0);
  }
  return 0;
}

int set_finish_promise_result(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "finish_promise");
  const int promise = lua_gettop(L);
  if (!lua_istable(L, promise)) return 0;
  const std::string status = field_text(L, 1, "status");
  if (status == "success") {
    lua_pushnil(L);
    call_method(L, promise, "try_set_result", 1);
  } else {
    lua::push(L, "update task failed. status[" + status + "]");
    call_method(L, promise, "try_set_error", 1);
  }
  return 0;
}

void stop_run(lua_State* L, int task, bool abort) {
  Handle& h = handle(L, task);
  if (!h.run) return;
  if (abort) h.run->abort("aborted");
  else h.run->cancel();
}

int abort_task(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushliteral(L, "aborted");
  call_method(L, 1, "set_status", 1);
  stop_run(L, 1, true);
  call_method(L, 1, "_set_finish_promise_result", 0);
  return 0;
}

int cancel_task(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushliteral(L, "cancelled");
  call_method(L, 1, "set_status", 1);
  stop_run(L, 1, false);
  lua_getfield(L, 1, "finish_promise");
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    call_method(L, -2, "try_set_result", 1);
  }
  return 0;
}

// ---- new --------------------------------------------------------------------

int new_task(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  lua_newtable(L);
  const int task = 3;
  lua_pushvalue(L, 2);
  lua_setfield(L, task, "request");
  lua_getfield(L, 2, "startup");
  lua_setfield(L, task, "startup");
  // Without an acceptable entrance address the folders stay unset and the
  // run is refused.
  if (const auto root = update_folder(L)) {
    lua::push(L, *root);
    lua_setfield(L, task, "update_folder_root");
    lua::push(L, *root + "/cache/maps");
    lua_setfield(L, task, "cache_folder_path");
    lua::push(L, *root + "/cache_server/maps");
    lua_setfield(L, task, "cache_server_folder_path");
  }
  lua_pushliteral(L, "waiting");
  lua_setfield(L, task, "status");
  for (const char* counter : {"all_count", "finished_count", "total_download_size"}) {
    lua_pushinteger(L, 0);
    lua_setfield(L, task, counter);
  }
  lua_pushnumber(L, 0.0);
  lua_setfield(L, task, "downloaded_count");
  script_state(L).load_module(L, framework::module_names::promise);
  lua_getfield(L, -1, "promise");
  lua_call(L, 0, 1);
  lua_setfield(L, task, "finish_promise");
  lua_pop(L, 1);
  auto* h = static_cast<Handle*>(lua_newuserdatauv(L, sizeof(Handle), 0));
  new (h) Handle();
  h->state = &script_state(L);
  if (luaL_newmetatable(L, kHandleName)) {
    lua_pushcfunction(L, lua::fn<handle_gc>);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  lua_rawsetp(L, task, &kHandleKey);
  framework::push_kept(L, &kClassKey);
  lua_setmetatable(L, task);
  return 1;
}

// ---- rows -------------------------------------------------------------------

// A count field of a row (absent: 0); an error names it when it holds no
// whole number from 0 to 2^53.
long long count_field(lua_State* L, int row, const char* key, std::string& error) {
  const lua_Number n = field_number(L, row, key);
  if (const auto count = row_count(n)) return *count;
  if (error.empty()) {
    error = "row [" + field_text(L, row, "name") + "] refused: its " + key + " is not a whole number from 0 to 2^53";
  }
  return 0;
}

PackageRow read_row(lua_State* L, int row, std::string& error) {
  PackageRow out;
  out.name = field_text(L, row, "name");
  out.version = count_field(L, row, "version", error);
  out.path = field_text(L, row, "path");
  out.url = field_text(L, row, "url");
  out.md5 = field_text(L, row, "md5");
  out.size = count_field(L, row, "size", error);
  lua_getfield(L, row, "is_server");
  out.is_server = lua_toboolean(L, -1);
  lua_pop(L, 1);
  out.suffix = field_text(L, row, "suffix");
  if (out.suffix.empty()) out.suffix = "client";
  out.old_version = count_field(L, row, "old_version", error);
  lua_getfield(L, row, "patch_info");
  if (lua_istable(L, -1)) {
    const int patch = lua_gettop(L);
    out.patch = PatchSource{field_text(L, patch, "url"), field_text(L, patch, "md5"),
                            count_field(L, patch, "size", error)};
  }
  lua_pop(L, 1);
  return out;
}

// The rewritten candidates of an address, through the script-visible
// rewriters, in their order.
std::vector<std::string> rewritten(lua_State* L, int rewriters, const std::string& url) {
  std::vector<std::string> out;
  const lua_Integer n = luaL_len(L, rewriters);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, rewriters, i);
    lua::push(L, url);
    lua_call(L, 1, 1);
    if (lua_type(L, -1) == LUA_TSTRING) out.emplace_back(lua::to_text(L, -1));
    lua_pop(L, 1);
  }
  return out;
}

// ---- the run ----------------------------------------------------------------

// The task's status record through its statistics step to the bind.
void give_status(lua_State* L, int task, Handle& h, bool progress) {
  lua_getfield(L, task, "request");
  const int request = lua_gettop(L);
  lua_getfield(L, request, "progress_bind");
  const int bind = lua_gettop(L);
  lua_createtable(L, 0, 5);
  const int record = lua_gettop(L);
  if (progress) {
    const double downloaded = h.run ? h.run->downloaded() : 0;
    const double speed = std::max(0.0, (downloaded - h.last_downloaded) * 1000 / kProgressMs);
    h.last_downloaded = downloaded;
    lua_pushnumber(L, downloaded);
    lua_setfield(L, task, "downloaded_count");
    lua_pushnumber(L, downloaded);
    lua_setfield(L, record, "now_downloaded");
    lua_getfield(L, task, "total_download_size");
    lua_setfield(L, record, "total_size");
    lua_pushnumber(L, speed);
    lua_setfield(L, record, "now_speed");
  }
  if (h.run) {
    lua_pushinteger(L, h.run->installed());
    lua_setfield(L, task, "finished_count");
    lua_pushnumber(L, h.run->downloaded());
    lua_setfield(L, task, "downloaded_count");
  }
  lua_getfield(L, task, "finished_count");
  lua_setfield(L, record, "installed_count");
  lua_getfield(L, task, "all_count");
  lua_setfield(L, record, "to_install_count");
  if (h.statuses++ % 8 == 0) {
    host::Record stat;
    stat.emplace_back("guest_id", lobby::account_guest_id(L));
    stat.emplace_back("reason", field_text(L, request, "reason"));
    for (const char* key : {"now_downloaded", "total_size", "installed_count", "to_install_count"}) {
      if (lua_getfield(L, record, key) == LUA_TNUMBER) {
        if (lua_isinteger(L, -1)) stat.emplace_back(key, static_cast<std::int64_t>(lua_tointeger(L, -1)));
        else stat.emplace_back(key, lua_tonumber(L, -1));
      }
      lua_pop(L, 1);
    }
    script_state(L).services().statistics.send("update_progress_bstat", stat);
  }
  if (lua_istable(L, bind)) call_method(L, bind, "set_status", 1);
  lua_settop(L, request - 1);
}

// (task, done): starts the native run; done() once it has ended.
int start_run(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  Handle& h = handle(L, 1);
  auto& state = script_state(L);
  auto& services = state.services();
  if (!services.file_jobs) lua::raise(L, "the host unpacks no archives");

  std::vector<PackageRow> rows;
  std::string refusal;
  lua_getfield(L, 1, "to_download_list");
  const int list = lua_gettop(L);
  const lua_Integer n = luaL_len(L, list);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, list, i);
    luaL_checktype(L, -1, LUA_TTABLE);
    rows.push_back(read_row(L, lua_gettop(L), refusal));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  const auto root = update_folder(L);
  if (!root && refusal.empty()) refusal = "the state has no acceptable entrance address for its update folder";

  // Every address's candidates, decided now through the rewriters; a patch
  // of the alpha environment's storage keeps its own address only.
  std::map<std::string, std::vector<std::string>> rewrites;
  state.load_module(L, module_names::replace_update_url);
  const int rewriters = lua_gettop(L);
  const std::string& alpha = url_rewrite::settings().alpha_storage_host;
  for (const auto& row : rows) {
    rewrites[row.url] = rewritten(L, rewriters, row.url);
    if (row.patch && (alpha.empty() || row.patch->url.find(alpha) == std::string::npos))
      rewrites[row.patch->url] = rewritten(L, rewriters, row.patch->url);
  }
  lua_pop(L, 1);

  const int task_slot = held(L).anchors.hold(L, 1);
  const int done_slot = held(L).anchors.hold(L, 2);
  host::ScriptState* st = &state;
  std::weak_ptr<char> alive = h.alive;
  Handle* hp = &h;

  UpdateServices run_services{services.http, *services.file_jobs, services.patch_tool,
                              [hp](std::chrono::milliseconds after, std::function<void()> fn) {
                                hp->due.emplace(hp->now + static_cast<double>(after.count()), std::move(fn));
                              }};
  UpdateHooks hooks;
  hooks.rewrite = [rewrites](const std::string& url, bool) {
    auto it = rewrites.find(url);
    return it == rewrites.end() ? std::vector<std::string>{} : it->second;
  };
  hooks.record = [st](const std::string& name, long long version, const std::string& suffix) {
    std::string error = "version not recorded";
    in_state(*st, "update task record", [&](lua_State* T) {
      st->load_module(T, module_names::local_version);
      const int vm = lua_gettop(T);
      lua::push(T, name);
      lua_pushinteger(T, version);
      lua::push(T, suffix);
      call_method(T, vm, "set", 3);
      call_method(T, vm, "save", 0);
      error.clear();
    });
    return error;
  };
  const std::map<std::string, long long> old_versions = [&] {
    std::map<std::string, long long> out;
    for (const auto& row : rows) out[row.name] = row.old_version;
    return out;
  }();
  hooks.recorded_version = [old_versions](const std::string& name) {
    auto it = old_versions.find(name);
    return it == old_versions.end() ? 0LL : it->second;
  };
  hooks.log = [st, alive](host::Level level, const std::string& text) {
    if (alive.expired()) return;
    framework::log_line(st->lua(), level, text);
  };
  hooks.on_status = [st, alive, task_slot](const std::string& status, const std::string&) {
    if (status == "success" || alive.expired()) return;  // success is set when the run has ended
    // Aborts reach the script on the frame loop, never inside a call of it.
    st->services().pump.post([st, alive, task_slot, status] {
      if (alive.expired()) return;
      in_state(*st, "update task status", [&](lua_State* T) {
        held(T).anchors.push(T, task_slot);
        const int task = lua_gettop(T);
        if (field_text(T, task, "status") != "pending") return;
        if (status == "aborted") call_method(T, task, "abort", 0);
      });
    });
  };

  run_services.file_root = services.files.root();
  const fs::path folder = services.files.root() / root.value_or("Update/-");
  h.run = std::make_unique<UpdateRun>(std::move(run_services), folder, std::move(rows), std::move(hooks));
  if (!refusal.empty()) h.run->refuse(refusal);
  h.now = 0;
  h.next_tick = kProgressMs;
  h.last_downloaded = 0;
  h.step.emplace(services.pump.add([st, alive, hp, task_slot](double ms) {
    if (alive.expired()) return;
    hp->now += ms;
    while (!hp->due.empty() && hp->due.begin()->first <= hp->now) {
      auto fn = std::move(hp->due.begin()->second);
      hp->due.erase(hp->due.begin());
      fn();
      if (alive.expired()) return;
    }
    while (hp->now >= hp->next_tick) {
      hp->next_tick += kProgressMs;
      in_state(*st, "update progress", [&](lua_State* T) {
        held(T).anchors.push(T, task_slot);
        give_status(T, lua_gettop(T), *hp, true);
        lua_pop(T, 1);
      });
    }
  }));
  h.run->start([st, alive, hp, task_slot, done_slot] {
    st->services().pump.post([st, alive, hp, task_slot, done_slot] {
      if (alive.expired()) return;
      hp->step.reset();
      lua_State* T = st->lua();
      held(T).anchors.release(T, task_slot);
      held(T).anchors.take(T, done_slot);
      lua::push(T, hp->run->status());
      st->call_pushed("update task end", 1);
    });
  });
  return 0;
}

// After the native run: its status taken over, the last status, two frames.
int run_finish(lua_State* L, int, lua_KContext ctx) {
  const int step = static_cast<int>(ctx);
  if (step == 0) {
    const std::string status = lua::to_text(L, 2);
    Handle& h = handle(L, 1);
    // The last install completes whatever came meanwhile: a cancel under
    // way ends in success too (its finish promise stays as it was settled).
    const std::string now = field_text(L, 1, "status");
    if (status == "success" && (now == "pending" || now == "cancelled")) {
      lua_settop(L, 1);
      lua_pushliteral(L, "success");
      call_method(L, 1, "set_status", 1);
    }
    lua_settop(L, 1);
    give_status(L, 1, h, false);
  }
  if (step < 2) {
    lua_settop(L, 1);
    lua_pushcfunction(L, lua::fn<framework::co_sleep_one_frame>);
    return lua::call<run_finish>(L, 0, 0, step + 1);
  }
  lua_settop(L, 1);
  lua_getfield(L, 1, "request");
  lua_getfield(L, -1, "progress_bind");
  if (lua_istable(L, -1)) {
    const bool ok = field_text(L, 1, "status") == "success";
    lua_pushboolean(L, 0);
    lua::push(L, ok ? "正常hide" : "更新出错");
    call_method(L, -3, "show", 2);
  }
  return 0;
}

int run(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  const std::string reason = reason_of(L, 1);
  if (field_text(L, 1, "status") != "waiting") {
    info(L, "update task[" + reason + "] is " + field_text(L, 1, "status") + " already, not run");
    return 0;
  }
  lua_getfield(L, 1, "to_download_list");
  const bool empty = !lua_istable(L, -1) || luaL_len(L, -1) == 0;
  lua_pop(L, 1);
  if (empty) {
    lua_pushliteral(L, "success");
    call_method(L, 1, "set_status", 1);
    info(L, "to_download_list empty, 更新结束");
    return 0;
  }
  lua_pushliteral(L, "pending");
  call_method(L, 1, "set_status", 1);
  info(L, "total_download_size: " + field_text(L, 1, "total_download_size"));

  lua_getfield(L, 1, "request");
  const int request = lua_gettop(L);
  if (lua_getfield(L, request, "progress_bind") != LUA_TTABLE) {
    lua_pop(L, 1);
    script_state(L).load_module(L, module_names::progress);
    lua_getfield(L, -1, "DefaultProgressBind");
    lua_getfield(L, -1, "new");
    lua_remove(L, -2);
    lua_call(L, 0, 1);
    lua_remove(L, -2);
    lua_pushcfunction(L, lua::fn<task_bind_show>);
    lua_setfield(L, -2, "show");
    lua_pushvalue(L, -1);
    lua_setfield(L, request, "progress_bind");
  }
  const int bind = lua_gettop(L);
  call_method(L, bind, "reset", 0);
  lua_pushboolean(L, 1);
  lua_pushliteral(L, "normal update");
  lua_getfield(L, 1, "startup");
  lua_pushboolean(L, lua_toboolean(L, -1));
  lua_remove(L, -2);
  call_method(L, bind, "show", 3);
  call_method(L, bind, "display", 0);
  lua_getfield(L, 1, "to_download_list");
  lua_pushinteger(L, luaL_len(L, -1));
  lua_setfield(L, 1, "all_count");
  lua_settop(L, 1);
  handle(L, 1).statuses = 0;

  lua_pushcfunction(L, lua::fn<start_run>);
  lua_pushvalue(L, 1);
  // [task, start_run, task]: the waiting call gives the run's status.
  lua_pushcfunction(L, lua::fn<framework::await_call>);
  lua_insert(L, 2);
  return lua::call<run_finish>(L, 2, 1, 0);
}

const luaL_Reg kMethods[] = {{"new", lua::fn<new_task>},
                             {"set_status", lua::fn<set_status>},
                             {"_set_finish_promise_result", lua::fn<set_finish_promise_result>},
                             {"abort", lua::fn<abort_task>},
                             {"cancel", lua::fn<cancel_task>},
                             {"run", lua::fn<run>},
                             {nullptr, nullptr}};

}  // namespace

int open_update_task(lua_State* L) {
  lua_pushcfunction(L, lua::fn<assertion>);
  lua_setglobal(L, "assert");
  if (framework::push_kept(L, &kClassKey)) {
    lua_getfield(L, -1, "__index");
    return 1;
  }
  lua_createtable(L, 0, 2);  // the instances' metatable
  lua_createtable(L, 0, 8);
  luaL_setfuncs(L, kMethods, 0);
  lua_pushliteral(L, "UpdateTask");
  lua_setfield(L, -2, "__name");
  lua_setfield(L, -2, "__index");
  framework::keep(L, &kClassKey);
  lua_getfield(L, -1, "__index");
  return 1;
}

}  // namespace updater
