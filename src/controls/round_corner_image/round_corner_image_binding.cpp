/*
 * Lets Lua ask for a mask image by radius, through the rule in `mask_rule`.
 */
#include "controls/round_corner_image/round_corner_image_binding.hpp"

#include "controls/round_corner_image/mask_rule.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::masks {

void push_mask_image(lua_State* L, int index) {
  std::optional<double> radius;
  // The type test keeps out numeric texts such as "8", which `lua_tonumber` alone would convert.
  if (lua_type(L, index) == LUA_TNUMBER) radius = lua_tonumber(L, index);
  lua::push(L, mask_image(mask_radius(radius)));
}

int get_round_corner_image(lua_State* L) {
  push_mask_image(L, 1);
  return 1;
}

int open_round_corner_image(lua_State* L) {
  lua::push<get_round_corner_image>(L);
  return 1;
}

}  // namespace controls::masks
