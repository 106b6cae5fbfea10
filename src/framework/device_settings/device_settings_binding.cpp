/*
 * Gives scripts one function that picks the tier for the host's platform and renderer name, passes
 * its number to the renderer as the quality and logs it, or warns and changes nothing when no tier
 * fits.
 */
#include "framework/device_settings/device_settings_binding.hpp"

#include <string>

#include "framework/device_profile/profile.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

constexpr int kLowTierFrameRate = 30;

int apply_renderer_default_settings(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  const auto& services = state.services();
  const auto tier = device::find_tier(state.info().platform, services.renderer.renderer_name());
  if (!tier) {
    log_line(L, host::Level::warn, "can not found device profile settings");
    return 0;
  }
  const int number = static_cast<int>(*tier);
  services.renderer.set_render_quality(number);
  log_line(L, host::Level::info, "current device renderer settings level: " +
                                     std::string(device::tier_name(*tier)) + "(" +
                                     std::to_string(number) + ")");
  // On Android "Adreno (TM) 505" is low, number 0, so `max_fps` is set to 30; for the other tiers
  // that option and the lock are left as they were.
  if (*tier == device::Tier::low) {
    services.options.set_number("max_fps", kLowTierFrameRate);
    if (services.renderer.offers_frame_rate_lock()) services.renderer.set_frame_rate_lock(true);
  }
  return 0;
}

}  // namespace

int open_device_settings(lua_State* L) {
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, lua::fn<apply_renderer_default_settings>);
  lua_setfield(L, -2, "apply_renderer_default_settings");
  return 1;
}

}  // namespace framework
