#include "framework/common_entry/common_entry.hpp"

#include <string>

#include "framework/common_entry/scene_name.hpp"
#include "framework/module_names.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/reload/hot_reload_binding.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

// The demonstration scene named by the launch argument `test`, if any.
void include_scene(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  const std::string scene = state.services().args.value("test");
  if (scene.empty()) return;
  if (!valid_scene_name(scene)) {
    log_error(L, "launch argument test: [" + scene +
                     "] is not a scene name (letters, digits, _ and - only)");
    return;
  }
  include(L, "test." + scene);
  lua_pop(L, 1);
}

// The general JSON package, as the global `json`.
void load_json_package(lua_State* L) {
  host::ScriptState::of(L).load_module(L, module_names::cjson);
  lua_setglobal(L, "json");
}

// The page that embeds the browser build learns that the game has loaded.
void tell_page_loaded(lua_State* L) {
  if (platform_is(L, "is_web")) host::ScriptState::of(L).services().page.run("onGameLoaded()");
}

}  // namespace

int open_common_init(lua_State* L) {
  host::ScriptState::of(L).load(L, module_names::common_main);
  lua_pushboolean(L, 1);
  return 1;
}

int open_common_main(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  log_line(L, host::Level::info, "load @common.main begin");
  host::ScriptState::of(L).load(L, module_names::base);
  load_json_package(L);
  tell_page_loaded(L);
  include(L, module_names::console);
  lua_pop(L, 1);
  // The updater (its download manager and update task) keeps the host's
  // unconfined file operations; map code gets only the confined ones.
  state.load(L, module_names::updater_entry);
  include_scene(L);
  // Last: what loaded before keeps the host's unconfined operations.
  state.load(L, module_names::isolation);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace framework
