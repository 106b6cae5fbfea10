// The page builders: the pages area, a page, a titled module of a page,
// groups of rows, a row with its caption art, the two-state option
// button, the slider bar and the ruler of labels over a bar.
#include <cmath>

#include "lua/boundary.hpp"
#include "startup/settings/builders.hpp"
#include "startup/settings/config/art.hpp"
#include "startup/settings/support/nodes.hpp"

namespace startup::settings {

namespace n = nodes;

namespace {

// A caption's side: a finite number above 0.
double side(lua_State* L, int caption, const char* key) {
  // lua_tonumber gives 0 for a missing or non-numeric side, so the test below refuses that along
  // with negative, infinite and NaN values. A string such as "36" is converted and passes.
  lua_getfield(L, caption, key);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  if (!(std::isfinite(value) && value > 0)) luaL_error(L, "caption %s must be a number above 0", key);
  return value;
}

}  // namespace

namespace detail {

// body(pages)
int body(lua_State* L) {
  // Fixes the stack at one slot: a missing argument becomes nil, extra ones are dropped, and the
  // new panel sits at 2, so index 1 keeps naming the pages. The other builders use lua_settop for
  // the same reason.
  lua_settop(L, 1);
  n::node(L, "panel");
  n::fill(L);
  n::number(L, "scroll_width", 10);
  n::add_all(L, 1);
  return 1;
}

// page(show key, modules)
int page(lua_State* L) {
  lua_settop(L, 2);
  n::node(L, "panel");
  n::fill(L);
  n::flag(L, "enable_scroll", false);
  // The page starts hidden, and its visibility is then bound to the show key from argument 1.
  n::flag(L, "show", false);
  n::bind_or(L, "show", 1, n::kShown);
  // An inner column holds the modules, so the outer panel carries just the visibility and the
  // scroll setting.
  n::node(L, "panel");
  n::fill(L);
  n::flow(L, "col");
  n::add_all(L, 2);
  n::add(L);
  return 1;
}

// module(title art, items, show key)
int module(lua_State* L) {
  // A title that is neither a string, a number nor absent raises an error before anything is
  // built. The pointer stays usable because argument 1 remains on the stack.
  const char* title = luaL_optstring(L, 1, "");
  lua_settop(L, 3);
  n::node(L, "panel");
  n::layout(L, "grow_width", 1);
  n::layout(L, "height", -1);
  n::flow(L, "col");
  n::bind_or(L, "show", 3, n::kShown);
  n::node(L, "panel");  // the header band
  n::layout(L, "grow_width", 1);
  n::layout(L, "height", -1);
  n::flow(L, "row");
  n::text(L, "image", art::LITTLE_TITLE);
  n::node(L, "panel");
  n::flag(L, "static", true);
  n::text(L, "image", title);
  n::layout(L, "width", 160);
  n::layout(L, "height", 54);
  n::margin(L, 0, 0, 80, 0);
  // The first add puts the title picture into the header band, the second puts the band into the
  // module.
  n::add(L);
  n::add(L);
  n::node(L, "panel");
  n::layout(L, "grow_width", 1);
  n::layout(L, "height", -1);
  n::flow(L, "col");
  n::add_all(L, 2);
  n::add(L);
  return 1;
}

// item_group(items, column)
int item_group(lua_State* L) {
  lua_settop(L, 2);
  n::node(L, "panel");
  n::layout(L, "grow_width", 1);
  n::layout(L, "height", -1);
  n::margin(L, 10, 10, 0, 0);
  // An absent or false second argument lays the items out in a row; any other value makes a
  // column.
  n::flow(L, lua_toboolean(L, 2) ? "col" : "row");
  n::add_all(L, 1);
  return 1;
}

// item(caption, parts)
int item(lua_State* L) {
  lua_settop(L, 2);
  n::node(L, "panel");
  n::layout(L, "grow_width", 1);
  n::layout(L, "height", -1);
  n::margin(L, 0, 0, 40, 40);
  n::flow(L, "col");
  n::node(L, "panel");
  n::flag(L, "static", true);
  // With a caption table the picture gets its own height and proportions, such as 81 by 36 for
  // ITEM_WORD8; without one a strip 10 high takes its place.
  if (lua_istable(L, 1)) {
    // The fetched path stays on the stack and lua_setfield below moves it into the node. A value
    // that is no string is swapped for an empty literal first, so there is exactly one value to
    // store in either case.
    if (lua_getfield(L, 1, "path") != LUA_TSTRING) {
      lua_pop(L, 1);
      lua_pushliteral(L, "");
    }
    lua_setfield(L, -2, "image");
    const double width = side(L, 1, "width");
    const double height = side(L, 1, "height");
    n::layout(L, "height", height);
    n::layout_pair(L, "ratio", width, height);
    n::layout(L, "row_self", "start");
    n::margin(L, 0, 15, 20, 0);
  } else {
    n::layout(L, "height", 10);
    n::layout_pair(L, "ratio", 108, 10);
  }
  n::add(L);
  n::node(L, "panel");
  n::layout(L, "grow_width", 1);
  n::layout(L, "height", -1);
  n::flow(L, "row");
  n::add_all(L, 2);
  n::add(L);
  return 1;
}

// button(text, click key, image key)
int button(lua_State* L) {
  const char* words = luaL_optstring(L, 1, "");
  lua_settop(L, 3);
  n::node(L, "panel");
  // The height is fixed at 50 and the ratio of 150 to 50 gives the width.
  n::layout(L, "height", art::BUTTON_SIZE.height);
  n::layout_pair(L, "ratio", art::BUTTON_SIZE.width, art::BUTTON_SIZE.height);
  n::node(L, "button");
  n::fill(L);
  n::text(L, "image", art::BUTTON_NO_SELECTED_IMAGE);
  n::border_percent(L, {art::BUTTON_OFFSET_PERCENT.height, 0, art::BUTTON_OFFSET_PERCENT.width,
                        art::BUTTON_OFFSET_PERCENT.width});
  n::bind_or(L, "image", 3, n::kArt);
  n::add(L);
  n::node(L, "label");
  n::fill(L);
  n::text(L, "text", words);
  n::font_size(L, 20);
  // Moves the words by -0.2, the same share that the first border value above uses.
  n::layout_pair(L, "translate", 0, -art::BUTTON_OFFSET_PERCENT.height);
  // The click is bound on the label, which fills the panel and is added after the button, not on
  // the button itself.
  n::bind_or(L, "event.on_click", 2, n::kNoClick);
  n::add(L);
  return 1;
}

// progress(click key, value key, disable key, no fill)
int progress(lua_State* L) {
  lua_settop(L, 4);
  const bool no_fill = lua_toboolean(L, 4);
  n::node(L, "panel");
  n::layout(L, "height", 25);
  n::layout(L, "grow_width", 0.8);
  n::node(L, "label");  // the track
  n::flag(L, "static", true);
  n::fill(L);
  n::text(L, "image", art::PROGRESS_BACKGROUND_IMAGE);
  n::add(L);
  n::node(L, "progress");
  n::fill(L);
  n::number(L, "progress", 0.5);
  // With no_fill the bar gets no fill picture and its slider is disabled, but the slider picture
  // and the click binding remain.
  if (!no_fill) n::text(L, "image", art::PROGRESS_IMAGE);
  n::flag(L, "slider_enable", !no_fill);
  n::text(L, "slider_image", art::PROGRESS_SLIDER_IMAGE);
  n::pair(L, "slider_size", 20, 32);
  n::bind_or(L, "event.on_click", 1, n::kNoClick);
  n::bind_or(L, "progress", 2, n::kArt);
  n::bind_or(L, "static", 3, n::kShown);
  n::add(L);
  return 1;
}

// ruler(texts)
int ruler(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_Integer count = 0;
  // The texts are counted before anything is built, because each label's width is 1 divided by the
  // count. Counting ends at the first nil, so entries behind a gap are left out.
  while (lua_rawgeti(L, 1, count + 1) != LUA_TNIL) {
    lua_pop(L, 1);
    ++count;
  }
  lua_pop(L, 1);
  n::node(L, "panel");
  n::layout(L, "height", 20);
  n::layout(L, "grow_width", 0.8);
  n::flow(L, "row");
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_rawgeti(L, 1, i);
    const char* words = lua_tostring(L, -1);
    n::node(L, "label");
    n::flag(L, "static", true);
    n::text(L, "text", words ? words : "");
    // Four texts give each label 0.25 of the width. An empty list never gets here, so there is no
    // division by zero.
    n::layout(L, "grow_width", 1.0 / static_cast<double>(count));
    n::layout(L, "grow_height", 1);
    // The text had to stay on the stack while its pointer was in use. It is removed from under the
    // label now, so that n::add finds the ruler's panel directly beneath.
    lua_remove(L, -2);
    n::add(L);
  }
  return 1;
}

}  // namespace detail

int open_settings_detail(lua_State* L) {
  static const luaL_Reg kMembers[] = {
      {"body", lua::fn<detail::body>},     {"page", lua::fn<detail::page>},
      {"module", lua::fn<detail::module>}, {"item_group", lua::fn<detail::item_group>},
      {"item", lua::fn<detail::item>},     {"button", lua::fn<detail::button>},
      {"progress", lua::fn<detail::progress>}, {"ruler", lua::fn<detail::ruler>},
      {nullptr, nullptr}};
  // luaL_newlib takes the size of the array itself, so kMembers must stay an array and can't
  // become a pointer.
  luaL_newlib(L, kMembers);
  return 1;
}

}  // namespace startup::settings
