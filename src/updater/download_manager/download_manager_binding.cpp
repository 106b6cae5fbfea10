/*
 * Turns update requests into tasks and runs them one after another in a coroutine. `do_update`
 * queues a task and starts `process` unless it is already running; `process_k` takes the head of
 * the queue and runs `process_one` under a protected call. That gets the service's rows from
 * `update_version_info`, the due rows with their patches from `get_update_download_info`, and then
 * calls the task's `run`. Waits are Lua continuations: the `_k` functions go on from what lies on
 * the Lua stack, so the layouts noted in brackets must hold, and C++ locals do not outlive a wait.
 */
#include "updater/download_manager/download_manager_binding.hpp"

#include <memory>
#include <string>
#include <utility>

#include "framework/co/co_binding.hpp"
#include "framework/json/json.hpp"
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
#include "updater/service/package_rows.hpp"

namespace updater {

namespace {

using framework::call_method;
using framework::field_text;

constexpr char kInstanceKey = 0;
constexpr long kPatchTimeoutMs = 5000;
constexpr long kConnectTimeoutMs = 10000;
constexpr long kStallTimeoutMs = 15000;

host::ScriptState& script_state(lua_State* L) { return host::ScriptState::of(L); }
void info(lua_State* L, const std::string& text) { framework::log_line(L, host::Level::info, text); }

// State shared by the calls of one script state. `anchors` holds the Lua callbacks of open
// requests, `alive` goes when this data goes and so tells late answers to stop, and `processing`
// is true from the start of the queue's coroutine until it finds the queue empty.
struct Held {
  lua::Anchors anchors;
  std::shared_ptr<char> alive = std::make_shared<char>();
  bool processing = false;
};
Held& held(lua_State* L) { return script_state(L).data<Held>(); }

// The one-line JSON text of the value at `index`, as the service reads it.
std::string compact_json(lua_State* L, int index) {
  // Made absolute first, since loading the module pushes a value and would shift a relative index.
  index = lua_absindex(L, index);
  script_state(L).load_module(L, framework::module_names::cjson);
  lua_getfield(L, -1, "encode");
  lua_pushvalue(L, index);
  lua_call(L, 1, 1);
  std::string out = lua::to_text(L, -1);
  lua_pop(L, 2);
  return out;
}

// post(url, body, timeout_ms, done): a form (a list of {name, value}) or a
// JSON text POSTed; done(code, status, body) on the frame loop.
int post(lua_State* L) {
  host::HttpRequest request;
  request.method = host::HttpMethod::post;
  request.url = std::string(lua::check_view(L, 1));
  if (lua_istable(L, 2)) {
    host::HttpForm form;
    const lua_Integer n = luaL_len(L, 2);
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, 2, i);
      lua_rawgeti(L, -1, 1);
      lua_rawgeti(L, -2, 2);
      form.fields.emplace_back(lua::to_text(L, -2), lua::to_text(L, -1));
      lua_pop(L, 3);
    }
    request.body = std::move(form);
  } else {
    request.body = host::HttpJson{std::string(lua::check_view(L, 2))};
  }
  request.timeout_ms = static_cast<long>(luaL_optinteger(L, 3, 0));
  request.connect_timeout_ms = kConnectTimeoutMs;
  request.stall_timeout_ms = kStallTimeoutMs;
  luaL_checktype(L, 4, LUA_TFUNCTION);
  // The callback is anchored because the answer comes after this call has returned, when its stack
  // slot is gone.
  const int slot = held(L).anchors.hold(L, 4);
  host::ScriptState* st = &script_state(L);
  std::weak_ptr<char> alive = held(L).alive;
  // `st` is a bare pointer, so `alive` is tested before it is touched: once the state's data is
  // gone the answer is dropped. The answer runs on `st->lua()` and not on `L`, which may be a
  // coroutine that has ended by then.
  st->services().http.request(std::move(request), [st, alive, slot](host::HttpResponse response) {
    if (alive.expired()) return;
    lua_State* T = st->lua();
    held(T).anchors.take(T, slot);
    lua_pushinteger(T, response.code);
    lua_pushinteger(T, response.status);
    lua::push(T, response.body);
    st->call_pushed("package service answer", 3);
  });
  return 0;
}

