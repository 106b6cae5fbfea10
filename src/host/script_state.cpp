#include "host/script_state.hpp"

#include <atomic>
#include <stdexcept>

#include "host/file_library.hpp"
#include "host/editor_globals.hpp"
#include "host/globals.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace host {

namespace {

// Script roots are searched for `<name>.lua` directly and within the
// common library's folder.
constexpr const char* kLibraryFolders[] = {"", "Res/script/common/"};

// A module name stays inside the script roots: no parent steps, no absolute
// or drive paths, no backslashes.
bool valid_module_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '.') return false;
  if (name.find("..") != std::string_view::npos) return false;
  if (name.find("//") != std::string_view::npos) return false;
  return name.find_first_of("\\:") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// A library-relative name's loader: loads the module under its unique
// name (upvalue 1) and gives its value.
int library_loader(lua_State* L) {
  ScriptState::of(L).load_module(L, lua::to_view(L, lua_upvalueindex(1)));
  return 1;
}

int native_searcher(lua_State* L) {
  const std::string_view name = lua::check_view(L, 1);
  auto& state = ScriptState::of(L);
  if (lua_CFunction opener = state.modules().find(name)) {
    lua_pushcfunction(L, opener);
    lua_pushfstring(L, ":native:%s", lua_tostring(L, 1));
    return 2;
  }
  if (std::string unique = state.unique_name(name); unique != name) {
    lua::push(L, unique);
    lua::push<library_loader>(L, 1);
    lua::push(L, unique);
    return 2;
  }
  lua_pushfstring(L, "no native module '%s'", lua_tostring(L, 1));
  return 1;
}

int script_searcher(lua_State* L) {
  const std::string_view name = lua::check_view(L, 1);
  const auto file = ScriptState::of(L).find_script(name);
  if (!file) {
    lua_pushfstring(L, "no script '%s' under the script roots", lua_tostring(L, 1));
    return 1;
  }
  const std::string path = file->string();
  if (luaL_loadfilex(L, path.c_str(), "t") != LUA_OK) {
    lua::raise(L, "error loading module '" + std::string(name) + "' from file '" + path + "':\n\t" +
                      lua::error_text(L, -1));
  }
  lua::push(L, path);
  return 2;
}

// Lua's standard libraries but io: the host's file library takes its place.
const luaL_Reg kLibraries[] = {
    {LUA_GNAME, luaopen_base},        {LUA_LOADLIBNAME, luaopen_package},
    {LUA_COLIBNAME, luaopen_coroutine}, {LUA_TABLIBNAME, luaopen_table},
    {LUA_OSLIBNAME, luaopen_os},      {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math},  {LUA_UTF8LIBNAME, luaopen_utf8},
    {LUA_DBLIBNAME, luaopen_debug},
};

void open_libraries(lua_State* L) {
  for (const luaL_Reg& library : kLibraries) {
    luaL_requiref(L, library.name, library.func, 1);
    lua_pop(L, 1);
  }
}

// package.searchers becomes: preload, native modules, script files (text only).
void install_searchers(lua_State* L) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchers");
  lua_rawgeti(L, -1, 1);  // the preload searcher
  lua_newtable(L);
  lua_insert(L, -2);
  lua_rawseti(L, -2, 1);
  lua::push<native_searcher>(L);
  lua_rawseti(L, -2, 2);
  lua::push<script_searcher>(L);
  lua_rawseti(L, -2, 3);
  lua_setfield(L, -3, "searchers");
  lua_pop(L, 2);
}

// Pushes t[key] for the table t on top, as an indexing would give it, when
// that runs no metamethod: the key is held, or the table's metatable has no
// `__index`. Otherwise pushes nothing and returns false.
bool read_raw(lua_State* L, const char* key) {
  lua_pushstring(L, key);
  if (lua_rawget(L, -2) != LUA_TNIL) return true;
  if (!lua_getmetatable(L, -2)) return true;
  lua_pushliteral(L, "__index");
  const bool plain = lua_rawget(L, -2) == LUA_TNIL;
  lua_pop(L, 2);
  if (plain) return true;
  lua_pop(L, 1);
  return false;
}

