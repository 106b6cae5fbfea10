// The frame builders: the dialog's body, a title bar with its close
// button, the content panel and the text buttons with a red dot.
#include "controls/support/component_kit.hpp"
#include "lua/boundary.hpp"
#include "startup/settings/builders.hpp"
#include "startup/settings/config/art.hpp"
#include "startup/settings/support/nodes.hpp"

namespace startup::settings {

namespace n = nodes;

namespace dialog {

// body(layout, title bar, content)
int body(lua_State* L) {
  lua_settop(L, 3);
  n::node(L, "panel");
  n::fill(L);
  // The background picture is a panel of its own, added before the column that holds the title bar
  // and the content.
  n::node(L, "panel");
  n::fill(L);
  n::text(L, "image", art::BACKGROUND_IMAGE);
  n::add(L);
  n::node(L, "panel");
  n::fill(L);
  n::flow(L, "col");
  n::extend_layout(L, 1);
  // The title bar goes in before the content, which sets their order in the column. An argument
  // that is no table is skipped, so either part can be left out.
  for (int part : {2, 3}) {
    if (!lua_istable(L, part)) continue;
    // n::add takes the value on top, so a second reference to the argument is pushed and the
    // argument slots stay as they were.
    lua_pushvalue(L, part);
    n::add(L);
  }
  n::add(L);
  return 1;
}

// title_bar(height, text, text alignment, text width)
int title_bar(lua_State* L) {
  // The height is required and raises an error when it is no number; the other arguments have
  // defaults. It sets the bar's height and both sides of the close button, which is therefore
  // square.
  const double height = luaL_checknumber(L, 1);
  const char* words = luaL_optstring(L, 2, "");
  const char* align = luaL_optstring(L, 3, "center");
  const double width = luaL_optnumber(L, 4, -1);
  n::node(L, "panel");
  n::layout(L, "grow_width", 1);
  n::layout(L, "height", height);
  n::node(L, "label");
  n::text(L, "text", words);
  n::font_size(L, 50);
  controls::kit::set_text_in(L, "font", "align", "center");
  n::layout(L, "width", width);
  n::layout(L, "height", -1);
  // The alignment argument places the label within the bar; the words inside the label are centred
  // whatever it says.
  n::layout(L, "row_self", align);
  n::add(L);
  n::node(L, "button");
  n::layout(L, "width", height);
  n::layout(L, "height", height);
  n::layout(L, "row_self", "end");
  n::margin(L, 0, 0, 0, 20);
  n::text(L, "image", art::CLOSE_BUTTON_IMAGE1);
  n::text(L, "hover_image", art::CLOSE_BUTTON_IMAGE2);
  // The key is fixed, so a dialog using this title bar has to keep its close handler under
  // "on_close".
  controls::kit::bind_to(L, "event.on_click", "on_close");
  n::add(L);
  return 1;
}

// content(layout, items)
int content(lua_State* L) {
  lua_settop(L, 2);
  n::node(L, "panel");
  n::fill(L);
  // The caller's layout is applied after the fill, not before it.
  n::extend_layout(L, 1);
  n::add_all(L, 2);
  return 1;
}

// common_button(text, layout, show key, click key, red dot)
int common_button(lua_State* L) {
  const char* words = luaL_optstring(L, 1, "");
  lua_settop(L, 5);
  const bool red_dot = lua_toboolean(L, 5);
  n::node(L, "panel");
  n::layout(L, "width", art::COMMON_BUTTON_SIZE.width);
  n::layout(L, "height", art::COMMON_BUTTON_SIZE.height);
  // Comes after the default 140 by 62, so the order decides how the caller's layout meets those
  // values.
  n::extend_layout(L, 2);
  n::bind_or(L, "show", 3, n::kShown);
  n::node(L, "label");
  // The label is static and the click is bound on the button below, unlike detail::button, where
  // the label takes the click.
  n::flag(L, "static", true);
  n::fill(L);
  n::text(L, "text", words);
  n::font_size(L, 24);
  n::add(L);
  n::node(L, "button");
  n::fill(L);
  n::text(L, "image", art::COMMON_BUTTON_IMAGE);
  n::text(L, "hover_image", art::COMMON_BUTTON_HOVER_IMAGE);
  // About 0.194 goes into the second place and 0.086 into the last two; detail::button puts its
  // height share into the first place instead.
  n::border_percent(L, {0, art::COMMON_BUTTON_OFFSET.height, art::COMMON_BUTTON_OFFSET.width,
                        art::COMMON_BUTTON_OFFSET.width});
  n::bind_or(L, "event.on_click", 4, n::kNoClick);
  n::add(L);
  n::node(L, "panel");
  n::flag(L, "static", true);
  n::text(L, "image", art::RED_DOT_IMAGE);
  n::layout(L, "grow_height", 0.3);
  n::layout_pair(L, "ratio", 19, 19);
  n::layout(L, "row_self", "end");
  n::layout(L, "col_self", "start");
  // The dot is part of each button and its visibility is set once from the fifth argument; no key
  // is bound to it, so a later change has to be made on the template or the control.
  n::flag(L, "show", red_dot);
  n::add(L);
  return 1;
}

}  // namespace dialog

int open_settings_dialog(lua_State* L) {
  static const luaL_Reg kMembers[] = {{"body", lua::fn<dialog::body>},
                                      {"title_bar", lua::fn<dialog::title_bar>},
                                      {"content", lua::fn<dialog::content>},
                                      {"common_button", lua::fn<dialog::common_button>},
                                      {nullptr, nullptr}};
  luaL_newlib(L, kMembers);
  return 1;
}

}  // namespace startup::settings
