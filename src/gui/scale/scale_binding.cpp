/*
 * Keeps one global UI scale per script state and pushes it to the host. Resolution events, a new
 * reference resolution, a new match value and re-enabling all end in apply, which computes the
 * scale, stores it, hands it to the host and then tells the game. The shared ScaleData also holds
 * the on/off switch that current and the resolution listener consult.
 */
#include "gui/scale/scale_binding.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/support/logging.hpp"
#include "framework/text/text_forms.hpp"
#include "gui/scale/scale.hpp"
#include "gui/ui/game_events.hpp"
#include "gui/ui/ui_state.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

constexpr const char* kScaleChanged = "画面-分辨率缩放变化";
constexpr const char* kResolutionChanged = "画面-分辨率变化";

struct ScaleData {
  scale::Reference reference;
  // Last usable result; 1 until a first computation succeeds.
  double scale = 1;
  bool enabled = true;
  // Set once the resolution listener is registered, so opening the module again does not add a
  // second one.
  bool listening = false;
};

ScaleData& scale_data(lua_State* L) { return host::ScriptState::of(L).data<ScaleData>(); }

// The host's global scale setter, a function of its own (not a control's).
void set_host_scale(lua_State* L, double value) { ui::controls(L).call("set_global_scale", "", {value}); }

void apply(lua_State* L, double width, double height) {
  auto& s = scale_data(L);
  const double computed = scale::global_scale(s.reference, width, height);
  if (!scale::usable(computed)) {
    // The host keeps the last good scale; nothing is announced.
    char buffer[text::kNumberTextSize];
    std::string text = "set_global_scale: no scale from ";
    for (const auto& [value, after] : {std::pair{width, " x "}, {height, " against "}, {s.reference.width, " x "},
                                       {s.reference.height, ", keeping "}, {s.scale, ""}}) {
      text += text::real_text(value, buffer);
      text += after;
    }
    log_line(L, host::Level::warn, text);
    return;
  }
  // Stored before the host call and the notification, so a listener that asks for the current
  // scale already reads the new value.
  s.scale = computed;
  lua_pushliteral(L, "set_global_scale");
  lua_pushnumber(L, s.scale);
  const std::string text = lua::joined_text(L, lua_gettop(L) - 1, lua_gettop(L));
  lua_pop(L, 2);
  print_line(L, text);
  log_line(L, host::Level::info, text);
  set_host_scale(L, s.scale);
  lua_pushnumber(L, s.scale);
  ui::notify_game(L, kScaleChanged, 1);
}

void apply_present(lua_State* L) {
  const auto size = host::ScriptState::of(L).services().screen.resolution();
  apply(L, size.width, size.height);
}

// Leaves the match value as it was; only width and height are replaced.
void take_reference(lua_State* L, double width, double height) {
  auto& s = scale_data(L);
  s.reference.width = width;
  s.reference.height = height;
  s.enabled = true;
  apply_present(L);
}

int set_reference_resolution(lua_State* L) {
  take_reference(L, luaL_checknumber(L, 1), luaL_checknumber(L, 2));
  return 0;
}

int set_match_width_or_height(lua_State* L) {
  auto& s = scale_data(L);
  // A NaN match keeps the present one, as an absent value does.
  if (!lua_isnoneornil(L, 1)) {
    const double match = luaL_checknumber(L, 1);
    // The clamp alone would let a NaN through, because its comparisons are all false. Otherwise
    // 1.7 becomes 1 and -0.2 becomes 0.
    if (!std::isnan(match)) s.reference.match = std::clamp(match, 0.0, 1.0);
  }
  apply_present(L);
  return 0;
}

int current_scale(lua_State* L) {
  lua_pushnumber(L, scale::current(L));
  return 1;
}

// The stored scale is not touched; the host gets 1, current answers 1, and no change is announced.
int disable(lua_State* L) {
  scale_data(L).enabled = false;
  set_host_scale(L, 1);
  return 0;
}

// Resolution events are ignored while disabled, so the stored scale may be stale and is recomputed
// from the screen.
int enable(lua_State* L) {
  scale_data(L).enabled = true;
  apply_present(L);
  return 0;
}

// "画面-分辨率变化" (trigger, width, height).
int follow_resolution(lua_State* L) {
  if (!scale_data(L).enabled) return 0;
  apply(L, luaL_checknumber(L, 2), luaL_checknumber(L, 3));
  return 0;
}

const luaL_Reg kFunctions[] = {
    {"set_reference_resolution", lua::fn<set_reference_resolution>},
    {"set_match_width_or_height", lua::fn<set_match_width_or_height>},
    {"current_scale", lua::fn<current_scale>},
    {"disable", lua::fn<disable>},
    {"enable", lua::fn<enable>},
    {nullptr, nullptr},
};

}  // namespace

namespace scale {
double current(lua_State* L) {
  const auto& s = scale_data(L);
  return s.enabled ? s.scale : 1;
}
void set_reference(lua_State* L, double width, double height) { take_reference(L, width, height); }
}  // namespace scale

int open_auto_scale(lua_State* L) {
  auto& s = scale_data(L);
  if (!s.listening) {
    s.listening = true;
    lua::push<follow_resolution>(L);
    ui::on_game_event(L, kResolutionChanged);
  }
  s.enabled = true;
  apply_present(L);
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace framework
