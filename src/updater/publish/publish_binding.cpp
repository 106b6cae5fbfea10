/*
 * Carries a package upload through a chain of steps on one Lua stack: upload_map completes the
 * caller's params table and zips a folder if one is named, then a token is asked for, the package
 * is registered when wanted, and the archive is posted. Each wait is a lua::call with a
 * continuation (the after_ functions), so the coroutine can yield, and the next step reads what it
 * needs from params and fixed slots instead of C++ locals. Native callbacks find their way back
 * through ids kept in PublishState. Bad input and zip or token failures raise, while a refusal by
 * the publish service returns a record with a code. Progress notices arrive apart from this chain,
 * through the global lobby_events table.
 */
#include "updater/publish/publish_binding.hpp"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>

#include "framework/argv/argv_binding.hpp"
#include "framework/base_table.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/exception/exception_binding.hpp"
#include "framework/guard/guarded_call.hpp"
#include "framework/isolation/sandbox_paths.hpp"
#include "framework/json/json.hpp"
#include "framework/path/path.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lobby/lobby/lobby_binding.hpp"
#include "lobby/modules.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "updater/publish/publish_rules.hpp"
#include "updater/support/local_time.hpp"
#include "updater/support/state_link.hpp"

namespace updater {

namespace {

using framework::log_line;
using host::Level;

// Stack slots of upload_map while it runs.
constexpr int kParams = 1;
constexpr int kEnsure = 2;
// Slot 3 holds the progress function. Slots 4 to 6 have these meanings only once after_token has
// removed the success flag; from then on the steps cut the stack back to kPort to keep params,
// token, host and port in place.
constexpr int kToken = 4;
constexpr int kHost = 5;
constexpr int kPort = 6;

// Kept once per script state. The maps store anchor slots, not Lua values, so an entry is of use
// only together with `anchors`, which holds the functions themselves.
struct PublishState {
  lua::Anchors anchors;
  std::map<std::string, int> progress;  // request id -> anchor slot
  std::map<long long, host::HttpRequest> requests;  // waiting to be sent
  std::map<long long, int> completions;             // anchor slots of waiting calls
  // Shared by request keys and completion ids and raised before each use, so the first number
  // given out is 1 and a key never equals an id.
  long long next = 0;
};

PublishState& publish_of(lua_State* L) { return host::ScriptState::of(L).data<PublishState>(); }
const host::Services& services_of(lua_State* L) { return host::ScriptState::of(L).services(); }

// Replaces each "%s" in turn and copies everything else, so "%s(%s)" with "Ann" and "7" gives
// "Ann(7)". A "%s" left over when the values run out stays as text, and inserted values are not
// scanned again, so a reply that contains "%s" cannot shift the later ones.
std::string fmt(const char* pattern, std::initializer_list<std::string> values) {
  std::string out;
  auto it = values.begin();
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's' && it != values.end()) {
      out += *it++;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// The text of params[field], "nil" when absent.
std::string field_text(lua_State* L, const char* field) {
  // Reads slot 1 directly, so every step that calls this must still have params there.
  lua_getfield(L, kParams, field);
  std::string text = lua_isnil(L, -1) ? "nil" : lua::to_text(L, -1);
  lua_pop(L, 1);
  return text;
}

// Only nil counts as absent: a field set to false is present and keeps its value.
bool has_field(lua_State* L, const char* field) {
  const bool has = lua_getfield(L, kParams, field) != LUA_TNIL;
  lua_pop(L, 1);
  return has;
}

// Writes into the table the caller passed, so the defaults remain visible to the caller after the
// call.
void default_text(lua_State* L, const char* field, const std::string& value) {
  if (has_field(L, field)) return;
  lua::push(L, value);
  lua_setfield(L, kParams, field);
}

// Raises `message` as an Exception, the way `throw` does.
[[noreturn]] void throw_message(lua_State* L, const std::string& message) {
  lua::push(L, message);
  framework::push_exception(L, -1, 1);
  lua_error(L);
  std::abort();  // lua_error does not return
}

// The result record {code, msg}, logged as an error when not 0.
int result(lua_State* L, int code, const std::string& message) {
  // A record with code 0 carries no msg field, and its message argument is ignored.
  if (code != 0) log_line(L, Level::error, message);
  lua_createtable(L, 0, 2);
  lua_pushinteger(L, code);
  lua_setfield(L, -2, "code");
  if (code != 0) {
    lua::push(L, message);
    lua_setfield(L, -2, "msg");
  }
  return 1;
}

// ---- waiting operations -------------------------------------------------------

// Calls the completion held under `id` with the values pushed by `push`.
template <class Push>
void complete(lua_State* main, long long id, Push push) {
  auto& s = publish_of(main);
  const auto it = s.completions.find(id);
  if (it == s.completions.end() || !lua_checkstack(main, 8)) return;
  const int slot = it->second;
  // The entry goes before the call, so a second answer for the same id finds nothing, and the
  // called function may start new waits without disturbing this lookup.
  s.completions.erase(it);
  // The function has to lie below its arguments, so it is taken from its anchor before `push` adds
  // them.
  s.anchors.take(main, slot);
  const int nargs = push(main);
  framework::guarded_call(main, nargs, framework::Report::traceback);
}

// The native callback carries the returned id rather than the anchor slot, which lets complete
// recognise a wait that is already over.
long long hold_completion(lua_State* L, int index) {
  auto& s = publish_of(L);
  const long long id = ++s.next;
  s.completions[id] = s.anchors.hold(L, index);
  return id;
}

// (source, archive, completion): the file service's zip; the completion
// gets the result code.
int zip_operation(lua_State* L) {
  const std::string source = lua::to_text(L, 1);
  const std::string archive = lua::to_text(L, 2);
  const long long id = hold_completion(L, 3);
  auto* jobs = services_of(L).file_jobs;
  if (jobs == nullptr) {
    // Without a file service the completion is called before this function returns, with the code
    // of an unwritable archive, so after_zip reports it like a failed zip.
    lua_pushvalue(L, 3);
    publish_of(L).completions.erase(id);
    lua_pushinteger(L, host::kFileJobUnwritable);
    lua_call(L, 1, 0);
    return 0;
  }
  jobs->zip(source, archive, {}, [link = StateLink(L), id](host::FileJobResult done) {
    // The job may end after the state has gone; the link then yields null and the result is
    // dropped.
    if (lua_State* main = link.get()) complete(main, id, [&](lua_State* M) {
        lua_pushinteger(M, done.code);
        return 1;
      });
  });
  return 0;
}

// (request key, completion): sends the request kept under the key; the
// completion gets the transport code, the status and the reply text.
int http_operation(lua_State* L) {
  auto& s = publish_of(L);
  const auto it = s.requests.find(lua_tointeger(L, 1));
  if (it == s.requests.end()) return luaL_error(L, "no such request");
  // Moved out and erased before sending, so a key works once; using it again raises "no such
  // request".
  host::HttpRequest request = std::move(it->second);
  s.requests.erase(it);
  const long long id = hold_completion(L, 2);
  updater::request(L, std::move(request), [id](lua_State* main, host::HttpResponse response) {
    complete(main, id, [&](lua_State* M) {
      lua_pushinteger(M, response.code);
      lua_pushinteger(M, response.status);
      lua::push(M, response.body);
      return 3;
    });
  });
  return 0;
}

// Pushes the waiting call of `operation` with `nargs` arguments on top
// below them; call it with lua::call.
int await_zip(lua_State* L) {
  // await_call wants the operation first and its arguments after it. It adds the completion behind
  // them, which is why zip_operation finds it at 3 after the two paths.
  lua_pushcfunction(L, lua::fn<zip_operation>);
  lua_insert(L, 1);
  return framework::await_call(L);
}

// Same shape as await_zip with a single argument, the request key, so http_operation finds its
// completion at 2. The wait yields three values: transport code, status and body.
int await_http(lua_State* L) {
  lua_pushcfunction(L, lua::fn<http_operation>);
  lua_insert(L, 1);
  return framework::await_call(L);
}

// Queues `request` and pushes the waiting call with its key.
void push_http(lua_State* L, host::HttpRequest request) {
  auto& s = publish_of(L);
  // A C++ request cannot travel as a Lua argument, so it stays in the map and only its integer key
  // passes through the coroutine.
  const long long key = ++s.next;
  s.requests.emplace(key, std::move(request));
  lua_pushcfunction(L, lua::fn<await_http>);
  lua_pushinteger(L, key);
}

std::string service_url(lua_State* L, const char* path) {
  return "http://" + lua::to_text(L, kHost) + ":" + lua::to_text(L, kPort) + path;
}

// The reply's `result` decoded from the text at `index`: pushes the value
// (nil when the text is not JSON) and the reply.
void push_decoded(lua_State* L, int index) {
  index = lua_absindex(L, index);
  try {
    framework::json::decode(L, lua::to_view(L, index));
  } catch (const lua::Error&) {
    // Callers test for a table, so a reply that is not JSON ends the same way as one without a
    // good result.
    lua_pushnil(L);
  }
}

// ---- the steps ----------------------------------------------------------------

int send_upload(lua_State* L);
// Declared ahead because after_register, defined before it, may start a second registration.
// `which` is 0 for the package itself and 1 for its "_mob" companion.
int register_package(lua_State* L, int which);

// Reads the transport code, status and body that the wait left on top of the stack. Both checks
// are needed: a transfer can succeed with code 0 and still bring a status other than 200.
int after_upload(lua_State* L, int, lua_KContext) {
  const int code = static_cast<int>(lua_tointeger(L, -3));
  const int status = static_cast<int>(lua_tointeger(L, -2));
  const std::string text = lua::to_text(L, -1);
  if (code != 0 || status != 200) {
    return result(L, 3, fmt("上传依赖库失败. code[%s] status[%s] out_stream[%s]",
                            {std::to_string(code), std::to_string(status), text}));
  }
  push_decoded(L, -1);
  bool ok = false;
  std::string data = "nil";
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "result");
    // Only a real boolean true is accepted here; a number 0, which after_register takes as
    // success, counts as failure.
    ok = lua_isboolean(L, -1) && lua_toboolean(L, -1);
    lua_pop(L, 1);
    lua_getfield(L, -1, "data");
    data = framework::json::encode(L, -1);
    lua_pop(L, 1);
  }
  if (!ok) return result(L, 3, fmt("上传依赖库失败. %s", {data}));
  log_line(L, Level::info, fmt("上传package结束, text: %s", {text}));
  return result(L, 0, {});
}

int send_upload(lua_State* L) {
  const std::string url = service_url(L, "/api/map/upload-map");
  log_line(L, Level::info, fmt("上传package url: %s", {url}));
  host::HttpMultipart form;
  // An absent field is sent as the text "nil". upload_data is already JSON text if it was a table,
  // since ask_token encoded it.
  for (const char* field : {"branch", "author", "comment", "email", "request_id", "upload_data"}) {
    form.parts.push_back({.name = field, .content = field_text(L, field)});
  }
  const std::string name = field_text(L, "package_name");
  form.parts.insert(form.parts.begin(), host::HttpPart{.name = "mapName", .content = name});
  form.parts.push_back({.name = "token", .content = lua::to_text(L, kToken)});
  // A relative archive path is the file service's, under its root.
  const std::string zip = field_text(L, "zip_path");
  const bool windows = framework::platform_is(L, "is_win");
  // The file part is named after the package, not with a fixed field name, and a path that is
  // already absolute is used as it stands.
  form.parts.push_back({.name = name,
                        .file = framework::path::is_absolute(zip, windows)
                                    ? zip
                                    : (services_of(L).files.root() / zip).string()});
  host::HttpRequest request;
  request.method = host::HttpMethod::post;
  request.url = url;
  request.body = std::move(form);
  // Drops whatever the earlier steps left above the port, so the waiting call and its three
  // results start right after slot 6.
  lua_settop(L, kPort);
  push_http(L, std::move(request));
  return lua::call<after_upload>(L, 1, 3, 0);
}

// `which` comes back as the continuation's context. With with_mob set the order is register 0,
// register 1, upload; without it the upload follows the first registration. A failed registration
// ends the chain with code 1 and nothing is uploaded.
int after_register(lua_State* L, int, lua_KContext which) {
  const int code = static_cast<int>(lua_tointeger(L, -3));
  const int status = static_cast<int>(lua_tointeger(L, -2));
  const std::string text = lua::to_text(L, -1);
  if (code != 0 || status != 200) {
    return result(L, 1, fmt("更新env_info失败. code[%s] status[%s] out_stream[%s]",
                            {std::to_string(code), std::to_string(status), text}));
  }
  push_decoded(L, -1);
  bool ok = false;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "result");
    // The service may answer with true or with the number 0: both let the chain go on, while 1,
    // false or a missing result end it.
    ok = (lua_isboolean(L, -1) && lua_toboolean(L, -1)) ||
         (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == 0);
    lua_pop(L, 1);
  }
  if (!ok) return result(L, 1, fmt("更新env_info失败, result: %s", {text}));
  const std::string name = field_text(L, "package_name") + (which == 1 ? "_mob" : "");
  log_line(L, Level::info, fmt("已确保package[%s]被创建, text: %s", {name, text}));
  lua_settop(L, kPort);
  lua_getfield(L, kParams, "with_mob");
  const bool mob = lua_toboolean(L, -1);
  lua_pop(L, 1);
  // The test on `which` ends the cycle: the second registration comes back with 1 and falls
  // through to the upload.
  if (which == 0 && mob) return register_package(L, 1);
  return send_upload(L);
}

