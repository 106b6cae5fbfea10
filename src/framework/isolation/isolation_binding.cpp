#include "framework/isolation/isolation_binding.hpp"

#include <string>
#include <vector>

#include "framework/argv/argv_binding.hpp"
#include "framework/isolation/sandbox_paths.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

namespace iso = isolation;

struct Sandbox {
  std::string folder;    // the map's user-data folder
  bool windows = false;  // the platform's answer when the sandbox loaded
  bool confined = false;
};

Sandbox& sandbox(lua_State* L) { return host::ScriptState::of(L).data<Sandbox>(); }

// The resolved form of a path a script gave; raises when refused.
std::string resolve(lua_State* L, const std::string& path) {
  const Sandbox& box = sandbox(L);
  const bool debug = editor_debugging(L);
  iso::Resolved resolved = iso::resolve_path(path, box.folder, debug, box.windows);
  if (!resolved.error.empty()) lua::raise(L, resolved.error);
  if (!debug && iso::leads_out(box.folder, path)) {
    lua::raise(L, "path [" + path + "] leads out of the user-data folder");
  }
  return resolved.path;
}

// The resolved form of the path argument at `index`; raises when refused.
std::string resolve_arg(lua_State* L, int index) { return resolve(L, std::string(lua::check_view(L, index))); }

// The operations of the host's file library that a game state keeps,
// confined. Those with a failure line log it when the host's result is not
// the success value.
enum class Success { zero, yes, unchecked };

struct Confined {
  const char* name;
  int paths;
  Success success;
  const char* failure;
  int most_results;  // -1: every result
};

constexpr Confined kConfined[] = {
    {"write", 1, Success::zero, "io.write failed, full path[%s], error_code[%s]", -1},
    {"read", 1, Success::zero, "io.read failed, full path[%s], error_code[%s]", 2},
    {"copy", 2, Success::yes, "io.copy failed, from path[%s], to path[%s] error_code[%s]", -1},
    {"rename", 2, Success::yes, "io.rename failed, from path[%s], to path[%s] error_code[%s]", -1},
    {"remove", 1, Success::zero, "io.remove failed, full path[%s], error_code[%s]", -1},
    {"copy_to_folder", 2, Success::yes,
     "io.copy_to_folder failed, from path[%s], to path[%s] error_code[%s]", -1},
    {"create_dir", 1, Success::yes, "io.create_dir failed, full path[%s], error_code[%s]", -1},
    {"exist_dir", 1, Success::unchecked, nullptr, -1},
    {"exist_file", 1, Success::unchecked, nullptr, -1},
    {"walk_dir", 1, Success::unchecked, nullptr, -1},
    {"list", 1, Success::unchecked, nullptr, -1},
    {"attribute_type", 1, Success::unchecked, nullptr, -1},
    {"file_time", 1, Success::unchecked, nullptr, -1},
    {"md5", 1, Success::unchecked, nullptr, -1},
    {"unzip", 2, Success::unchecked, nullptr, -1},
    {"apply_patch", 3, Success::unchecked, nullptr, -1},
};

// The entries a game state's file library loses.
constexpr const char* kRemoved[] = {
    "walk_resource_dir", "walk_absolute_dir", "popen", "check_resource_dir",
    "check_resource_file", "deserialize", "serialize", "is_serializing", "read_cache",
    "read_pak_entries", "extract_pak", "extract_pak_file", "copy_cache_file", "download_file",
    "add_resource_path", "remove_resource_path", "select_file", "select_files", "select_folder",
    "select_folder_new", "open_path_in_explorer", "show_file_in_explorer", "add_watch",
    "remove_watch", "empty_method", "get_package_path",
};
constexpr const char* kUpload = "upload_file";  // kept with the launch argument auto_test

constexpr const char* kRemovedOs[] = {"execute", "exit", "remove", "rename", "setlocale", "tmpname"};
constexpr const char* kRemovedDebug[] = {"getregistry", "getlocal",   "setlocal",    "getupvalue",
                                         "setupvalue",  "upvalueid",  "upvaluejoin", "sethook",
                                         "gethook",     "setuservalue"};

bool succeeded(lua_State* L, int index, Success success) {
  switch (success) {
    case Success::zero: return lua_type(L, index) == LUA_TNUMBER && lua_tonumber(L, index) == 0;
    case Success::yes: return lua_toboolean(L, index) != 0;
    case Success::unchecked: return true;
  }
  return true;
}