// Pushes [await_call, post, url, body, timeout] for a waiting call.
void push_post(lua_State* L, const std::string& url, int body, long timeout_ms) {
  // Fixed before the pushes below; `get_update_download_info` passes -1, which would otherwise
  // come to mean the url.
  body = lua_absindex(L, body);
  lua_pushcfunction(L, lua::fn<framework::await_call>);
  lua_pushcfunction(L, lua::fn<post>);
  lua::push(L, url);
  lua_pushvalue(L, body);
  lua_pushinteger(L, timeout_ms);
}

// ---- http_address -----------------------------------------------------------

int http_address_k(lua_State* L, int, lua_KContext ctx) {
  // Step 0 waits on the `http_address` function of what the request module returns for "updater".
  // Step 1 finds [self, result, host, port], as three results were asked for.
  if (ctx == 0) {  // after the frame's sleep
    lua_settop(L, 1);
    lua_pushcfunction(L, lua::fn<framework::await_call>);
    script_state(L).load_module(L, "Res/script/common/base/request");
    lua_pushliteral(L, "updater");
    lua_call(L, 1, 1);
    lua_getfield(L, -1, "http_address");
    lua_remove(L, -2);
    return lua::call<http_address_k>(L, 1, 3, 1);
  }
  const std::string result = lua::to_text(L, 2), host_name = lua::to_text(L, 3), port = lua::to_text(L, 4);
  info(L, "http_address response: result[" + result + "] host[" + host_name + "], port[" + port + "]");
  // A result other than the integer 0, or a port that is no number, ends the call with an error.
  // Nothing has been stored by then, so the next update asks again.
  if (!lua_isinteger(L, 2) || lua_tointeger(L, 2) != 0 || !lua_isnumber(L, 4))
    lua::raise(L, "http_address failed. response result[" + result + "]");
  // The base ends in a slash because `update-info` and `version-update-info` are appended to it
  // directly. It is kept in `last_http_base`, which spares later updates this query.
  const std::string base = "http://" + host_name + ":" + std::to_string(lua_tointeger(L, 4)) + "/api/map/";
  lua::push(L, base);
  lua_setfield(L, 1, "last_http_base");
  lua::push(L, base);
  lua_pushvalue(L, 3);
  lua_pushvalue(L, 4);
  return 3;
}

int http_address(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushcfunction(L, lua::fn<framework::co_sleep_one_frame>);
  return lua::call<http_address_k>(L, 0, 0, 0);
}

// ---- update_version_info ----------------------------------------------------

// The first of `keys` of the record at `index` that holds a value but no
// acceptable count (row_count), or nullptr when every one is absent or
// acceptable.
const char* bad_count(lua_State* L, int index, std::initializer_list<const char*> keys) {
  // Only a real number passes: a numeric text such as "12" is refused, because its type is a
  // string. The returned pointer is one of the caller's literals and stays valid.
  for (const char* key : keys) {
    const int type = lua_getfield(L, index, key);
    const bool ok = type == LUA_TNIL || (type == LUA_TNUMBER && row_count(lua_tonumber(L, -1)));
    lua_pop(L, 1);
    if (!ok) return key;
  }
  return nullptr;
}

// Only writes the log; the caller decides what the refusal means: a row of the version answer is
// dropped, while a package whose patch is refused is fetched whole.
void refused(lua_State* L, const std::string& what, int record, const char* key) {
  framework::log_error(L, what + " [" + field_text(L, record, "name") + "] refused: its " + key +
                              " is not a whole number from 0 to 2^53");
}

