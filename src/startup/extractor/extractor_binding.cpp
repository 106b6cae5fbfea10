#include "startup/extractor/extractor_binding.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/json/json.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lobby/ip/ip_binding.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/extractor/cache_entries.hpp"
#include "updater/host_calls/host_calls.hpp"
#include "updater/progress/progress_binding.hpp"
#include "updater/service/package_rows.hpp"
#include "updater/support/update_folder.hpp"

namespace startup {

namespace {

using host::Level;

constexpr char kMethodsKey = 0;
constexpr const char* kArchive = "Res.pak";
constexpr const char* kTagName = "EXATRACT_TAG.JSON";
constexpr const char* kVersionName = "VERSION.JSON";
// The version file copied out of the archive waits here until every
// package is unpacked.
constexpr const char* kStagedVersionName = "VERSION.JSON.extracting";

host::Files& files(lua_State* L) { return host::ScriptState::of(L).services().files; }
void log(lua_State* L, Level level, const std::string& text) { framework::log_line(L, level, text); }

// The archive: the app folder the host names, and "Res.pak"; nothing on a
// host that names none.
std::optional<std::string> archive_path(lua_State* L) {
  const host::Programs* programs = host::ScriptState::of(L).services().programs;
  if (!programs) return std::nullopt;
  return programs->app_folder() + kArchive;
}

// The update folder and the address it is named after, both from what the
// host set; nothing for a state without an acceptable, non-empty address.
struct Place {
  std::string folder;   // "Update/<address>"
  std::string address;  // <address>
  std::string archive;
};

std::optional<Place> place(lua_State* L) {
  auto folder = updater::update_folder(L);
  auto archive = archive_path(L);
  if (!folder || !archive) return std::nullopt;
  return Place{std::move(*folder), lobby::entrance_address(L), std::move(*archive)};
}

Place checked_place(lua_State* L) {
  auto found = place(L);
  if (!found) lua::raise(L, "the state has no acceptable entrance address or no app folder");
  return std::move(*found);
}

// ---- the overlay and the progress ------------------------------------------------

// Sets `field` of the overlay's bind interface to the value on top (popped).
void write_overlay(lua_State* L, const char* field) {
  updater::push_progress_overlay(L);
  lua_insert(L, -2);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

void show_overlay(lua_State* L, bool on) {
  lua_pushboolean(L, on);
  write_overlay(L, "show");
}

void set_status(lua_State* L, const std::string& text) {
  lua::push(L, text);
  write_overlay(L, "status");
}

double current_of(lua_State* L, int self) {
  lua_getfield(L, self, "current_progress");
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return std::isfinite(value) ? value : 0.0;
}

void set_progress(lua_State* L, int self, double value) {
  lua_pushnumber(L, value);
  lua_setfield(L, self, "current_progress");
  lua_pushnumber(L, value);
  write_overlay(L, "progress");
}

double checked_fraction(lua_State* L, int index) {
  const double value = luaL_checknumber(L, index);
  luaL_argcheck(L, std::isfinite(value), index, "a finite number expected");
  return value;
}

int m_status(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkstring(L, 2);
  set_status(L, lua::to_text(L, 2));
  return 0;
}

int m_progress(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_progress(L, 1, checked_fraction(L, 2));
  return 0;
}

int m_step(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_progress(L, 1, current_of(L, 1) + checked_fraction(L, 2));
  return 0;
}

int m_current(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushnumber(L, current_of(L, 1));
  return 1;
}

// ---- the tag file ------------------------------------------------------------------

std::string tag_file(const Place& p) { return p.folder + "/" + kTagName; }

bool extracted(lua_State* L, const Place& p) { return files(L).read(tag_file(p)).code == 0; }

int m_tag_file(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (const auto p = place(L)) lua::push(L, tag_file(*p));
  else lua_pushnil(L);
  return 1;
}

int m_write_tag_file(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  files(L).write(tag_file(checked_place(L)), "extracted");
  return 0;
}

int m_extracted(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const auto p = place(L);
  lua_pushboolean(L, p && extracted(L, *p));
  return 1;
}

// ---- the version step ------------------------------------------------------------

std::string staged_version(const Place& p) { return p.folder + "/" + kStagedVersionName; }

// Copies the archive's version file of the address out, to wait beside its
// place until the packages are unpacked.
bool extract_version(lua_State* L, const Place& p) {
  const std::string from = p.address + "/" + kVersionName;
  const std::string to = p.folder + "/" + kVersionName;
  log(L, Level::info, "释放文件 " + from + " => " + to + " ... ");
  files(L).remove(staged_version(p));
  if (files(L).copy_archive_entry(p.archive, from, staged_version(p)) != 0) {
    log(L, Level::warn, "释放 " + from + " 失败");
    return false;
  }
  return true;
}

// The waiting version file into its place.
bool place_version(lua_State* L, const Place& p) {
  if (files(L).rename(staged_version(p), p.folder + "/" + kVersionName)) return true;
  log(L, Level::warn, "释放 " + p.address + "/" + kVersionName + " 失败");
  return false;
}

int m_extract_version_info(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushboolean(L, extract_version(L, checked_place(L)));
  return 1;
}

// ---- the cache step ----------------------------------------------------------------

struct Listed {
  std::string name;
  std::optional<std::string> folder;  // nothing when the value is no text
};

// The decoded MAP_PATH.JSON object on top: its members, by name.
std::vector<Listed> listed_packages(lua_State* L) {
  std::vector<Listed> listed;
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    if (lua_type(L, -2) == LUA_TSTRING) {
      Listed one{lua::to_text(L, -2), std::nullopt};
      if (lua_type(L, -1) == LUA_TSTRING) one.folder = lua::to_text(L, -1);
      listed.push_back(std::move(one));
    }
    lua_pop(L, 1);
  }
  std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
  return listed;
}

bool json_object_text(std::string_view text) {
  const auto at = text.find_first_not_of(" \t\r\n");
  return at != std::string_view::npos && text[at] == '{';
}

// Reads and decodes MAP_PATH.JSON into the object's `map_path` and pushes
// it; false (nothing pushed) when it is unreadable or no object.
bool read_map_path(lua_State* L, const Place& p) {
  const auto read = files(L).read_cache(p.address + "/MAP_PATH.JSON");
  bool decoded = false;
  if (read.code == 0 && json_object_text(read.content)) {
    try {
      framework::json::decode(L, read.content);
      decoded = lua_istable(L, -1);
      if (!decoded) lua_pop(L, 1);
    } catch (const framework::json::ReadError&) {
      decoded = false;
    }
  }
  if (!decoded) {
    log(L, Level::warn, "释放 MAP_PATH.JSON 失败");
    return false;
  }
  lua_pushvalue(L, -1);
  lua_setfield(L, 1, "map_path");
  log(L, Level::info, "释放路径 : ");
  log(L, Level::info, read.content);
  return true;
}

// Sets the object's `entry_dict`: each package cache found, by the name the
// entry spells.
void set_entry_dict(lua_State* L, const std::map<std::string, extractor::PackageCache>& index) {
  lua_createtable(L, 0, static_cast<int>(std::min<std::size_t>(index.size(), 1 << 16)));
  for (const auto& [key, cache] : index) {
    lua_createtable(L, 0, 2);
    lua::push(L, cache.path);
    lua_setfield(L, -2, "path");
    lua::push(L, cache.version);
    lua_setfield(L, -2, "version");
    lua::push(L, cache.package);
    lua_insert(L, -2);
    lua_rawset(L, -3);
  }
  lua_setfield(L, 1, "entry_dict");
}

// One package to copy and unpack.
struct Job {
  std::string name;    // as MAP_PATH.JSON spells it
  std::string folder;  // its install folder, relative to the update folder
  std::string entry;   // the archive entry
  std::string version;
};

// Pushes the plan: a list of {name, folder, entry, version}; false (nothing
// pushed) when the step fails before any copy.
bool push_plan(lua_State* L, const Place& p, double& share) {
  if (!read_map_path(L, p)) return false;
  const std::vector<Listed> listed = listed_packages(L);
  lua_pop(L, 1);
  const std::vector<std::string> entries = files(L).archive_entries(p.archive);
  if (entries.empty()) {
    log(L, Level::error, "pak 里不包含任何文件");
    return false;
  }
  for (const auto& entry : entries) log(L, Level::info, "entry : " + entry);
  const auto index = extractor::cache_index(entries, p.address);
  set_entry_dict(L, index);
  std::vector<Job> jobs;
  for (const auto& one : listed) {
    const auto found = index.find(extractor::lower(one.name));
    if (found == index.end()) continue;
    if (!updater::safe_name(one.name) || !one.folder || !updater::safe_relative_path(*one.folder)) {
      log(L, Level::error, "MAP_PATH.JSON names an unsafe package or folder: " + one.name);
      return false;
    }
    jobs.push_back({one.name, *one.folder, found->second.path, found->second.version});
  }
  share = listed.empty() ? 0.0 : 0.5 / static_cast<double>(listed.size());
  lua_createtable(L, static_cast<int>(std::min<std::size_t>(jobs.size(), 1 << 16)), 0);
  lua_Integer at = 0;
  for (const auto& job : jobs) {
    lua_createtable(L, 4, 0);
    for (const std::string* text : {&job.name, &job.folder, &job.entry, &job.version}) {
      lua::push(L, *text);
      lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
    }
    lua_rawseti(L, -2, ++at);
  }
  return true;
}

// The slots of the cache step: the object, the plan, one package's share of
// the bar, the package at work, the progress kept before its unpack.
enum Slot { kSelf = 1, kPlan, kShare, kIndex, kKept, kSlots = kKept };

std::string job_text(lua_State* L, lua_Integer index, lua_Integer field) {
  lua_rawgeti(L, kPlan, index);
  lua_rawgeti(L, -1, field);
  std::string text = lua::to_text(L, -1);
  lua_pop(L, 2);
  return text;
}

std::string cache_file(const Place& p, lua_State* L, lua_Integer index) {
  return p.folder + "/cache/maps/" + job_text(L, index, 1) + "/" + job_text(L, index, 4);
}

// After an unpack ([slots..., code, message]): false when it failed.
bool unpacked(lua_State* L) {
  const bool ok = lua_isinteger(L, kSlots + 1) && lua_tointeger(L, kSlots + 1) == 0;
  lua_settop(L, kSlots);
  const Place p = checked_place(L);
  const lua_Integer index = lua_tointeger(L, kIndex);
  if (!ok) {
    log(L, Level::error, "解压文件 " + cache_file(p, L, index) + " 失败");
    return false;
  }
  set_progress(L, kSelf, lua_tonumber(L, kKept) + lua_tonumber(L, kShare));
  return true;
}

int cache_k(lua_State* L, int status, lua_KContext ctx);

// Copies and unpacks the packages of the plan from the one after the
// current on; a continuation re-enters this loop, so no package adds a C
// frame.
int next_packages(lua_State* L) {
  const Place p = checked_place(L);
  for (;;) {
    const lua_Integer index = lua_tointeger(L, kIndex) + 1;
    if (index > static_cast<lua_Integer>(lua_rawlen(L, kPlan))) {
      lua_pushboolean(L, true);
      return 1;
    }
    lua_pushinteger(L, index);
    lua_replace(L, kIndex);
    const std::string entry = job_text(L, index, 3);
    const std::string cache = cache_file(p, L, index);
    log(L, Level::info, "释放文件 " + entry + " => " + cache + " ...");
    if (files(L).copy_archive_entry(p.archive, entry, cache) != 0) {
      log(L, Level::error, "释放 " + entry + " 失败");
      lua_pushboolean(L, false);
      return 1;
    }
    set_progress(L, kSelf, current_of(L, kSelf) + lua_tonumber(L, kShare));
    const std::string folder = p.folder + "/" + job_text(L, index, 2) + "/" + extractor::lower(job_text(L, index, 1));
    log(L, Level::info, "解压文件 " + cache + " => " + folder + " ...");
    lua_pushnumber(L, current_of(L, kSelf));
    lua_replace(L, kKept);
    files(L).remove(folder);
    lua_pushcfunction(L, lua::fn<updater::host_calls::unzip>);
    lua::push(L, cache);
    lua::push(L, folder);
    lua_callk(L, 2, 2, 1, &lua::continuation<cache_k>);
    if (!unpacked(L)) {
      lua_pushboolean(L, false);
      return 1;
    }
  }
}

int cache_k(lua_State* L, int, lua_KContext) {
  if (!unpacked(L)) {
    lua_pushboolean(L, false);
    return 1;
  }
  return next_packages(L);
}

int m_extract_cache(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  const Place p = checked_place(L);
  double share = 0;
  if (!push_plan(L, p, share)) {
    lua_pushboolean(L, false);
    return 1;
  }
  lua_pushnumber(L, share);
  lua_pushinteger(L, 0);
  lua_pushnumber(L, 0);
  return next_packages(L);
}

// ---- run -------------------------------------------------------------------------

int run_k(lua_State* L, int, lua_KContext step) {
  if (step == 0) {
    if (!framework::platform_is(L, "is_mobile")) {
      log(L, Level::info, "非移动平台，不需要释放文件");
      return 0;
    }
    if (!files(L).offers_archive_copy() || !archive_path(L)) {
      log(L, Level::info, "旧版本，不支持释放 pak 资源");
      return 0;
    }
    const auto p = place(L);
    if (!p) {
      log(L, Level::warn, "没有可用的服务器地址, 不释放 pak 资源");
      return 0;
    }
    if (extracted(L, *p)) {
      log(L, Level::info, "已经释放过 pak 里的资源了");
      return 0;
    }
    lua::push(L, p->archive);
    lua_setfield(L, 1, "pak");
    log(L, Level::info, "====================== 释放文件开始 ========================");
    show_overlay(L, true);
    set_progress(L, 1, 0);
    set_status(L, "正在释放资源 (不消耗流量) ...");
    if (!extract_version(L, *p)) {
      log(L, Level::warn, "释放版本信息失败");
      show_overlay(L, false);
      return 0;
    }
    lua_settop(L, 1);
    lua_pushcfunction(L, lua::fn<m_extract_cache>);
    lua_pushvalue(L, 1);
    return lua::call<run_k>(L, 1, 1, 1);
  }
  const bool ok = lua_toboolean(L, -1);
  lua_settop(L, 1);
  const Place p = checked_place(L);
  if (!ok) {
    files(L).remove(staged_version(p));
    log(L, Level::warn, "释放缓存失败");
    show_overlay(L, false);
    return 0;
  }
  if (!place_version(L, p)) {
    log(L, Level::warn, "释放版本信息失败");
    show_overlay(L, false);
    return 0;
  }
  files(L).write(tag_file(p), "extracted");
  set_status(L, "释放资源完成");
  set_progress(L, 1, 1);
  show_overlay(L, false);
  log(L, Level::info, "====================== 释放文件完成 ========================");
  return 0;
}

int m_run(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  return run_k(L, LUA_OK, 0);
}

const luaL_Reg kMethods[] = {{"run", lua::fn<m_run>},
                             {"tag_file", lua::fn<m_tag_file>},
                             {"write_tag_file", lua::fn<m_write_tag_file>},
                             {"extracted", lua::fn<m_extracted>},
                             {"extract_version_info", lua::fn<m_extract_version_info>},
                             {"extract_cache", lua::fn<m_extract_cache>},
                             {"status", lua::fn<m_status>},
                             {"progress", lua::fn<m_progress>},
                             {"step", lua::fn<m_step>},
                             {"current", lua::fn<m_current>},
                             {nullptr, nullptr}};

void push_methods_metatable(lua_State* L) {
  if (framework::push_kept(L, &kMethodsKey)) return;
  lua_createtable(L, 0, 1);
  lua_createtable(L, 0, 10);
  lua::set_functions(L, kMethods);
  lua_setfield(L, -2, "__index");
  framework::keep(L, &kMethodsKey);
}

// () -> a new extractor.
int make_extractor(lua_State* L) {
  lua_createtable(L, 0, 4);
  if (const auto archive = archive_path(L)) {
    lua::push(L, *archive);
    lua_setfield(L, -2, "pak");
  }
  lua_newtable(L);
  lua_setfield(L, -2, "map_path");
  lua_newtable(L);
  lua_setfield(L, -2, "entry_dict");
  lua_pushnumber(L, 0);
  lua_setfield(L, -2, "current_progress");
  push_methods_metatable(L);
  lua_setmetatable(L, -2);
  return 1;
}

}  // namespace

int open_extractor(lua_State* L) {
  lua_pushcfunction(L, lua::fn<make_extractor>);
  return 1;
}

}  // namespace startup