// Stack after the host's operation returned: the resolved paths, then its
// results.
int finish_confined(lua_State* L, int, lua_KContext ctx) {
  const Confined& op = kConfined[ctx];
  int results = lua_gettop(L) - op.paths;
  const int first = op.paths + 1;
  if (op.failure && !succeeded(L, first, op.success)) {
    const std::string result = results > 0 ? lua::to_text(L, first) : "nil";
    const std::string from(lua::to_view(L, 1));
    const std::string message = op.paths == 2
                                    ? iso::fill(op.failure, {from, lua::to_view(L, 2), result})
                                    : iso::fill(op.failure, {from, result});
    log_line(L, host::Level::error, message);
  }
  if (op.most_results >= 0 && results > op.most_results) {
    lua_settop(L, op.paths + op.most_results);
    results = op.most_results;
  }
  return results;
}

// upvalues: the host's own operation, the index of its row in kConfined.
int confined(lua_State* L) {
  const auto row = static_cast<lua_KContext>(lua_tointeger(L, lua_upvalueindex(2)));
  const Confined& op = kConfined[row];
  std::vector<std::string> resolved;
  for (int i = 1; i <= op.paths; ++i) {
    resolved.push_back(resolve_arg(L, i));
    lua::push(L, resolved.back());
    lua_replace(L, i);
  }
  const int nargs = lua_gettop(L);
  for (auto it = resolved.rbegin(); it != resolved.rend(); ++it) {
    lua::push(L, *it);
    lua_insert(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, op.paths + 1);
  return lua::call<finish_confined>(L, nargs, LUA_MULTRET, row);
}

// Puts the text-only form of the load mode at `index`.
void text_only_arg(lua_State* L, int index) {
  std::optional<std::string_view> mode;
  if (!lua_isnoneornil(L, index)) mode = lua::check_view(L, index);
  if (lua_gettop(L) < index) lua_settop(L, index);
  lua::push(L, iso::text_only_mode(mode));
  lua_replace(L, index);
}

// Calls the function in upvalue 1 with the stack as it is; returns all.
int call_original(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  return lua::call<lua::results_above>(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
}

// load(chunk, chunkname, mode, env)
int text_load(lua_State* L) {
  text_only_arg(L, 3);
  return call_original(L);
}

// loadfile(path, mode, env)
int confined_loadfile(lua_State* L) {
  lua::push(L, resolve_arg(L, 1));
  lua_replace(L, 1);
  text_only_arg(L, 2);
  return call_original(L);
}

// dofile(path), upvalue: the host's own loadfile.
int confined_dofile(lua_State* L) {
  const std::string path = resolve_arg(L, 1);
  lua_settop(L, 0);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua::push(L, path);
  lua_pushliteral(L, "t");
  lua_call(L, 2, 2);
  if (lua_isnil(L, 1)) return lua_error(L);
  lua_pop(L, 1);
  return lua::call<lua::results_above>(L, 0, LUA_MULTRET, 0);
}

// package.searchpath(name, path, sep, rep) in a game state: each candidate
// the path's templates give is resolved as the file library's paths are
// (refused the same way), and the first that names a file is returned as
// the template gave it, which the confined file library takes again.
int confined_searchpath(lua_State* L) {
  const std::string name(lua::check_view(L, 1));
  const std::string_view templates = lua::check_view(L, 2);
  const std::string_view sep = lua_isnoneornil(L, 3) ? std::string_view(".") : lua::check_view(L, 3);
  const std::string_view rep = lua_isnoneornil(L, 4) ? std::string_view("/") : lua::check_view(L, 4);
  std::string file_name = name;
  if (!sep.empty()) file_name = iso::replace_all(file_name, sep, rep);
  const auto& files = host::ScriptState::of(L).services().files;
  std::string tried;
  size_t begin = 0;
  while (begin <= templates.size()) {
    size_t end = templates.find(';', begin);
    if (end == std::string_view::npos) end = templates.size();
    const std::string_view piece = templates.substr(begin, end - begin);
    begin = end + 1;
    if (piece.empty()) continue;
    const std::string candidate = iso::replace_all(std::string(piece), "?", file_name);
    if (files.exist_file(resolve(L, candidate))) {
      lua::push(L, candidate);
      return 1;
    }
    tried += "\n\tno file '" + candidate + "'";
  }
  lua_pushnil(L);
  lua::push(L, tried);
  return 2;
}

// os.getenv in a game state: the process environment is not the map's.
int no_environment(lua_State* L) {
  lua_pushnil(L);
  return 1;
}

// The module loader's settings record behind its proxy; upvalue: the record.
int package_index(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(1));
  return 1;
}

int package_newindex(lua_State* L) {
  if (lua_type(L, 2) == LUA_TSTRING && lua::to_view(L, 2) == "path") {
    if (lua_type(L, 3) != LUA_TSTRING) lua::raise(L, "assertion failed!");
    if (auto piece = iso::refused_search_piece(lua::to_view(L, 3))) {
      lua::raise(L, "set package.path with an invalid string: " + *piece);
    }
  }
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_settable(L, lua_upvalueindex(1));
  return 0;
}

// Pushes the table the loader keeps under `name` (made when missing).
void push_loaded(lua_State* L, const char* name) {
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  luaL_getsubtable(L, -1, name);
  lua_remove(L, -2);
}

template <size_t N>
void remove_entries(lua_State* L, const char* library, const char* const (&names)[N]) {
  push_loaded(L, library);
  for (const char* name : names) {
    lua_pushnil(L);
    lua_setfield(L, -2, name);
  }
  lua_pop(L, 1);
}

// Replaces the global function `name` by a closure of `replacement` over it.
void wrap_global(lua_State* L, const char* name, lua_CFunction replacement) {
  lua_getglobal(L, name);
  lua_pushcclosure(L, replacement, 1);
  lua_setglobal(L, name);
}

void confine_files(lua_State* L, bool keep_upload) {
  push_loaded(L, "io");
  const int io = lua_gettop(L);
  for (size_t row = 0; row < std::size(kConfined); ++row) {
    if (lua_getfield(L, io, kConfined[row].name) == LUA_TNIL) {
      lua_pop(L, 1);
      continue;
    }
    lua_pushinteger(L, static_cast<lua_Integer>(row));
    lua_pushcclosure(L, lua::fn<confined>, 2);
    lua_setfield(L, io, kConfined[row].name);
  }
  lua_pop(L, 1);
  remove_entries(L, "io", kRemoved);
  if (!keep_upload) remove_entries(L, "io", {kUpload});
}

void confine_loading(lua_State* L) {
  // dofile goes through the host's own loadfile, taken before it changes.
  lua_getglobal(L, "loadfile");
  lua_pushcclosure(L, lua::fn<confined_dofile>, 1);
  lua_setglobal(L, "dofile");
  wrap_global(L, "loadfile", lua::fn<confined_loadfile>);
  wrap_global(L, "load", lua::fn<text_load>);
}

void proxy_package(lua_State* L) {
  push_loaded(L, LUA_LOADLIBNAME);
  const int real = lua_gettop(L);
  lua_pushnil(L);
  lua_setfield(L, real, "loadlib");
  lua_pushcfunction(L, lua::fn<confined_searchpath>);
  lua_setfield(L, real, "searchpath");
  lua_newtable(L);  // the proxy
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, real);
  lua_pushcclosure(L, lua::fn<package_index>, 1);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, real);
  lua_pushcclosure(L, lua::fn<package_newindex>, 1);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  // Neither the global nor the loaded-modules table leads to the record.
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, LUA_LOADLIBNAME);
  lua_pop(L, 1);
  lua_setglobal(L, LUA_LOADLIBNAME);
  lua_pop(L, 1);
}

