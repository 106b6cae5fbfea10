// The version manager: one object per state over the update folder's
// version file. Its `table` is a Lua table scripts read and change; the
// methods work on it in place. The file is reached through the host's file
// service from here, so the game-state sandbox, which replaces the
// script-visible file functions later, does not confine it; in a game state
// the folder must lie in the update folder, so a map's scripts cannot write
// the file elsewhere.
#include "updater/local_version/local_version_binding.hpp"

#include <limits>
#include <optional>
#include <string>

#include "framework/json/json.hpp"
#include "framework/module_names.hpp"
#include "framework/path/path_binding.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lobby/ip/ip_binding.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "updater/local_version/local_version.hpp"

namespace updater {

namespace lv = local_version;

namespace {

constexpr char kObjectKey = 0;  // the single object, kept by address

struct VersionState {
  std::optional<std::string> folder;  // of the last load
};

VersionState& version_state(lua_State* L) { return host::ScriptState::of(L).data<VersionState>(); }

host::ScriptState& script_state(lua_State* L) { return host::ScriptState::of(L); }

void info(lua_State* L, const std::string& text) { framework::log_line(L, host::Level::info, text); }

void push_lower(lua_State* L, std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  lua::push(L, text);
}

// The object's `table` (raw), pushed; raises when it is not a table.
int push_table(lua_State* L, int self) {
  luaL_checktype(L, self, LUA_TTABLE);
  lua_pushliteral(L, "table");
  if (lua_rawget(L, self) != LUA_TTABLE) lua::raise(L, "version_manager.table is not a table");
  return lua_gettop(L);
}

void mark(lua_State* L, std::string_view package) {
  script_state(L).services().files.write_flagged(package, "0");
}

std::string version_file(const std::string& folder) { return folder + "/" + std::string(lv::kFileName); }

const std::string& loaded_folder(lua_State* L, const char* operation) {
  const auto& folder = version_state(L).folder;
  if (!folder) lua::raise(L, std::string("version_manager.") + operation + " before load");
  return *folder;
}

// Pushes the value of `text` as the JSON reader reads it, or nothing (false)
// when it does not read as an object or an array.
bool decode_guarded(lua_State* L, std::string_view text) {
  try {
    framework::json::decode(L, text);
  } catch (const framework::json::ReadError&) {
    return false;
  }
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

// The text of the version file of the folder, or the resource archive's
// copy where the state may read it; nothing when neither can be read.
std::optional<std::string> read_versions(lua_State* L, const std::string& folder) {
  auto& state = script_state(L);
  auto& files = state.services().files;
  if (auto read = files.read(version_file(folder)); read.code == 0) return std::move(read.content);
  // The resource archive's copy: never from a game state, whose sandbox
  // takes that read away, and only with an entrance address.
  if (state.info().kind == host::StateKind::game) return std::nullopt;
  const std::string ip = lobby::entrance_address(L);
  if (ip.empty()) return std::nullopt;
  const std::string name = ip + "-" + std::string(lv::kFileName);
  info(L, "从 " + name + " 中获取版本信息 :");
  auto cached = files.read_cache(name);
  if (cached.code != 0) {
    info(L, "pak里不存在版本信息文件");
    return std::nullopt;
  }
  info(L, cached.content);
  return std::move(cached.content);
}

void push_whole(lua_State* L, double version) {
  const double floored = lv::whole(version);
  if (floored >= static_cast<double>(std::numeric_limits<lua_Integer>::min()) &&
      floored < -static_cast<double>(std::numeric_limits<lua_Integer>::min())) {
    lua_pushinteger(L, static_cast<lua_Integer>(floored));
  } else {
    lua_pushnumber(L, floored);
  }
}

// The number at `index` floored, 0 for what is not a number.
void push_whole_at(lua_State* L, int index) {
  int is_number = 0;
  const lua_Number value = lua_tonumberx(L, index, &is_number);
  push_whole(L, is_number ? value : 0);
}

// ---- methods -----------------------------------------------------------------

// path(self) -> the version file's path value.
int vm_path(lua_State* L) {
  framework::push_path_value(L, version_file(loaded_folder(L, "path")));
  return 1;
}

// load(self, folder)
int vm_load(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  std::string folder = framework::path_or_text(L, 2);
  auto& state = script_state(L);
  if (state.info().kind == host::StateKind::game &&
      !lv::inside_update_folder(state.services().files.root(), folder)) {
    lua::raise(L, "version folder [" + folder + "] is outside the update folder");
  }
  version_state(L).folder = folder;
  const auto text = read_versions(L, folder);
  if (!text || !decode_guarded(L, *text)) {
    if (text) framework::log_line(L, host::Level::warn, "解析 version.json 失败，重新下载资源");
    lua_newtable(L);
  }
  const int table = lua_gettop(L);
  lua_pushvalue(L, table);
  lua_setfield(L, 1, "table");
  lua_pushnil(L);
  while (lua_next(L, table)) {
    if (lua_type(L, -2) == LUA_TSTRING) {
      mark(L, lua::to_view(L, -2));
      if (lua_type(L, -1) == LUA_TNUMBER) {
        lua_createtable(L, 0, 2);
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, "client");
        lua_pushinteger(L, 0);
        lua_setfield(L, -2, "server");
        lua_pushvalue(L, -3);
        lua_insert(L, -2);
        lua_rawset(L, table);
      }
    }
    lua_pop(L, 1);
  }
  return 0;
}

// save(self)
int vm_save(lua_State* L) {
  const std::string path = version_file(loaded_folder(L, "save"));
  const int table = push_table(L, 1);
  const std::string text = framework::json::encode(L, table);
  if (script_state(L).services().files.write(path, text) != 0) {
    lua::raise(L, "write local_version failed. path[" + path + "], data[" + text + "]");
  }
  return 0;
}

// Whether `name` is this platform's installer package (the current
// `binary` of the platform module, lower-cased).
bool is_installer(lua_State* L, std::string_view name) {
  script_state(L).load_module(L, framework::module_names::platform);
  lua_getfield(L, -1, "binary");
  lua_call(L, 0, 1);
  bool installer = false;
  if (lua_type(L, -1) == LUA_TSTRING) {
    push_lower(L, std::string(lua::to_view(L, -1)));
    installer = lua::to_view(L, -1) == name;
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
  return installer;
}

// get(self, name, is_server) -> version, suffix
int vm_get(lua_State* L) {
  const std::string name(lua::check_view(L, 2));
  const bool server = lua_toboolean(L, 3);
  const int table = push_table(L, 1);
  if (is_installer(L, name)) {
    push_whole(L, script_state(L).services().app.version());
    lua::push(L, lv::kClient);
    return 2;
  }
  lua::push(L, name);
  if (lua_rawget(L, table) != LUA_TTABLE) {
    lua_pushinteger(L, 0);
    lua::push(L, server ? lv::kServer : lv::kClient);
    return 2;
  }
  const int record = lua_gettop(L);
  if (server) {
    lua::push(L, lv::kServer);
    lua_rawget(L, record);
    push_whole_at(L, -1);
    lua::push(L, lv::kServer);
    return 2;
  }
  lua_pushnil(L);
  while (lua_next(L, record)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua::to_view(L, -2) != lv::kServer) {
      push_whole_at(L, -1);
      lua_pushvalue(L, -3);
      return 2;
    }
    lua_pop(L, 1);
  }
  lua_pushinteger(L, 0);
  lua::push(L, lv::kClient);
  return 2;
}

// set(self, name, version, suffix)
int vm_set(lua_State* L) {
  const std::string name(lua::check_view(L, 2));
  const lua_Number version = luaL_checknumber(L, 3);
  const std::string suffix(lua::check_view(L, 4));
  const int table = push_table(L, 1);
  lua::push(L, name);
  if (lua_rawget(L, table) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua::push(L, name);
    lua_pushvalue(L, -2);
    lua_rawset(L, table);
  }
  const int record = lua_gettop(L);
  if (suffix == lv::kServer) {
    lua::push(L, lv::kServer);
    push_whole(L, version);
    lua_rawset(L, record);
  } else {
    lua_createtable(L, 0, 2);
    lua::push(L, suffix);
    push_whole(L, version);
    lua_rawset(L, -3);
    lua::push(L, lv::kServer);
    if (lua_rawget(L, record) != LUA_TNIL) {
      lua::push(L, lv::kServer);
      lua_insert(L, -2);
      lua_rawset(L, -3);
    } else {
      lua_pop(L, 1);
    }
    lua::push(L, name);
    lua_insert(L, -2);
    lua_rawset(L, table);
  }
  mark(L, name);
  return 0;
}

const luaL_Reg kMethods[] = {
    {"path", lua::fn<vm_path>}, {"load", lua::fn<vm_load>}, {"save", lua::fn<vm_save>},
    {"get", lua::fn<vm_get>},   {"set", lua::fn<vm_set>},   {nullptr, nullptr},
};

}  // namespace

int open_local_version(lua_State* L) {
  if (framework::push_kept(L, &kObjectKey)) return 1;
  auto& state = script_state(L);
  std::optional<std::string> packet_suffix;
  if (state.services().args.has("packet_suffix")) packet_suffix = state.services().args.value("packet_suffix");
  const std::string suffix = lv::client_suffix(framework::platform_is(L, "is_mobile"), packet_suffix);
  lua_createtable(L, 0, 8);
  lua_newtable(L);
  lua_setfield(L, -2, "table");
  lua::push(L, suffix);
  lua_setfield(L, -2, "global_client_suffix");
  lua::set_functions(L, kMethods);
  framework::keep(L, &kObjectKey);
  info(L, "global_client_suffix: " + suffix);
  return 1;
}

}  // namespace updater