// [self, request]
int version_info_k(lua_State* L, int, lua_KContext ctx) {
  if (ctx == 0) {  // the address known
    lua_settop(L, 2);
    lua_getfield(L, 2, "suffix");
    if (lua_isnil(L, -1)) {
      script_state(L).load_module(L, module_names::local_version);
      lua_getfield(L, -1, "global_client_suffix");
      lua_setfield(L, 2, "suffix");
    }
    lua_settop(L, 2);
    std::string list;
    lua_getfield(L, 2, "update_list");
    const int entries = lua_gettop(L);
    if (!lua_istable(L, entries)) lua::raise(L, "update_list expected");
    const lua_Integer n = luaL_len(L, entries);
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, entries, i);
      if (!list.empty()) list += ";";
      // Entries are joined with semicolons, tables as JSON: "a" and {name = "b"} become
      // a;{"name":"b"}.
      list += lua_istable(L, -1) ? compact_json(L, -1) : lua::to_text(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    const std::string base = field_text(L, 1, "last_http_base");
    const std::string part = field_text(L, 2, "default_part"), suffix = field_text(L, 2, "suffix");
    info(L, "request url[" + base + "update-info] with maps[" + list + "], default_part[" + part + "], suffix[" +
                suffix + "]");
    lua_newtable(L);
    const int form = lua_gettop(L);
    int at = 0;
    // Appends one {name, value} pair to the form, the shape `post` reads; `at` counts the pairs,
    // as `default_part` may be left out.
    auto field = [&](const char* name, const std::string& value) {
      lua_createtable(L, 2, 0);
      lua_pushstring(L, name);
      lua_rawseti(L, -2, 1);
      lua::push(L, value);
      lua_rawseti(L, -2, 2);
      lua_rawseti(L, form, ++at);
    };
    field("list", list);
    field("sample", "0");
    if (!part.empty()) field("default_part", part);
    field("suffix", suffix);
    push_post(L, base + "update-info", form, 0);
    return lua::call<version_info_k>(L, 4, 3, 1);
  }
  // [self, request, form, code, status, body]
  const int top = lua_gettop(L);
  // Counted from the top because step 0 left the form beneath the three results. Both tests are
  // needed: `code` tells how the transfer went, `status` what the server answered.
  const lua_Integer code = lua_tointeger(L, top - 2), status = lua_tointeger(L, top - 1);
  if (code != 0 || status != 200)
    lua::raise(L, "update_version_info failed. code[" + std::to_string(code) + "], status_code[" +
                      std::to_string(status) + "]");
  const auto lines = split_update_info(lua::to_view(L, top));
  if (!lines) lua::raise(L, "assertion failed! the update-info answer lacks its head lines");
  lua_createtable(L, static_cast<int>(lines->rows.size()), 0);
  const int rows = lua_gettop(L);
  lua_Integer i = 0;
  for (const auto& text : lines->rows) {
    framework::json::decode(L, text);
    // Text that does not decode to a table fails the whole query, whereas a row with a bad count
    // is only left out.
    if (!lua_istable(L, -1)) lua::raise(L, "update-info row is not an object: " + text);
    if (const char* key = bad_count(L, lua_gettop(L), {"version", "size"})) {
      refused(L, "update-info row", lua_gettop(L), key);
      lua_pop(L, 1);
      // `i` has not moved, so the kept rows stay a list without holes: with the second of three
      // refused, entries 1 and 2 are the first and the third.
      continue;
    }
    lua_getfield(L, -1, "suffix");
    if (lua_isnil(L, -1)) {
      lua_pushliteral(L, "client");
      lua_setfield(L, -3, "suffix");
    }
    lua_pop(L, 1);
    lua_rawseti(L, rows, ++i);
  }
  return 1;
}

int update_version_info(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  lua_getfield(L, 1, "last_http_base");
  const bool known = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (known) return version_info_k(L, LUA_OK, 0);
  lua_getfield(L, 1, "http_address");
  lua_pushvalue(L, 1);
  return lua::call<version_info_k>(L, 1, 0, 0);
}

