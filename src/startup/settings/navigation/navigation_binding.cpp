// The navigation builders: the tab column, a tab and a divider.
#include <string>

#include "lua/boundary.hpp"
#include "startup/settings/builders.hpp"
#include "startup/settings/config/art.hpp"
#include "startup/settings/support/nodes.hpp"

namespace startup::settings {

namespace n = nodes;

namespace navigation {

// body(items)
int body(lua_State* L) {
  // Drops extra arguments and pads a missing list with nil, so the outer panel lands at index 2
  // and add_all can name the list as index 1.
  lua_settop(L, 1);
  n::node(L, "panel");
  n::layout(L, "grow_width", 0.2);
  n::layout(L, "grow_height", 1);
  n::node(L, "panel");
  n::flag(L, "static", true);
  n::fill(L);
  // The background is a static child of its own, added before the column, so it takes no part in
  // the column's flow.
  n::text(L, "image", art::PAGE_SELECTED_BACKGROUND_IMAGE);
  n::add(L);
  n::node(L, "panel");
  n::fill(L);
  n::flow(L, "col");
  n::add_all(L, 1);
  n::add(L);
  return 1;
}

// item(click key, image key)
int item(lua_State* L) {
  lua_settop(L, 2);
  // Raises a Lua error before a node is built when the image key is no string or number. The copy
  // is needed below to derive a second key: "basic_settings_image" gives
  // "basic_settings_image_word".
  const std::string image = luaL_checkstring(L, 2);
  n::node(L, "panel");
  n::layout(L, "grow_width", 1);
  n::layout_pair(L, "ratio", art::PAGE_BUTTON_SIZE.width, art::PAGE_BUTTON_SIZE.height);
  n::node(L, "panel");
  n::fill(L);
  n::border_percent(L, {art::PAGE_BUTTON_OFFSET_PERCENT.height, art::PAGE_BUTTON_OFFSET_PERCENT.height, 0,
                        art::PAGE_BUTTON_OFFSET_PERCENT.width});
  // An absent click key binds the placeholder, so the button still builds.
  n::bind_or(L, "event.on_click", 1, n::kNoClick);
  n::bind_or(L, "image", 2, n::kArt);
  n::add(L);
  n::node(L, "panel");
  n::flag(L, "static", true);
  n::layout(L, "grow_width", 0.6);
  n::layout_pair(L, "ratio", 132, 45);
  n::bind(L, "image", (image + "_word").c_str());
  n::add(L);
  return 1;
}

// line()
int line(lua_State* L) {
  n::node(L, "panel");
  n::flag(L, "static", true);
  n::layout(L, "grow_width", 1);
  n::layout(L, "height", -1);
  n::text(L, "image", "设置界面/左侧分割线.png");
  return 1;
}

}  // namespace navigation

// The null pair ends the list that luaL_newlib walks. Each call makes a fresh table.
int open_settings_navigation(lua_State* L) {
  static const luaL_Reg kMembers[] = {{"body", lua::fn<navigation::body>},
                                      {"item", lua::fn<navigation::item>},
                                      {"line", lua::fn<navigation::line>},
                                      {nullptr, nullptr}};
  luaL_newlib(L, kMembers);
  return 1;
}

}  // namespace startup::settings
