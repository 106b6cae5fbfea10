#include "gui/image_cache/image_cache_binding.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/guard/guarded_call.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "gui/image_cache/image_cache.hpp"
#include "gui/ui/gui_proxy.hpp"
#include "gui/ui/ui_state.hpp"
#include "host/download.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// One download per URL at a time: every `run` and `get` for a URL whose
// download is under way waits for it.
struct Pending {
  std::string url;
  std::string file;  // its name in the cache folder
  host::HttpClient::RequestId request = 0;
  std::vector<int> waiters;  // anchor slots of the waiting records
};

struct CacheData {
  ~CacheData() {
    // A state that ends first never hears of its downloads again.
    for (const auto& entry : pending) {
      if (http && entry.second.request != 0) http->cancel(entry.second.request);
    }
  }

  host::HttpClient* http = nullptr;
  lua::Anchors anchors;
  std::map<std::string, std::string, std::less<>> files;  // key -> file name
  std::map<std::string, std::string, std::less<>> by_url;  // URL -> file name, saving a digest per hit
  std::map<std::string, std::string, std::less<>> named;  // caller's name -> saved path
  std::map<std::string, Pending, std::less<>> pending;    // key -> download under way
};

CacheData& cache_data(lua_State* L) { return host::ScriptState::of(L).data<CacheData>(); }

// The relative path of a cached file, as the file service names it.
std::string relative_path(const std::string& file) { return std::string(image_cache::kFolder) + "/" + file; }

// The absolute path of a cached file (the app folder's "imagecache").
std::string saved_path(lua_State* L, const std::string& file) {
  return (host::ScriptState::of(L).services().files.root() / image_cache::kFolder / file).string();
}

std::string bracketed(std::string_view text) { return "[" + std::string(text) + "]"; }

// ---- the value bound last ------------------------------------------------
// Per control (weak keys) and property, the URL a `run` was asked for last,
// or nothing once a plain value was bound since: a download that ends after
// a newer value was bound does not replace it.

const char kWanted = 0;

// Pushes the record of what the control at `control` wants shown, made on
// first use when `make` (else pushes nil when there is none).
void push_wanted(lua_State* L, int control, bool make) {
  control = lua_absindex(L, control);
  if (!push_kept(L, &kWanted)) {
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    keep(L, &kWanted);  // and leaves it on top
  }
  lua_pushvalue(L, control);
  if (lua_rawget(L, -2) == LUA_TNIL && make) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, control);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_remove(L, -2);
}

// wanted[control][property] = the value at `value` (nil to forget).
void set_wanted(lua_State* L, int control, int property, int value) {
  control = lua_absindex(L, control);
  property = lua_absindex(L, property);
  value = lua_absindex(L, value);
  push_wanted(L, control, !lua_isnil(L, value));
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, property);
    lua_pushvalue(L, value);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

// Whether the URL at `url` is still what the control wants for the property.
bool still_wanted(lua_State* L, int control, int property, int url) {
  control = lua_absindex(L, control);
  property = lua_absindex(L, property);
  url = lua_absindex(L, url);
  push_wanted(L, control, false);
  bool same = false;
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, property);
    lua_rawget(L, -2);
    same = lua_rawequal(L, -1, url);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return same;
}

// ---- waiting records -----------------------------------------------------
// A `run` waits with {control = , property = , setter = }, a `get` with
// {callback = , name = }.

// Shows the file on the control: its field for the property, and the
// host's setter once the control is created. Stack: 1 control, 2 property,
// 3 setter (or nil), 4 file name.
int show_file(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 4);
  lua_rawset(L, 1);
  if (!ui::is_created(L, 1)) return 0;
  const std::string id = ui::id_of(L, 1);
  if (lua_isfunction(L, 3)) {
    lua_pushvalue(L, 3);
    lua::push(L, id);
    lua_pushvalue(L, 4);
    lua_call(L, 2, 0);
  } else {
    ui::host_set(L, id, lua::to_view(L, 2), 4);
  }
  return 0;
}