// ---- get_update_download_info ----------------------------------------------

// [self, rows, due, patch request data, asked (name -> row)]
int download_info_k(lua_State* L, int, lua_KContext ctx) {
  // `get_update_download_info` enters with step 0 when no patch was asked for; step 1 first hangs
  // the answered patches on their rows. Both then add up the sizes.
  if (ctx == 1) {  // [.., code, status, body]
    const int top = lua_gettop(L);
    const std::string url = field_text(L, 1, "last_http_base") + "version-update-info";
    const lua_Integer code = lua_tointeger(L, top - 2), status = lua_tointeger(L, top - 1);
    if (code == 28) lua::raise(L, "timeout");  // the transfer ran out of time
    if (code != 0 || status != 200)
      lua::raise(L, "request [" + url + "] failed. code[" + std::to_string(code) + "] status[" +
                        std::to_string(status) + "]");
    framework::json::decode(L, lua::to_view(L, top));
    const int answer = lua_gettop(L);
    if (!lua_istable(L, answer)) lua::raise(L, "request [" + url + "] failed. result[nil]");
    lua_getfield(L, answer, "result");
    if (!lua_isinteger(L, -1) || lua_tointeger(L, -1) != 0)
      lua::raise(L, "request [" + url + "] failed. result[" + lua::to_text(L, -1) + "]");
    lua_pop(L, 1);
    lua_getfield(L, answer, "data");
    const int data = lua_gettop(L);
    // An answer without a `data` table is accepted: no row gets a patch, and the due rows count
    // with their full size.
    if (lua_istable(L, data)) {
      lua_pushnil(L);
      while (lua_next(L, data)) {
        const std::string key = lua::to_text(L, -2);
        bool matched = false;
        lua_pushnil(L);
        // Several asked rows may match one key, so the walk goes on after a match. Only the rows
        // are written to, not the two tables being walked, which keeps `lua_next` valid.
        while (lua_next(L, 5)) {  // asked rows, by position
          if (patch_key_names(key, field_text(L, -1, "name"))) {
            matched = true;
            const char* bad = lua_istable(L, -3) ? bad_count(L, lua_gettop(L) - 2, {"size"}) : nullptr;
            if (bad) {
              refused(L, "the patch of", lua_gettop(L), bad);  // fetched whole
            } else {
              lua_pushvalue(L, -3);
              lua_setfield(L, -2, "patch_info");
            }
          }
          lua_pop(L, 1);
        }
        if (!matched) lua::raise(L, "assertion failed! no row asked for the patch [" + key + "]");
        lua_pop(L, 1);
      }
    }
  }
  lua_settop(L, 3);
  lua_Number total = 0;
  const lua_Integer n = luaL_len(L, 3);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, 3, i);
    const int row = lua_gettop(L);
    // A patch counts with its own size instead of the package's. Two due rows of size 100 and 50,
    // the first with a patch of 10, give 60.
    if (lua_getfield(L, row, "patch_info") == LUA_TTABLE) {
      lua_getfield(L, -1, "size");
    } else {
      lua_getfield(L, row, "size");
    }
    total += lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0;
    lua_settop(L, 3);
  }
  if (lua_Integer whole = 0; lua_numbertointeger(total, &whole)) lua_pushinteger(L, whole);
  else lua_pushnumber(L, total);
  lua_pushvalue(L, 3);
  return 2;
}