int register_package(lua_State* L, int which) {
  const std::string url = service_url(L, "/api/map/update-map-env-info");
  lua_createtable(L, 0, 10);
  // Kept as an absolute index because the pushes below would shift a relative one.
  const int body = lua_gettop(L);
  lua::push(L, field_text(L, "package_name") + (which == 1 ? "_mob" : ""));
  lua_setfield(L, body, "mapName");
  lua_pushliteral(L, "test");
  lua_setfield(L, body, "env");
  for (const char* field : {"path", "alias", "map_type"}) {
    // Copied as Lua values, not through field_text, so map_type stays a number in the JSON and an
    // absent field is left out instead of becoming "nil".
    lua_getfield(L, kParams, field);
    lua_setfield(L, body, field);
  }
  for (const auto& [key, value] : {std::pair{"autoPublish", 1}, {"encrypt", 0}, {"patch", 1}, {"status", 0}}) {
    lua_pushinteger(L, value);
    lua_setfield(L, body, key);
  }
  lua_pushvalue(L, kToken);
  lua_setfield(L, body, "token");
  host::HttpRequest request;
  request.method = host::HttpMethod::post;
  request.url = url;
  request.body = host::HttpJson{framework::json::encode(L, body)};
  // The body is already encoded into the request, so its table can go before the call is pushed.
  lua_settop(L, kPort);
  push_http(L, std::move(request));
  return lua::call<after_register>(L, 1, 3, which);
}