// Stack: 1 waiting record, 2 whether the download succeeded, 3 file name,
// 4 saved path.
int serve_waiter(lua_State* L) {
  if (push_raw(L, 1, "callback") != LUA_TNIL) {
    const bool ok = lua_toboolean(L, 2);
    if (ok && push_raw(L, 1, "name") != LUA_TNIL) {
      cache_data(L).named[lua::to_text(L, -1)] = lua::to_text(L, 4);
    }
    lua_settop(L, 5);
    lua_pushinteger(L, ok ? 0 : 1);
    if (ok) lua_pushvalue(L, 4);
    lua_call(L, ok ? 2 : 1, 0);
    return 0;
  }
  if (!lua_toboolean(L, 2)) return 0;  // the control keeps what it had
  lua_settop(L, 4);
  push_raw(L, 1, "control");
  push_raw(L, 1, "property");
  push_raw(L, 1, "url");
  if (!still_wanted(L, 5, 6, 7)) return 0;  // a newer value was bound meanwhile
  lua_settop(L, 4);
  lua_pushcfunction(L, lua::fn<show_file>);
  push_raw(L, 1, "control");
  push_raw(L, 1, "property");
  push_raw(L, 1, "setter");
  lua_pushvalue(L, 3);
  lua_call(L, 4, 0);
  return 0;
}

// The end of a download, on the frame loop. Stack: 1 key, 2 transport
// code, 3 status, 4 whether the file was written.
int finish_download(lua_State* L) {
  auto& cache = cache_data(L);
  auto it = cache.pending.find(lua::to_view(L, 1));
  if (it == cache.pending.end()) return 0;
  Pending pending = std::move(it->second);
  cache.pending.erase(it);
  const auto code = lua_tointeger(L, 2);
  const auto status = lua_tointeger(L, 3);
  const bool ok = code == 0 && status == 200 && lua_toboolean(L, 4);
  const std::string path = saved_path(L, pending.file);
  if (ok) {
    cache.files[lua::to_text(L, 1)] = pending.file;
    cache.by_url[pending.url] = pending.file;
  }

  lua_settop(L, 4);
  bool runs = false, gets = false;
  for (int slot : pending.waiters) {
    cache.anchors.take(L, slot);
    (push_raw(L, -1, "callback") != LUA_TNIL ? gets : runs) = true;
    lua_pop(L, 1);
  }
  const int first = 5;
  if (runs) {
    log_line(L, ok ? host::Level::info : host::Level::warn,
             ok ? "下载图片完成, url " + bracketed(pending.url) + ", 缓存 " + bracketed(pending.file) + "."
                : "下载图片失败, url " + bracketed(pending.url));
  }
  if (gets) {
    if (ok) {
      log_line(L, host::Level::debug, "cache.get 成功, url" + bracketed(pending.url));
    } else {
      log_line(L, host::Level::warn, "cache.get 失败, url" + bracketed(pending.url) + ", code" +
                                         bracketed(std::to_string(code)) + " status" +
                                         bracketed(std::to_string(status)) + ", save_path" + bracketed(path));
    }
  }
  // Each waiter runs guarded: one failing leaves the others served.
  const int last = lua_gettop(L);
  for (int i = first; i <= last; ++i) {
    lua_pushcfunction(L, lua::fn<serve_waiter>);
    lua_pushvalue(L, i);
    lua_pushboolean(L, ok);
    lua::push(L, pending.file);
    lua::push(L, path);
    guarded_call(L, 4, Report::traceback);
  }
  return 0;
}

// Joins the download of the URL at `url` with the waiting record on top
// (popped), starting it when none is under way.
void wait_for(lua_State* L, int url) {
  auto& cache = cache_data(L);
  const std::string text = lua::to_text(L, url);
  const std::string key = image_cache::key_of(text);
  const int slot = cache.anchors.hold(L, -1);
  lua_pop(L, 1);
  if (auto it = cache.pending.find(key); it != cache.pending.end()) {
    it->second.waiters.push_back(slot);
    return;
  }
  auto& state = host::ScriptState::of(L);
  Pending& pending = cache.pending[key];
  pending.url = text;
  pending.file = image_cache::file_name_of(text);
  pending.waiters.push_back(slot);
  host::ScriptState* owner = &state;
  pending.request = host::download(
      state.services().http, state.services().files, text, relative_path(pending.file),
      [owner, key](host::HttpResponse response) {
        lua_State* main = owner->lua();
        if (!lua_checkstack(main, 6)) return;
        lua_pushcfunction(main, lua::fn<finish_download>);
        lua::push(main, key);
        lua_pushinteger(main, response.code);
        lua_pushinteger(main, response.status);
        lua_pushboolean(main, !response.file.empty());
        guarded_call(main, 4, Report::traceback);
      });
}

