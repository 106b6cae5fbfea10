// One script state: a Lua state of its own with the host's globals, the
// module loader and the per-state data of the native modules.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/lua_allocator.hpp"
#include "host/module_registry.hpp"
#include "host/services.hpp"
#include "lua/api.hpp"

namespace host {

enum class StateKind { application, game, editor };

// "StateApplication", "StateGame" or "StateEditor".
std::string_view kind_name(StateKind kind);

struct StateInfo {
  StateKind kind = StateKind::game;
  std::string map_name = "sample";
  std::string main_map_name = "sample";
  std::string platform = "Windows";
};

// The result of a call the host made into the state.
struct Outcome {
  bool ok = true;
  std::string error;  // message and traceback when !ok
};

class ScriptState {
 public:
  // Raises std::invalid_argument with the text of refused_map_name when
  // that refuses the names of `info`.
  ScriptState(Services services, StateInfo info, const ModuleRegistry& modules,
              std::vector<std::filesystem::path> script_roots);
  ~ScriptState();
  ScriptState(const ScriptState&) = delete;
  ScriptState& operator=(const ScriptState&) = delete;

  // The state object of a Lua state or of any of its coroutines.
  static ScriptState& of(lua_State* L) { return **static_cast<ScriptState**>(lua_getextraspace(L)); }

  lua_State* lua() const { return L_; }
  const StateInfo& info() const { return info_; }
  const Services& services() const { return services_; }
  // The state's own control host, made with the state by
  // `Services::make_controls` and ended with it.
  ControlHost& controls() const { return *controls_; }
  // The state's immediate-mode UI, made over its control host on first
  // use; null where the host has none.
  ImmediateUi* immediate_ui();
  const ModuleRegistry& modules() const { return modules_; }

  // The per-state data of a native module, made on first use. Its address
  // stays the same for the life of the state.
  template <class T>
  T& data() {
    const size_t index = slot_index<T>();
    if (index < data_.size() && data_[index]) [[likely]] {
      return static_cast<Holder<T>&>(*data_[index]).value;
    }
    return make_data<T>(index);
  }

  // The file a script module name resolves to under the script roots.
  std::optional<std::filesystem::path> find_script(std::string_view name) const;
  // A folder searched before the script roots for bare module names (no
  // '/' and no '.'): the runner gives the folder of the script it runs.
  void set_bare_name_folder(std::filesystem::path folder) { bare_name_folder_ = std::move(folder); }

  // Host calls into the state, each protected with a traceback.
  Outcome require(std::string_view module);
  Outcome run_file(const std::filesystem::path& file);
  Outcome run_string(std::string_view code, std::string_view chunk_name = "=(host)");

  // Calls `table[name](args...)` when it holds a function (with no table,
  // the global function `name`). What escapes is logged at error level,
  // counted and returned; the state goes on.
  template <class... Args>
  Outcome callback(const char* table, const char* name, const Args&... args) {
    if (!push_callback(table, name)) return {};
    (push_value(args), ...);
    return finish_callback(table, name, static_cast<int>(sizeof...(Args)));
  }

  // As `callback`, with the arguments that `push_arguments(L)` pushes; it
  // returns how many it pushed.
  template <class Push>
  Outcome callback_pushing(const char* table, const char* name, Push&& push_arguments) {
    if (!push_callback(table, name)) return {};
    const int nargs = push_arguments(L_);
    return finish_callback(table, name, nargs);
  }

  // Calls the function below the `nargs` arguments on top of the main
  // thread's stack, popping them, as `callback` calls: what escapes is
  // logged at error level (under `what`), counted and returned.
  Outcome call_pushed(std::string_view what, int nargs);

  int escaped_errors() const { return escaped_errors_; }

  // A native wrapper the host may call through: when a callback it reads
  // is a closure of `wrapper`, the host calls `direct` instead, with the
  // closure and its arguments on top of the stack. `direct` must behave as
  // the closure does, swallow every error, and pop the closure and the
  // arguments. The framework's guarded callbacks register one, so a host
  // call of a guarded callback costs one protected call, not two.
  struct CallThrough {
    lua_CFunction wrapper = nullptr;
    void (*direct)(lua_State* L, int nargs) = nullptr;
  };
  void set_call_through(CallThrough call_through) { call_through_ = call_through; }

