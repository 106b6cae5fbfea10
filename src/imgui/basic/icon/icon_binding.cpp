// icon(icon_name, size, color, color_secondary): a two-layer tinted icon.
#include "imgui/basic/icon/icon_binding.hpp"

#include <cmath>
#include <string_view>

#include "imgui/kit/widget_kit.hpp"
#include "imgui/kit/widget_module.hpp"
#include "lua/stack.hpp"

namespace imgui {

namespace {

// A number is taken as it is; a size name is looked up, any other value
// gives the medium size.
kit::ControlValue icon_size(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TNUMBER) {
    const double n = lua_tonumber(L, index);
    luaL_argcheck(L, std::isfinite(n), index, "an icon size is a finite number or a size name");
    return kit::number(n);
  }
  if (lua_type(L, index) == LUA_TSTRING) {
    const std::string_view name = lua::to_view(L, index);
    if (name == "mini") return kit::whole(20);
    if (name == "large") return kit::whole(64);
  }
  return kit::whole(32);
}

}  // namespace

int draw_icon(lua_State* L) {
  lua_settop(L, 4);
  const kit::ControlValue size = icon_size(L, 2);
  kit::two_layer_icon(L, 1, {{"layout", kit::record({{"width", size}, {"height", size}})}},
                      kit::value_or(L, 4, kit::theme_value(L, "icon_color_secondary")),
                      kit::value_or(L, 3, kit::theme_value(L, "icon_color_primary")));
  return 0;
}

int open_icon(lua_State* L) { return kit::open_widget<draw_icon>(L); }

}  // namespace imgui