// read_callback(table name, name): the global table's entry, nil when the
// global is no table; the global `name` when the table name is nil. Runs the metamethods a script set on the way.
int read_callback(lua_State* L) {
  if (lua_isnil(L, 1)) {
    lua_getglobal(L, lua_tostring(L, 2));
    return 1;
  }
  if (lua_getglobal(L, lua_tostring(L, 1)) != LUA_TTABLE) {
    lua_pushnil(L);
    return 1;
  }
  lua_getfield(L, -1, lua_tostring(L, 2));
  return 1;
}

// Runs a preload module on the state's main thread.
int require_preload(lua_State* L) {
  ScriptState::of(L).load_module(L, lua::check_view(L, 1));
  return 0;
}

}  // namespace

std::string_view kind_name(StateKind kind) {
  switch (kind) {
    case StateKind::application: return "StateApplication";
    case StateKind::game: return "StateGame";
    case StateKind::editor: return "StateEditor";
  }
  return "";
}

int traceback_handler(lua_State* L) {
  const std::string text = lua::error_text(L, 1);
  luaL_traceback(L, L, text.c_str(), 1);
  return 1;
}

ScriptState::ScriptState(Services services, StateInfo info, const ModuleRegistry& modules,
                         std::vector<std::filesystem::path> script_roots)
    : services_(services),
      info_(std::move(info)),
      modules_(modules),
      script_roots_(std::move(script_roots)),
      controls_(services_.make_controls ? services_.make_controls() : nullptr) {
  if (!controls_) throw std::invalid_argument("a script state needs a control host of its own");
  if (auto refused = refused_map_name(info_)) throw std::invalid_argument(*refused);
  L_ = new_lua_state(allocator_);
  if (!L_) throw std::bad_alloc();
  *static_cast<ScriptState**>(lua_getextraspace(L_)) = this;
  install_globals();
  for (const std::string& name : modules_.preloads()) {
    lua_pushcfunction(L_, lua::fn<require_preload>);
    lua::push(L_, name);
    if (Outcome outcome = protected_call(1, 0); !outcome.ok) {
      lua_close(L_);
      throw std::runtime_error("preloading " + name + " failed: " + outcome.error);
    }
  }
  services_.app.attach(*this);
}

ScriptState::~ScriptState() {
  services_.app.detach(*this);
  lua_close(L_);
}

ImmediateUi* ScriptState::immediate_ui() {
  if (!immediate_ui_made_) {
    immediate_ui_made_ = true;
    if (services_.make_immediate_ui) immediate_ui_ = services_.make_immediate_ui(*controls_);
  }
  return immediate_ui_.get();
}

size_t ScriptState::next_slot_index() {
  static std::atomic<size_t> next{0};
  return next++;
}

void ScriptState::install_globals() {
  open_libraries(L_);
  install_searchers(L_);
  install_file_library(L_);
  install_host_globals(L_);
  if (services_.editor != nullptr) install_editor_globals(L_);
  // The loader keeps Lua's own `require`, whatever scripts do to the global.
  lua_getglobal(L_, "require");
  require_ref_ = luaL_ref(L_, LUA_REGISTRYINDEX);
}