  // The host's module loader: runs a module once per state and keeps its
  // value in the table of loaded modules under the module's unique name.
  // A name that names a native module or a script as it is stays as it is;
  // otherwise a name relative to a library of the registry (`add_library`)
  // becomes the library's root followed by the name, dots as folders, for
  // the first library that holds it. The relative name loads the module
  // under its unique name, so both give the same value.
  std::string unique_name(std::string_view name) const;
  // Loads a module on the thread L (raises on failure); pushes its value.
  void load_module(lua_State* L, std::string_view name);
  // As `load_module`, pushing nothing.
  void load(lua_State* L, std::string_view name);

  // Requests of the state's scripts to the host, deferred: they take effect
  // once control is back in the host, which reads them after each call it
  // made into the state and then makes the state anew, its scripts found
  // from the script start path on. `set_script_path` raises
  // std::invalid_argument for a path that is not a plain relative path
  // under the host's root.
  void set_script_path(std::string path);
  void reload_scripts() { reload_requested_ = true; }
  const std::string& requested_script_path() const { return script_path_; }
  bool reload_requested() const { return reload_requested_; }

 private:
  struct Slot {
    virtual ~Slot() = default;
  };
  template <class T>
  struct Holder final : Slot {
    T value;
  };

  // The first use of a module's data: its slot is made.
  template <class T>
  [[gnu::noinline]] T& make_data(size_t index) {
    if (index >= data_.size()) data_.resize(index + 1);
    auto& slot = data_[index];
    if (!slot) slot = std::make_unique<Holder<T>>();
    return static_cast<Holder<T>&>(*slot).value;
  }

  // A process-wide index per data type, given out once on first use.
  static size_t next_slot_index();
  template <class T>
  static size_t slot_index() {
    static const size_t index = next_slot_index();
    return index;
  }

  void install_globals();
  Outcome protected_call(int nargs, int nresults);
  // Pushes the callback below the slots of its call; false (and nothing
  // pushed) when there is none.
  bool push_callback(const char* table, const char* name);
  // push_callback past its usual case: pushes the callback alone.
  bool read_callback_slowly(const char* table, const char* name);
  Outcome finish_callback(const char* table, const char* name, int nargs);
  void push_value(double v) { lua_pushnumber(L_, v); }
  void push_value(int v) { lua_pushinteger(L_, v); }
  void push_value(long long v) { lua_pushinteger(L_, static_cast<lua_Integer>(v)); }
  void push_value(bool v) { lua_pushboolean(L_, v); }
  void push_value(std::string_view v) { lua_pushlstring(L_, v.data(), v.size()); }
  void push_value(const char* v) { lua_pushstring(L_, v); }

  Services services_;
  StateInfo info_;
  const ModuleRegistry& modules_;
  std::vector<std::filesystem::path> script_roots_;
  std::filesystem::path bare_name_folder_;
  // Before the per-state data: a module's data may stop listening to the
  // control host as it ends.
  std::unique_ptr<ControlHost> controls_;
  std::unique_ptr<ImmediateUi> immediate_ui_;  // over the control host, so after it
  bool immediate_ui_made_ = false;
  std::vector<std::unique_ptr<Slot>> data_;
  std::string script_path_;
  bool reload_requested_ = false;
  int require_ref_ = LUA_NOREF;
  int escaped_errors_ = 0;
  CallThrough call_through_;
  LuaAllocator allocator_;  // the state's memory; the state is closed first
  lua_State* L_ = nullptr;
};

// The file a script module name resolves to under the script roots:
// `<name>.lua` with dots as folders, in each root directly and within its
// common library's folder (the module folders of the root), roots in order.
std::optional<std::filesystem::path> find_script(const std::vector<std::filesystem::path>& roots,
                                                 std::string_view name);
std::vector<std::filesystem::path> module_folders(const std::filesystem::path& root);

// A script path the host accepts: relative, without parent steps, NUL bytes
// or backslashes.
bool valid_script_path(std::string_view path);

// A plain map name: not empty, not ".", without a path separator, a drive
// colon, ".." or a NUL byte. Map names become parts of paths (the main
// map's user-data folder, the map's version file).
bool valid_map_name(std::string_view name);

// Why a state with these names is not made: its main map's name is not a
// plain name, or its map name is neither empty (none given) nor a plain
// name. Nothing when both are fine.
std::optional<std::string> refused_map_name(const StateInfo& info);

// The script root of a script start path. A start path names the `Res`
// folder of a script tree; module names begin with "Res/", so the folder
// that holds it is the root they are found under.
std::filesystem::path script_root_of(const std::filesystem::path& file_root,
                                     std::string_view start_path);

// The message handler the host's protected calls use: the error's text
// followed by the traceback of where it was raised.
int traceback_handler(lua_State* L);

}  // namespace host
