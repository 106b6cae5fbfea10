#include "startup/orientation/orientation_binding.hpp"

#include <string>

#include "framework/event/event_binding.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/module_names.hpp"
#include "startup/orientation/orientation.hpp"

namespace startup {

namespace {

constexpr const char* kResolutionChanged = "画面-分辨率变化";
// What a phone in portrait asks for.
constexpr int kPortraitWidth = 1080;
constexpr int kPortraitHeight = 2340;

struct EntranceStart {
  bool started = false;  // the start ran in this state (a hot reload runs the opener again)
};

void info(lua_State* L, const std::string& text) { framework::log_line(L, host::Level::info, text); }

void set_global_text(lua_State* L, const char* name, const std::string& value) {
  lua::push(L, value);
  lua_setglobal(L, name);
}

// Logs the resolution and loads the launcher, then the registration
// module; once they are loaded, a later run only logs.
void load_launcher(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  const auto size = state.services().screen.resolution();
  info(L, "resolution: " + std::to_string(size.width) + ", " + std::to_string(size.height));
  state.load(L, module_names::launcher);
  state.load(L, module_names::register_dialog);
}

void ask_portrait_size(lua_State* L) {
  host::ScriptState::of(L).services().screen.set_resolution(kPortraitWidth, kPortraitHeight);
}

// "画面-分辨率变化" (trigger, width, height) while waiting for the turn: the
// first change that agrees with the target loads the launcher. Upvalue 1:
// whether the target is landscape.
int on_turned(lua_State* L) {
  const bool landscape = lua_toboolean(L, lua_upvalueindex(1));
  if (orientation::agrees(landscape, lua_tonumber(L, 2), lua_tonumber(L, 3))) load_launcher(L);
  return 0;
}

void start(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  const auto& services = state.services();
  info(L, "clear shaders");
  services.app.clear_shader_cache();
  info(L, "clear shaders finish");

  const auto choice = orientation::from_app_data(services.app.app_data(), services.args.has("load_replay"));
  set_global_text(L, "TO_START_GAME_MAP", choice.start_game_map);
  set_global_text(L, "TO_DOWNLOAD_LIST", choice.download_list);
  info(L, "TO_START_GAME_MAP: " + choice.start_game_map);

  const bool landscape = orientation::target_landscape(choice.start_game_map, services.args.has("portrait"));
  if (!services.app.has_orientation_switch() || !framework::platform_is(L, "is_mobile")) {
    info(L, "no orientation switch on this host");
    load_launcher(L);
    return;
  }
  if (services.app.switch_orientation(landscape)) {
    info(L, "orientation changed. wait for resolution change to go.");
    lua_pushboolean(L, landscape);
    lua_pushcclosure(L, lua::fn<on_turned>, 1);
    framework::events::on_game_event(L, kResolutionChanged);
    if (!landscape) ask_portrait_size(L);
    return;
  }
  info(L, "orientation not change");
  load_launcher(L);
  if (!landscape) ask_portrait_size(L);
}

}  // namespace

int open_entrance_init(lua_State* L) {
  auto& once = host::ScriptState::of(L).data<EntranceStart>();
  if (!once.started) {
    once.started = true;
    start(L);
  }
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace startup