// ---- the module's functions ------------------------------------------------

// test (property name, value)
int cache_test(lua_State* L) {
  lua_pushboolean(L, image_cache::is_image_url(L, 1, 2));
  return 1;
}

// run (control, property, URL, setter)
int cache_run(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkstring(L, 2);
  luaL_checkstring(L, 3);
  const std::string url = lua::to_text(L, 3);
  set_wanted(L, 1, 2, 3);
  auto& cache = cache_data(L);
  auto it = cache.by_url.find(url);
  log_line(L, host::Level::info,
           "avator name lower\t" + (it != cache.by_url.end() ? it->second : image_cache::file_name_of(url)));
  if (it != cache.by_url.end()) {
    lua_settop(L, 4);
    lua_pushcfunction(L, lua::fn<show_file>);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 4);
    lua::push(L, it->second);
    lua_call(L, 4, 0);
    return 0;
  }
  lua_createtable(L, 0, 4);
  lua_pushvalue(L, 1);
  set_raw(L, -2, "control");
  lua_pushvalue(L, 2);
  set_raw(L, -2, "property");
  lua_pushvalue(L, 3);
  set_raw(L, -2, "url");
  if (lua_isfunction(L, 4)) {
    lua_pushvalue(L, 4);
    set_raw(L, -2, "setter");
  }
  wait_for(L, 3);
  return 0;
}

// get (URL, callback, name)
int cache_get(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  const std::string_view url = lua::to_view(L, 1);
  auto& cache = cache_data(L);
  if (auto it = cache.by_url.find(url); it != cache.by_url.end()) {
    const std::string path = saved_path(L, it->second);
    if (!lua_isnoneornil(L, 3)) cache.named[lua::to_text(L, 3)] = path;
    lua_pushvalue(L, 2);
    lua_pushinteger(L, 0);
    lua::push(L, path);
    return lua::call<lua::no_results>(L, 2, 0, 0);
  }
  if (!cache.pending.contains(image_cache::key_of(url))) {
    log_line(L, host::Level::info, "cache.get 请求url" + bracketed(url));
  }
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, 2);
  set_raw(L, -2, "callback");
  if (!lua_isnoneornil(L, 3)) {
    lua_pushvalue(L, 3);
    set_raw(L, -2, "name");
  }
  wait_for(L, 1);
  return 0;
}

// get_by_name (name): the saved path under a caller's name or a URL's key.
int cache_get_by_name(lua_State* L) {
  luaL_checkstring(L, 1);
  const std::string name = lua::to_text(L, 1);
  auto& cache = cache_data(L);
  if (auto it = cache.named.find(name); it != cache.named.end()) {
    lua::push(L, it->second);
    return 1;
  }
  if (auto it = cache.files.find(name); it != cache.files.end()) {
    lua::push(L, saved_path(L, it->second));
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"test", lua::fn<cache_test>},
    {"run", lua::fn<cache_run>},
    {"get", lua::fn<cache_get>},
    {"get_by_name", lua::fn<cache_get_by_name>},
    {nullptr, nullptr},
};

}  // namespace

namespace image_cache {

bool is_image_url(lua_State* L, int property, int value) {
  return lua_type(L, property) == LUA_TSTRING && lua_type(L, value) == LUA_TSTRING &&
         is_image_url(lua::to_view(L, property), lua::to_view(L, value));
}

void run(lua_State* L, int control, int property, int url) {
  control = lua_absindex(L, control);
  property = lua_absindex(L, property);
  url = lua_absindex(L, url);
  lua_pushcfunction(L, lua::fn<cache_run>);
  lua_pushvalue(L, control);
  lua_pushvalue(L, property);
  lua_pushvalue(L, url);
  lua_call(L, 3, 0);
}

void forget(lua_State* L, int control, int property) {
  // Only an image property ever waits for a download (a cheap test on the
  // path of every bound write).
  if (lua_type(L, property) != LUA_TSTRING || lua::to_view(L, property) != "image") return;
  lua_pushnil(L);
  set_wanted(L, control, property, -1);
  lua_pop(L, 1);
}

}  // namespace image_cache

int open_image_cache(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  cache_data(L).http = &state.services().http;
  state.services().files.add_resource_path(image_cache::kFolder);
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace framework
