#include "updater/log_upload/log_upload_binding.hpp"

#include <cmath>
#include <map>
#include <string>

#include "framework/guard/guarded_call.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lobby/account/account_binding.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "updater/log_upload/log_names.hpp"
#include "updater/support/local_time.hpp"
#include "updater/support/state_link.hpp"

namespace updater {

namespace {

using framework::log_line;
using host::Level;

// One upload under way.
struct Upload {
  log_upload::Names names;
  int completion = 0;  // anchor slot, 0 for none
};

struct UploadState {
  lua::Anchors anchors;
  std::map<long long, Upload> uploads;
  long long next = 0;
};

UploadState& uploads_of(lua_State* L) { return host::ScriptState::of(L).data<UploadState>(); }
const host::Services& services_of(lua_State* L) { return host::ScriptState::of(L).services(); }

// The global LOBBY_MAP as text, "nil" where unset.
std::string lobby_map_text(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushliteral(L, "LOBBY_MAP");
  lua_rawget(L, -2);
  std::string text = lua_isstring(L, -1) ? lua::to_text(L, -1) : luaL_typename(L, -1);
  if (lua_isnil(L, -1)) text = "nil";
  lua_pop(L, 2);
  return text;
}

// (id, result, error): the end of an upload, in a guarded call.
int finish_upload(lua_State* L) {
  const long long id = lua_tointeger(L, 1);
  const int result = static_cast<int>(lua_tointeger(L, 2));
  auto& s = uploads_of(L);
  const auto it = s.uploads.find(id);
  if (it == s.uploads.end()) return 0;
  const Upload upload = it->second;
  s.uploads.erase(it);
  log_line(L, Level::info, "result : " + std::to_string(result));
  if (result != 0) log_line(L, Level::warn, "log upload failed: " + lua::to_text(L, 3));
  services_of(L).files.remove(upload.names.zip_name);
  if (upload.completion != 0) {
    log_line(L, Level::info, "log_zip_name : " + upload.names.zip_name);
    s.anchors.take(L, upload.completion);
    lua::push(L, upload.names.zip_name);
    lua::push(L, upload.names.browse_url);
    lua_pushinteger(L, result);
    framework::guarded_call(L, 3);
  }
  if (auto* clipboard = services_of(L).clipboard) clipboard->copy(upload.names.browse_url);
  return 0;
}

// Ends upload `id` with `result` (0: uploaded) under a guarded call, so
// nothing escapes into the host that answered.
void finish(lua_State* main, long long id, int result, const std::string& error) {
  if (!lua_checkstack(main, 5)) return;
  lua_pushcfunction(main, lua::fn<finish_upload>);
  lua_pushinteger(main, id);
  lua_pushinteger(main, result);
  lua::push(main, error);
  framework::guarded_call(main, 3, framework::Report::traceback);
}

// The archive is written: send it.
void send(lua_State* L, long long id) {
  auto& s = uploads_of(L);
  const auto it = s.uploads.find(id);
  if (it == s.uploads.end()) return;
  const auto& names = it->second.names;
  host::HttpRequest request;
  request.method = host::HttpMethod::post;
  request.url = names.upload_url;
  const auto file = services_of(L).files.root() / names.zip_name;
  request.body = host::HttpMultipart{
      {host::HttpPart{.name = "file", .file = file.string(), .filename = names.zip_name}}};
  updater::request(L, std::move(request), [id](lua_State* main, host::HttpResponse response) {
    int result = 0;
    if (response.code != 0) result = response.code;
    else if (response.status != 200) result = response.status;
    finish(main, id, result,
           response.code != 0 ? response.error : "HTTP status " + std::to_string(response.status));
  });
}

// The newest logs are gathered (or not): pack them.
void pack(lua_State* L, long long id, bool gathered) {
  auto& s = uploads_of(L);
  const auto it = s.uploads.find(id);
  if (it == s.uploads.end()) return;
  auto* jobs = services_of(L).file_jobs;
  if (jobs == nullptr) {
    finish(L, id, host::kFileJobUnwritable, "the host cannot write archives");
    return;
  }
  jobs->zip(gathered ? "logs_temp" : "logs", it->second.names.zip_name, {},
            [link = StateLink(L), id](host::FileJobResult zipped) {
              lua_State* main = link.get();
              if (main == nullptr) return;
              if (!zipped.ok()) {
                finish(main, id, zipped.code, "packing the logs failed: " + zipped.error);
                return;
              }
              send(main, id);
            });
}

}  // namespace

int upload_log(lua_State* L) {
  log_line(L, Level::info, "beginning of upload_log");
  lua_settop(L, 3);
  const std::string prefix = lua_isnoneornil(L, 1) ? "log" : lua::to_text(L, 1);
  if (!lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_Integer count = lua_isnil(L, 3) ? 3 : luaL_checkinteger(L, 3);
  if (count < 1) count = 1;
  if (count > 1000) count = 1000;
  auto& state = host::ScriptState::of(L);
  const auto& services = state.services();
  const bool web = framework::platform_is(L, "is_web");
  log_upload::NameParts parts;
  parts.environment = services.environment.environment_string();
  parts.prefix = prefix;
  parts.platform = state.info().platform;
  if (const double version = std::floor(services.app.version()); !web && version >= 0 && version < 9.0e18)
    parts.version = static_cast<long long>(version);
  log_line(L, Level::info,
           "upload_log, platform: " + parts.platform + ", pack_count: " + std::to_string(count));
  parts.guest_id = lobby::account_guest_id(L);
  log_line(L, Level::info, "upload_log, account loaded");
  parts.user_id = services.lobby != nullptr ? services.lobby->user_id() : "0";
  const std::int64_t now = services.clock.system_ms();
  parts.time = local_time(now, "%Y_%m_%d_%H_%M_%S");
  parts.date = local_time(now, "%Y-%m-%d");
  parts.lobby_map = lobby_map_text(L);
  log_upload::LogService service;
  if (services.logs != nullptr) {
    service.host = services.logs->service_host();
    service.default_environment = services.logs->default_environment();
  }
  service.secure = web;
  Upload upload;
  upload.names = log_upload::make_names(parts, service);
  log_line(L, Level::info, "log url is:" + upload.names.browse_url);

  auto& s = uploads_of(L);
  if (!lua_isnil(L, 2)) upload.completion = s.anchors.hold(L, 2);
  const long long id = ++s.next;
  s.uploads.emplace(id, std::move(upload));
  auto gathered = [link = StateLink(L), id](bool ok) {
    if (lua_State* main = link.get()) pack(main, id, ok);
  };
  if (services.logs != nullptr) services.logs->pack_latest(static_cast<int>(count), gathered);
  else services.pump.post([gathered] { gathered(false); });
  return 0;
}

int open_upload_log(lua_State* L) {
  lua_pushcfunction(L, lua::fn<upload_log>);
  return 1;
}

}  // namespace updater