int get_update_download_info(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  lua_newtable(L);  // 3 due rows
  lua_newtable(L);  // 4 patch request data
  lua_newtable(L);  // 5 rows asking for a patch
  script_state(L).load_module(L, module_names::local_version);
  const int vm = lua_gettop(L);
  int due = 0, asked = 0;
  const lua_Integer n = luaL_len(L, 2);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, 2, i);
    const int row = lua_gettop(L);
    const std::string name = field_text(L, row, "name");
    lua_getfield(L, row, "is_server");
    const bool server = lua_toboolean(L, -1);
    lua_pop(L, 1);
    lua_getfield(L, row, "version");
    const lua_Number online = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0;
    lua_pop(L, 1);
    lua::push(L, name);
    lua_pushboolean(L, server);
    call_method(L, vm, "get", 2, 2);
    lua_Number local = lua_isnumber(L, -2) ? lua_tonumber(L, -2) : 0;
    const std::string recorded_suffix = lua::to_text(L, -1);
    lua_pop(L, 2);
    const std::string row_suffix = field_text(L, row, "suffix");
    // A package recorded under another suffix is no base for this one, so it counts as version 0
    // and is fetched anew. For server rows a recorded suffix of "server" is accepted too.
    if (recorded_suffix != row_suffix && !(server && recorded_suffix == "server")) local = 0;
    // With 5 recorded and 7 offered the row is due with `old_version` 5, and a patch from 5 to 7
    // is asked for. The same record under another suffix gives `old_version` 0 and no patch. Equal
    // or newer records are left alone.
    if (local < online) {
      lua_pushnumber(L, local);
      lua_Integer whole = 0;
      if (lua_numbertointeger(local, &whole)) {
        lua_pop(L, 1);
        lua_pushinteger(L, whole);
      }
      lua_setfield(L, row, "old_version");
      lua_pushvalue(L, row);
      lua_rawseti(L, 3, ++due);
      if (local != 0 && !server) {
        lua_createtable(L, 0, 2);
        lua_getfield(L, row, "old_version");
        lua_setfield(L, -2, "current_version");
        lua_getfield(L, row, "version");
        lua_setfield(L, -2, "to_version");
        lua_setfield(L, 4, patch_key(name, row_suffix).c_str());
        lua_pushvalue(L, row);
        lua_rawseti(L, 5, ++asked);
      }
    }
    lua_settop(L, vm);
  }
  lua_settop(L, 5);
  if (asked == 0) return download_info_k(L, LUA_OK, 0);
  info(L, "------------ request version_update_info begin. count: " + std::to_string(asked) + " -----------");
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, 4);
  lua_setfield(L, -2, "data");
  const std::string body = compact_json(L, -1);
  lua_pop(L, 1);
  // As a text, not a table, the body makes `post` send JSON. It takes slot 6, which leaves the
  // asked rows at 5 for the continuation.
  lua::push(L, body);
  push_post(L, field_text(L, 1, "last_http_base") + "version-update-info", -1, kPatchTimeoutMs);
  return lua::call<download_info_k>(L, 4, 3, 1);
}

// ---- processing -------------------------------------------------------------

// [self, task]
int process_one_k(lua_State* L, int, lua_KContext ctx) {
  if (ctx == 1) {  // [self, task, rows]
    info(L, "#final_update_list: " + std::to_string(luaL_len(L, 3)));
    lua_getfield(L, 1, "get_update_download_info");
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    return lua::call<process_one_k>(L, 2, 2, 2);
  }
  if (ctx == 2) {  // [self, task, rows, total, due]
    lua_setfield(L, 2, "to_download_list");
    lua_setfield(L, 2, "total_download_size");
    lua_settop(L, 2);
    lua_getfield(L, 2, "run");
    lua_pushvalue(L, 2);
    return lua::call<process_one_k>(L, 1, 0, 3);
  }
  return 0;
}

