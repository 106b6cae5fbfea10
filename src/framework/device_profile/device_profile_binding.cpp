/*
 * Gives scripts one table per profiled platform, filled on opening with a function for each tier
 * the platform has, where each function keeps its platform and tier as upvalues and so needs just
 * the renderer name.
 */
#include "framework/device_profile/device_profile_binding.hpp"

#include <string>

#include "framework/device_profile/profile.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// Upvalues: 1 the platform name, 2 the tier's number.
int matcher(lua_State* L) {
  const auto tier = static_cast<device::Tier>(lua_tointeger(L, lua_upvalueindex(2)));
  lua_pushboolean(L, device::accepts(lua::to_view(L, lua_upvalueindex(1)), tier,
                                     lua::check_view(L, 1)));
  return 1;
}

}  // namespace

int open_device_profile(lua_State* L) {
  lua_newtable(L);
  for (const std::string_view platform : device::profiled_platforms()) {
    lua_newtable(L);
    for (const device::Tier tier : device::kTiers) {
      // Windows, for instance, ends up with just `Full`; reading `Low` there gives nil.
      if (!device::has_tier(platform, tier)) continue;
      lua::push(L, platform);
      lua_pushinteger(L, static_cast<lua_Integer>(tier));
      lua::push<matcher>(L, 2);
      lua_setfield(L, -2, std::string(device::tier_name(tier)).c_str());
    }
    lua_setfield(L, -2, std::string(platform).c_str());
  }
  return 1;
}

}  // namespace framework