int user_data_path(lua_State* L) {
  lua::push(L, sandbox(L).folder);
  return 1;
}

}  // namespace

int open_isolation(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  const bool game = state.info().kind == host::StateKind::game;
  log_line(L, host::Level::info, "isolation: " + std::string(host::kind_name(state.info().kind)));
  Sandbox& box = sandbox(L);
  // Loaded again, it leaves the state as the first load made it.
  if (box.folder.empty()) {
    box.folder = iso::user_data_folder(state.services().files.root(), state.info().main_map_name);
    box.windows = platform_is(L, "is_win");
    push_loaded(L, "io");
    lua_pushcfunction(L, lua::fn<user_data_path>);
    lua_setfield(L, -2, "get_user_data_path");
    lua_pop(L, 1);
  }
  if (game && !box.confined) {
    box.confined = true;
    confine_files(L, state.services().args.has("auto_test"));
    confine_loading(L);
    remove_entries(L, LUA_OSLIBNAME, kRemovedOs);
    push_loaded(L, LUA_OSLIBNAME);
    lua_pushcfunction(L, lua::fn<no_environment>);
    lua_setfield(L, -2, "getenv");
    lua_pop(L, 1);
    remove_entries(L, LUA_DBLIBNAME, kRemovedDebug);
    proxy_package(L);
    push_loaded(L, "io");
    lua_getfield(L, -1, "create_dir");
    lua_pushliteral(L, ".");
    lua_call(L, 1, 0);
    lua_pop(L, 1);
    log_line(L, host::Level::info, "执行绝地天通完成");
  }
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace framework