std::optional<std::filesystem::path> ScriptState::find_script(std::string_view name) const {
  if (!bare_name_folder_.empty() && valid_module_name(name) &&
      name.find_first_of("/.") == std::string_view::npos) {
    std::error_code ec;
    auto candidate = bare_name_folder_ / (std::string(name) + ".lua");
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return host::find_script(script_roots_, name);
}

std::string ScriptState::unique_name(std::string_view name) const {
  // "@@." names a module of the running map's own folder, "maps/<map>/".
  // The map name is a plain name (checked when the state is made).
  constexpr std::string_view kMapPrefix = "@@.";
  if (name.substr(0, kMapPrefix.size()) == kMapPrefix && !info_.map_name.empty()) {
    std::string full = "maps/" + info_.map_name + "/";
    for (const char c : name.substr(kMapPrefix.size())) full += c == '.' ? '/' : c;
    return full;
  }
  if (modules_.find(name) != nullptr || modules_.libraries().empty() || find_script(name)) {
    return std::string(name);
  }
  if (!valid_module_name(name)) return std::string(name);
  for (const std::string& root : modules_.libraries()) {
    std::string full = root;
    for (const char c : name) full += c == '.' ? '/' : c;
    if (modules_.find(full) != nullptr || find_script(full)) return full;
  }
  return std::string(name);
}

std::vector<std::filesystem::path> module_folders(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> folders;
  for (const char* folder : kLibraryFolders) folders.push_back(root / folder);
  return folders;
}

std::optional<std::filesystem::path> find_script(const std::vector<std::filesystem::path>& roots,
                                                 std::string_view name) {
  if (!valid_module_name(name)) return std::nullopt;
  std::string relative(name);
  for (char& c : relative) {
    if (c == '.') c = '/';
  }
  relative += ".lua";
  std::error_code ec;
  for (const auto& root : roots) {
    for (const auto& folder : module_folders(root)) {
      auto candidate = folder / relative;
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
  }
  return std::nullopt;
}

Outcome ScriptState::protected_call(int nargs, int nresults) {
  const int base = lua_gettop(L_) - nargs;
  lua_pushcfunction(L_, traceback_handler);
  lua_insert(L_, base);
  const int status = lua_pcall(L_, nargs, nresults, base);
  lua_remove(L_, base);
  if (status == LUA_OK) return {};
  Outcome outcome{false, lua::error_text(L_, -1)};
  lua_pop(L_, 1);
  return outcome;
}

Outcome ScriptState::require(std::string_view module) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, require_ref_);
  lua::push(L_, module);
  return protected_call(1, 0);
}

Outcome ScriptState::run_file(const std::filesystem::path& file) {
  const std::string path = file.string();
  if (luaL_loadfilex(L_, path.c_str(), "t") != LUA_OK) {
    Outcome outcome{false, lua::error_text(L_, -1)};
    lua_pop(L_, 1);
    return outcome;
  }
  return protected_call(0, 0);
}

Outcome ScriptState::run_string(std::string_view code, std::string_view chunk_name) {
  const std::string name(chunk_name);
  if (luaL_loadbufferx(L_, code.data(), code.size(), name.c_str(), "t") != LUA_OK) {
    Outcome outcome{false, lua::error_text(L_, -1)};
    lua_pop(L_, 1);
    return outcome;
  }
  return protected_call(0, 0);
}

// The host's calls of callbacks keep two slots of the reads below the
// callback: [slot, slot, callback, args...]. The first becomes the message
// handler of the protected call.
constexpr int kCallbackSlots = 2;

// `table.name`, or `name` for a global.
std::string callback_name(const char* table, const char* name) {
  return table ? std::string(table) + "." + name : std::string(name);
}

bool ScriptState::push_callback(const char* table, const char* name) {
  // The usual case, in as few steps as it takes: both names are held, so
  // the reads run no metamethod.
  lua_pushglobaltable(L_);
  if (!table) {  // a global: the second slot stays empty
    lua_pushnil(L_);
    lua_pushstring(L_, name);
    if (lua_rawget(L_, -3) != LUA_TNIL) return true;
    lua_pop(L_, 3);
  } else {
    lua_pushstring(L_, table);
    if (lua_rawget(L_, -2) != LUA_TTABLE) {
      lua_pop(L_, 2);
    } else {
      lua_pushstring(L_, name);
      if (lua_rawget(L_, -2) != LUA_TNIL) return true;
      lua_pop(L_, 3);
    }
  }
  if (!read_callback_slowly(table, name)) return false;
  lua_pushnil(L_);
  lua_insert(L_, -2);
  lua_pushnil(L_);
  lua_insert(L_, -2);
  return true;
}