int after_token(lua_State* L, int, lua_KContext) {
  // [params, ensure, progress, ok, token|reason, host, port]
  lua_settop(L, 7);
  // A false flag means the wait timed out. A nil flag means refusal, with the code and the reason
  // in the next two slots.
  if (!lua_toboolean(L, 4)) {
    if (lua_isboolean(L, 4)) throw_message(L, "apply_upload_token timeout");
    throw_message(L, fmt("apply_upload_token failed. code[%s] reason[%s]",
                         {lua::to_text(L, 5), lua::to_text(L, 6)}));
  }
  lua_remove(L, 4);  // the token, the host and the port at 4, 5, 6
  lua_getfield(L, kParams, "auto_ensure");
  // Either the second argument of upload_map or params.auto_ensure is enough to ask for
  // registration.
  const bool ensure = lua_toboolean(L, kEnsure) || lua_toboolean(L, -1);
  lua_settop(L, kPort);
  if (ensure) {
    log_line(L, Level::info,
             fmt("确保package已被创建 url: %s", {service_url(L, "/api/map/update-map-env-info")}));
    return register_package(L, 0);
  }
  return send_upload(L);
}

int ask_token(lua_State* L) {
  // After a zip its result code still lies above the arguments; it must go so that the four token
  // results land at 4 to 7, where after_token reads them.
  lua_settop(L, 3);
  // The form can carry only text, so a table is replaced by its JSON. This must come after
  // upload_map has read packet_type out of the table; an upload_data that is already text is left
  // alone.
  if (lua_getfield(L, kParams, "upload_data") == LUA_TTABLE) {
    lua::push(L, framework::json::encode(L, -1));
    lua_setfield(L, kParams, "upload_data");
  }
  lua_settop(L, 3);
  log_line(L, Level::info, fmt("上传package开始, package_name[%s], zip_path[%s]",
                               {field_text(L, "package_name"), field_text(L, "zip_path")}));
  host::ScriptState::of(L).load(L, lobby::module_names::lobby);
  lua_pushcfunction(L, lua::fn<lobby::request_upload_token>);
  lua::push(L, field_text(L, "package_name"));
  return lua::call<after_token>(L, 1, 4, 0);
}