int process_one(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  lua_getfield(L, 2, "request");
  const int request = lua_gettop(L);
  // The request's hook runs under a plain `lua_pcall`: its error is logged and the update goes on,
  // and it cannot yield.
  if (lua_getfield(L, request, "on_begin") == LUA_TFUNCTION) {
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
      framework::log_error(L, "on_begin failed: " + lua::error_text(L, -1));
      lua_pop(L, 1);
    }
  } else {
    lua_pop(L, 1);
  }
  lua_pushvalue(L, 2);
  lua_setfield(L, 1, "current_task");
  // The recorded versions of this task's folder have to be loaded before
  // `get_update_download_info` compares them with the rows.
  script_state(L).load_module(L, module_names::local_version);
  lua_getfield(L, 2, "update_folder_root");
  call_method(L, -2, "load", 1);
  lua_pop(L, 1);
  lua_getfield(L, request, "update_list");
  const std::string list = lua_istable(L, -1) ? compact_json(L, -1) : "nil";
  lua_pop(L, 1);
  info(L, "task[" + field_text(L, request, "reason") + "] request update list: " + list + ", reason[" +
              field_text(L, request, "reason") + "]");
  lua_settop(L, 2);
  lua_getfield(L, 1, "update_version_info");
  lua_pushvalue(L, 1);
  lua_getfield(L, 2, "request");
  return lua::call<process_one_k>(L, 2, 1, 1);
}

// [self]; after one task: [self, task, status(, error)]
int process_k(lua_State* L, int status, lua_KContext ctx) {
  for (;;) {
    if (ctx == 1) {
      // LUA_OK and LUA_YIELD both mean success: the first when the task ended without waiting, the
      // second when it waited on the way. Any other status is an error with its message on top; it
      // is logged and the queue goes on.
      if (status != LUA_OK && status != LUA_YIELD)
        framework::log_error(L, "download manager: " + lua::error_text(L, -1));
      lua_settop(L, 2);
      lua_pushnil(L);
      lua_setfield(L, 1, "current_task");
      // Called after success and failure alike, since whoever waits on `finish_promise` depends on
      // it.
      call_method(L, 2, "_set_finish_promise_result", 0);
      lua_settop(L, 1);
    }
    lua_getfield(L, 1, "request_deque");
    const int queue = lua_gettop(L);
    const lua_Integer n = luaL_len(L, queue);
    if (n == 0) {
      // Nothing yields between the length test and this line, so no task can be queued unnoticed
      // in between.
      held(L).processing = false;
      return 0;
    }
    lua_rawgeti(L, queue, 1);
    // Closes the gap at the head: [A, B, C] hands out A and leaves [B, C]. The old last slot is
    // then cleared.
    for (lua_Integer i = 1; i < n; ++i) {
      lua_rawgeti(L, queue, i + 1);
      lua_rawseti(L, queue, i);
    }
    lua_pushnil(L);
    lua_rawseti(L, queue, n);
    lua_remove(L, queue);  // [self, task]
    lua_pushcfunction(L, lua::fn<process_one>);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    // If the task waits, this call does not return and `process_k` is entered anew with step 1; if
    // not, `ctx` is set by hand to reach the same cleanup.
    status = lua_pcallk(L, 2, 0, 0, 1, &lua::continuation<process_k>);
    ctx = 1;
  }
}

int process(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  return process_k(L, LUA_OK, 0);
}

// The finish callback of one update: (value, error) with upvalues
// manager, task, start time.
int on_finished(lua_State* L) {
  // Upvalue 1 is the task, 2 the start in seconds. The two arguments are not read; the outcome
  // comes from the task's `status`.
  const int task = lua_upvalueindex(1);
  const lua_Integer start = lua_tointeger(L, lua_upvalueindex(2));
  // Both times are cut to whole seconds: from 10900 ms to 12100 ms counts as 12 - 10 = 2.
  const lua_Integer cost = static_cast<lua_Integer>(script_state(L).services().clock.system_ms() / 1000) - start;
  lua_getfield(L, task, "request");
  const int request = lua_gettop(L);
  const std::string reason = field_text(L, request, "reason");
  const std::string status = field_text(L, task, "status");
  host::Record stat;
  stat.emplace_back("guest_id", lobby::account_guest_id(L));
  stat.emplace_back("reason", reason);
  stat.emplace_back("status", status);
  stat.emplace_back("cost", static_cast<std::int64_t>(cost));
  if (lua_getfield(L, request, "progress_bind") == LUA_TTABLE) {
    const int bind = lua_gettop(L);
    for (auto [key, field] : {std::pair{"now_downloaded", "_now_downloaded"}, {"total_size", "_total_size"},
                              {"installed_count", "_installed_count"}, {"to_install_count", "_to_install_count"}}) {
      lua_getfield(L, bind, field);
      if (lua_isinteger(L, -1)) stat.emplace_back(key, static_cast<std::int64_t>(lua_tointeger(L, -1)));
      else if (lua_isnumber(L, -1)) stat.emplace_back(key, lua_tonumber(L, -1));
      lua_pop(L, 1);
    }
  } else {
    info(L, "task.progress_bind unexpected empty");
  }
  script_state(L).services().statistics.send("update_end_bstat", stat);
  if (status == "success") {
    info(L, "do_update success, reason[" + reason + "], cost[" + std::to_string(cost) + "]");
  } else {
    info(L, "do_update failed, reason[" + reason + "], status[" + status + "], cost[" + std::to_string(cost) + "]");
  }
  // Whatever the update replaced on disk is taken up, also after a failure
  // (packages installed before it stay installed).
  script_state(L).services().renderer.reload_shaders_and_packs();
  return 0;
}