bool ScriptState::read_callback_slowly(const char* table, const char* name) {
  // Reads that run no metamethod are made directly; the others (a name the
  // table lacks, behind an `__index`) under a protected call.
  lua_pushglobaltable(L_);
  bool read = read_raw(L_, table ? table : name);
  if (read && !table) {
    lua_remove(L_, -2);
  } else if (read) {
    lua_remove(L_, -2);
    if (!lua_istable(L_, -1)) {
      lua_pop(L_, 1);
      return false;
    }
    read = read_raw(L_, name);
    lua_remove(L_, -2);
  } else {
    lua_pop(L_, 1);
  }
  if (!read) {
    lua_pushcfunction(L_, lua::fn<read_callback>);
    lua_pushstring(L_, table);
    lua_pushstring(L_, name);
    if (Outcome outcome = protected_call(2, 1); !outcome.ok) {
      ++escaped_errors_;
      services_.logger.log(Level::error, callback_name(table, name) + " failed: " + outcome.error);
      return false;
    }
  }
  if (lua_isnil(L_, -1)) {
    lua_pop(L_, 1);
    return false;
  }
  return true;
}

Outcome ScriptState::finish_callback(const char* table, const char* name, int nargs) {
  // Indexes from the top: the slots stay where they are until the end.
  const int handler = -1 - nargs - kCallbackSlots;
  if (call_through_.wrapper && lua_tocfunction(L_, -1 - nargs) == call_through_.wrapper) {
    call_through_.direct(L_, nargs);
    lua_pop(L_, kCallbackSlots);
    return {};
  }
  lua_pushcfunction(L_, traceback_handler);
  lua_copy(L_, -1, handler - 1);
  lua_pop(L_, 1);
  if (lua_pcall(L_, nargs, 0, handler) == LUA_OK) {
    lua_pop(L_, kCallbackSlots);
    return {};
  }
  Outcome outcome{false, lua::error_text(L_, -1)};
  lua_pop(L_, kCallbackSlots + 1);
  ++escaped_errors_;
  services_.logger.log(Level::error, callback_name(table, name) + " failed: " + outcome.error);
  return outcome;
}

Outcome ScriptState::call_pushed(std::string_view what, int nargs) {
  Outcome outcome = protected_call(nargs, 0);
  if (!outcome.ok) {
    ++escaped_errors_;
    services_.logger.log(Level::error, std::string(what) + " failed: " + outcome.error);
  }
  return outcome;
}

void ScriptState::load_module(lua_State* L, std::string_view name) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, require_ref_);
  lua::push(L, unique_name(name));
  lua_call(L, 1, 1);
}

void ScriptState::load(lua_State* L, std::string_view name) {
  load_module(L, name);
  lua_pop(L, 1);
}

bool valid_script_path(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  for (const char c : path) {
    if (c == '\\' || c == ':' || c == '\0') return false;
  }
  for (const auto& part : std::filesystem::path(path)) {
    if (part == "..") return false;
  }
  return true;
}

bool valid_map_name(std::string_view name) {
  return !name.empty() && name != "." && name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

std::optional<std::string> refused_map_name(const StateInfo& info) {
  // The map name may be empty (the host gives none); the main map's name
  // always names a folder of its own.
  if (!info.map_name.empty() && !valid_map_name(info.map_name)) {
    return "not a plain map name: " + info.map_name;
  }
  if (!valid_map_name(info.main_map_name)) return "not a plain map name: " + info.main_map_name;
  return std::nullopt;
}

std::filesystem::path script_root_of(const std::filesystem::path& file_root,
                                     std::string_view start_path) {
  return file_root / std::filesystem::path(start_path).parent_path();
}

void ScriptState::set_script_path(std::string path) {
  if (!valid_script_path(path)) {
    throw std::invalid_argument("not a script path under the host's root: " + path);
  }
  script_path_ = std::move(path);
}

}  // namespace host