int after_zip(lua_State* L, int, lua_KContext) {
  const lua_Integer code = lua_tointeger(L, -1);
  if (code != 0) {
    throw_message(L, fmt("压缩失败[%s] -> [%s], code[%s]",
                         {field_text(L, "folder"), field_text(L, "zip_path"), std::to_string(code)}));
  }
  return ask_token(L);
}

// Whether a game state may publish from `path`: only with editor
// debugging, and only from inside the map's folder.
void check_game_state_path(lua_State* L, const std::string& path) {
  auto& state = host::ScriptState::of(L);
  // States of other kinds may name a path anywhere. The editor debugging condition is tested by
  // upload_map on entry, not here.
  if (state.info().kind != host::StateKind::game) return;
  const std::string folder =
      framework::isolation::user_data_folder(state.services().files.root(), state.info().main_map_name);
  if (!publish::inside(path, folder)) {
    throw_message(L, "publishing from [" + path + "] is refused: outside the map's folder [" + folder + "]");
  }
}

// The author of the latest login: "name(id)", "游客(id)" for a guest.
std::string latest_author(lua_State* L) {
  host::ScriptState::of(L).load_module(L, lobby::module_names::account);
  lua_getfield(L, -1, "latest_login_info");
  // Both stay "nil" when there is no login record, which gives the author "nil(nil)".
  std::string name = "nil", id = "nil";
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "login_way");
    const bool guest = lua_tointeger(L, -1) == 999;
    lua_pop(L, 1);
    lua_getfield(L, -1, "user_name");
    name = guest ? "游客" : (lua_isnil(L, -1) ? "nil" : lua::to_text(L, -1));
    lua_pop(L, 1);
    lua_getfield(L, -1, "user_id");
    if (!lua_isnil(L, -1)) id = lua::to_text(L, -1);
    lua_pop(L, 1);
  }
  // Removes the login record and the account module beneath it, leaving the stack as it was.
  lua_pop(L, 2);
  return fmt("%s(%s)", {name, id});
}