int do_update(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  auto& state = script_state(L);
  const auto start = static_cast<lua_Integer>(state.services().clock.system_ms() / 1000);
  lua_getfield(L, 2, "reason");
  if (lua_isnil(L, -1)) {
    lua_pushliteral(L, "unknown");
    lua_setfield(L, 2, "reason");
  }
  lua_pop(L, 1);
  const std::string reason = field_text(L, 2, "reason");
  state.services().statistics.send("update_start_bstat",
                                   host::Record{{"guest_id", lobby::account_guest_id(L)}, {"reason", reason}});
  info(L, "do_update start, reason[" + reason + "]");
  state.load_module(L, module_names::update_task);
  lua_pushvalue(L, 2);
  call_method(L, -2, "new", 1, 1);
  const int task = lua_gettop(L);
  lua_getfield(L, 1, "request_deque");
  lua_pushvalue(L, task);
  lua_rawseti(L, -2, luaL_len(L, -2) + 1);
  lua_pop(L, 1);
  lua_getfield(L, task, "finish_promise");
  lua_pushnil(L);  // no time limit
  lua_pushvalue(L, task);
  lua_pushinteger(L, start);
  lua::push<on_finished>(L, 2);
  call_method(L, -3, "get", 2);
  lua_pop(L, 1);
  if (!held(L).processing) {
    // Set before the start: the coroutine clears the flag when the queue is empty, and setting it
    // afterwards could undo that and leave later tasks waiting for a run that has ended.
    held(L).processing = true;
    lua_pushcfunction(L, lua::fn<process>);
    lua_pushvalue(L, 1);
    framework::start_coroutine(L, 1);
  }
  // The task is handed back without waiting for its update; callers that need the outcome wait on
  // its `finish_promise`.
  lua_pushvalue(L, task);
  return 1;
}

const luaL_Reg kMethods[] = {{"do_update", lua::fn<do_update>},
                             {"http_address", lua::fn<http_address>},
                             {"update_version_info", lua::fn<update_version_info>},
                             {"get_update_download_info", lua::fn<get_update_download_info>},
                             {"_process", lua::fn<process>},
                             {"_process_one", lua::fn<process_one>},
                             {nullptr, nullptr}};

}  // namespace

int open_download_manager(lua_State* L) {
  // A second load gets the same table, so queue and address are shared throughout the state.
  if (framework::push_kept(L, &kInstanceKey)) return 1;
  script_state(L).load(L, module_names::update_task);
  lua_createtable(L, 0, 12);
  luaL_setfuncs(L, kMethods, 0);
  lua_newtable(L);
  lua_setfield(L, -2, "request_deque");
  lua_pushliteral(L, "download_manager");
  lua_setfield(L, -2, "__name");
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "instance");
  framework::keep(L, &kInstanceKey);
  return 1;
}

}  // namespace updater