// upload_map(params, auto_ensure, progress) -> result record; in a coroutine.
int upload_map(lua_State* L) {
  luaL_checktype(L, kParams, LUA_TTABLE);
  // Pads missing arguments with nil, so the later steps can rely on slots 2 and 3 existing.
  lua_settop(L, 3);
  auto& state = host::ScriptState::of(L);
  if (state.info().kind == host::StateKind::game && !framework::editor_debugging(L)) {
    throw_message(L, "publishing is unavailable in a game state without editor debugging");
  }
  // Tested here as well as in default_text so that the account module is loaded only when the
  // author is really missing.
  if (!has_field(L, "author")) default_text(L, "author", latest_author(L));
  default_text(L, "comment", "上传者没填");
  default_text(L, "email", "邮箱没填");
  if (!has_field(L, "upload_data")) {
    lua_newtable(L);
    lua_setfield(L, kParams, "upload_data");
  }
  default_text(L, "path", "Res/maps");
  if (!has_field(L, "alias")) {
    lua_getfield(L, kParams, "package_name");
    lua_setfield(L, kParams, "alias");
  }
  // Taken from upload_data.packet_type only if that is an integer: 2 gives 2, while "2", 2.5 or an
  // upload_data given as text gives 0.
  if (!has_field(L, "map_type")) {
    lua_Integer type = 0;
    if (lua_getfield(L, kParams, "upload_data") == LUA_TTABLE) {
      lua_getfield(L, -1, "packet_type");
      if (lua_isinteger(L, -1)) type = lua_tointeger(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_pushinteger(L, type);
    lua_setfield(L, kParams, "map_type");
  }
  default_text(L, "request_id", "request_id没填");
  default_text(L, "branch", "master");

  auto& s = publish_of(L);
  const std::string request_id = field_text(L, "request_id");
  // A new upload replaces the progress function held for the same request id, even when it brings
  // none itself. Uploads without a request_id share the default text as id, so among them the
  // latest one gets the notices.
  if (auto it = s.progress.find(request_id); it != s.progress.end()) {
    s.anchors.release(L, it->second);
    s.progress.erase(it);
  }
  if (lua_isfunction(L, 3)) s.progress[request_id] = s.anchors.hold(L, 3);

  const bool has_zip = has_field(L, "zip_path");
  const bool has_folder = has_field(L, "folder");
  // Equal flags mean both were given or neither, and both cases are refused.
  if (has_zip == has_folder) {
    throw_message(L, fmt("zip_path和folder应当二选一, 现在: zip_path[%s] folder[%s]",
                         {field_text(L, "zip_path"), field_text(L, "folder")}));
  }
  if (has_zip) {
    check_game_state_path(L, field_text(L, "zip_path"));
    return ask_token(L);
  }
  const std::string folder = field_text(L, "folder");
  if (!framework::path::is_absolute(folder, framework::platform_is(L, "is_win"))) {
    throw_message(L, fmt("params.folder[%s] 应该是绝对路径", {folder}));
  }
  const std::string zip_path = publish::zip_path_of(folder, local_time(services_of(L).clock.system_ms(), "%Y%m%d_%H%M%S"));
  check_game_state_path(L, folder);
  // The archive is made beside the folder, so it needs its own check: if the folder is the map's
  // folder itself, its archive would lie outside.
  check_game_state_path(L, zip_path);
  lua::push(L, zip_path);
  // From here on the steps find the archive in params exactly as if the caller had named it.
  lua_setfield(L, kParams, "zip_path");
  log_line(L, Level::info, fmt("压缩package[%s] -> [%s] 开始", {folder, zip_path}));
  lua_pushcfunction(L, lua::fn<await_zip>);
  lua::push(L, folder);
  lua::push(L, zip_path);
  return lua::call<after_zip>(L, 2, 1, 0);
}

// lobby_events.on_process_package_progress_notify(request id, text)
int on_progress_notify(lua_State* L) {
  lua_settop(L, 2);
  const std::string id = lua_isnil(L, 1) ? "nil" : lua::to_text(L, 1);
  const std::string text = lua_isnil(L, 2) ? "nil" : lua::to_text(L, 2);
  log_line(L, Level::info, "on_process_package_progress_notify: " + id + " " + text);
  auto& s = publish_of(L);
  const auto it = s.progress.find(id);
  // A notice for an id without a progress function is only logged.
  if (it == s.progress.end()) return 0;
  s.anchors.push(L, it->second);
  // The original values are handed on, not their texts. The lookup goes by text, so a numeric id 5
  // matches a request_id of "5".
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_call(L, 2, 0);
  return 0;
}

const luaL_Reg kFunctions[] = {
    {"upload_map", lua::fn<upload_map>},
    {nullptr, nullptr},
};

}  // namespace

int open_publish(lua_State* L) {
  // An existing table is extended, not replaced, so handlers already in it survive.
  if (!framework::find_global_table(L, "lobby_events")) {
    lua_pop(L, 1);
    lua_newtable(L);
    // lua_setglobal pops one copy; the other stays for the handler to be set on.
    lua_pushvalue(L, -1);
    lua_setglobal(L, "lobby_events");
  }
  lua_pushcfunction(L, lua::fn<on_progress_notify>);
  lua_setfield(L, -2, "on_process_package_progress_notify");
  lua_pop(L, 1);
  lua_createtable(L, 0, 1);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace updater
