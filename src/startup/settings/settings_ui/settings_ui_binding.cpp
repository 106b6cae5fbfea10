// The settings dialog's template: a tinted layer over the whole screen
// that swallows input, holding the frame with the tab column and the two
// pages, the close button and the three bottom buttons. The basic page's
// rows depend on the platform, decided when the dialog is made. The
// dialog holds no logic: the settings model writes its values and stores
// the handlers under its click keys.
#include <iterator>

#include "framework/module_names.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/templates.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "startup/module_names.hpp"
#include "startup/settings/builders.hpp"
#include "startup/settings/config/art.hpp"
#include "startup/settings/settings_ui/settings_ui_binding.hpp"
#include "startup/settings/support/nodes.hpp"

namespace startup::settings {

namespace {

namespace n = nodes;
namespace tp = framework::templates;

// Names the template's outer layer and is handed to the create call as well, so the two stay
// equal.
constexpr const char* kName = "设置";

// Kept once per script state. A `bind` of 0 means that the dialog has not been made yet;
// afterwards it is the anchor under which the bind interface is found again.
struct Dialog {
  lua::Anchors anchors;
  int bind = 0;
};

// Packs the `count` values on top (popped) into a list, in order.
void list(lua_State* L, int count) {
  lua_createtable(L, count, 0);
  // Slides the new table under the values: with a and b on top, the stack becomes table, a, b.
  lua_insert(L, -count - 1);
  // Runs from the last value to the first because rawseti pops the top. For two values, b goes to
  // slot 2 with the table at -3, then a to slot 1 with the table at -2, which leaves just the
  // table.
  for (int i = count; i >= 1; --i) lua_rawseti(L, -i - 1, i);
}

// Leaves a {path, width, height} record, the first argument that item expects.
void caption(lua_State* L, const art::Word& word) {
  lua_createtable(L, 0, 3);
  n::text(L, "path", word.path);
  n::number(L, "width", word.width);
  n::number(L, "height", word.height);
}

// Fills the caption's place, so that item still finds two values on the stack.
void no_caption(lua_State* L) { lua_pushnil(L); }

// Leaves one button. `click` and `image` are key names for the settings model, not a handler and a
// picture path.
void button(lua_State* L, const char* words, const char* click, const char* image) {
  lua_pushstring(L, words);
  lua_pushstring(L, click);
  lua_pushstring(L, image);
  build(L, detail::button, 3);
}

// "关" then "开".
void off_on(lua_State* L, const char* off, const char* off_image, const char* on, const char* on_image) {
  button(L, "关", off, off_image);
  button(L, "开", on, on_image);
  list(L, 2);
}

// item(caption or nil, parts list) with the two values on top.
void item(lua_State* L) { build(L, detail::item, 2); }

// Leaves one progress control. A null `disable` becomes nil instead of being left out, since
// `no_fill` must stay the fourth argument.
void progress(lua_State* L, const char* click, const char* value, const char* disable, bool no_fill) {
  lua_pushstring(L, click);
  lua_pushstring(L, value);
  if (disable) lua_pushstring(L, disable);
  else lua_pushnil(L);
  lua_pushboolean(L, no_fill);
  build(L, detail::progress, 4);
}

// Replaces the `items` items on top with one group. The count must equal the number of items
// pushed, or list packs values that belong to an outer row or leaves some behind.
void group(lua_State* L, int items, bool column) {
  list(L, items);
  lua_pushboolean(L, column);
  build(L, detail::item_group, 2);
}

// Replaces the `groups` groups on top with one module. They are packed before the title is pushed,
// and the title is then moved beneath them, which gives the order title, list, show key. A null
// `show` is passed as nil.
void module(lua_State* L, const char* title, int groups, const char* show) {
  list(L, groups);
  lua_pushstring(L, title);
  lua_insert(L, -2);
  if (show) lua_pushstring(L, show);
  else lua_pushnil(L);
  build(L, detail::module, 3);
}

// Replaces the `modules` modules on top with one page, its show key moved beneath the list.
void page(lua_State* L, const char* show, int modules) {
  list(L, modules);
  lua_pushstring(L, show);
  lua_insert(L, -2);
  build(L, detail::page, 2);
}

// ---- the basic page ------------------------------------------------------------------

void quality_row(lua_State* L, bool vsync) {
  caption(L, art::ITEM_WROD1);
  button(L, "低", "particle_level_low", "particle_level_low_image");
  button(L, "高", "particle_level_hight", "particle_level_hight_image");
  list(L, 2);
  item(L);
  // Both branches leave one item, so the group below holds two items on every platform.
  if (vsync) {
    caption(L, art::ITEM_WORD6);
    off_on(L, "frame_vsync_close", "frame_vsync_close_image", "frame_vsync_open", "frame_vsync_open_image");
  } else {
    caption(L, art::ITEM_WORD7);
    off_on(L, "frame_low", "frame_low_image", "frame_hight", "frame_hight_image");
  }
  item(L);
  group(L, 2, false);
}

// Leaves a single group of three items: the mode buttons, the ruler of resolutions and the bar
// beneath it.
void window_rows(lua_State* L) {
  caption(L, art::ITEM_WORD8);
  button(L, "全屏", "resolution_fullscreen", "resolution_fullscreen_image");
  button(L, "窗口", "resolution_window", "resolution_window_image");
  list(L, 2);
  item(L);
  no_caption(L);
  for (const auto& size : art::RESOLUTIONS) lua_pushstring(L, size.text);
  // The count comes from the same array as the loop, so a changed table of resolutions needs no
  // edit here.
  list(L, static_cast<int>(std::size(art::RESOLUTIONS)));
  build(L, detail::ruler, 1);
  // An item takes a list of parts, so even a lone part is wrapped.
  list(L, 1);
  item(L);
  no_caption(L);
  progress(L, "on_resolution_adjustment", "resolution_pos", "resolution_disable", true);
  list(L, 1);
  item(L);
  group(L, 3, true);
}

// Leaves two groups, not one, and basic_page counts them that way.
void phone_rows(lua_State* L) {
  caption(L, art::ITEM_WORD8);
  button(L, "低", "resolution_low", "resolution_low_image");
  button(L, "标准", "resolution_standard", "resolution_standard_image");
  button(L, "高", "resolution_hight", "resolution_hight_image");
  button(L, "超高", "resolution_super_hight", "resolution_super_hight_image");
  list(L, 4);
  item(L);
  group(L, 1, false);
  caption(L, art::ITEM_WORD9);
  progress(L, "on_liuhai_adjustment", "liuhai_pos", nullptr, false);
  list(L, 1);
  item(L);
  group(L, 1, false);
}

// Leaves a module of one group with two switches, shown through its own key.
void game_module(lua_State* L) {
  caption(L, art::ITEM_WROD2);
  off_on(L, "auto_merge_close", "auto_merge_close_image", "auto_merge_open", "auto_merge_open_image");
  item(L);
  caption(L, art::ITEM_WROD3);
  off_on(L, "lock_store_refresh_close", "lock_store_refresh_close_image", "lock_store_refresh_open",
         "lock_store_refresh_open_image");
  item(L);
  group(L, 2, false);
  module(L, art::LITTLE_TITLE_WORD2, 1, "game_settings_show");
}

void basic_page(lua_State* L) {
  // The platform is asked once here; the rows are then fixed for as long as the dialog lives.
  const bool windows = framework::platform_is(L, "is_win");
  const bool phone = framework::platform_is(L, "is_android") || framework::platform_is(L, "is_ios");
  const bool vsync = windows || framework::platform_is(L, "is_web");
  // Must follow the number of groups left on the stack: the quality row alone gives 1, Windows 1 +
  // 1 = 2, a phone 1 + 2 = 3. A new row function has to raise it by what it pushes.
  int groups = 1;
  quality_row(L, vsync);
  if (windows) {
    window_rows(L);
    ++groups;
  } else if (phone) {
    phone_rows(L);
    groups += 2;
  }
  module(L, art::LITTLE_TITLE_WORD1, groups, nullptr);
  game_module(L);
  // Two modules: the one built from the counted groups and the game module.
  page(L, "show_basic_settings", 2);
}

// ---- the sound page ------------------------------------------------------------------

void sound_group(lua_State* L, const art::Word& word, const char* prefix_off, const char* off_image,
                 const char* prefix_on, const char* on_image, const char* bar, const char* value,
                 const char* disable) {
  // Leaves one group of two items: the captioned off and on buttons, then the bar without a
  // caption.
  caption(L, word);
  off_on(L, prefix_off, off_image, prefix_on, on_image);
  item(L);
  no_caption(L);
  progress(L, bar, value, disable, false);
  list(L, 1);
  item(L);
  group(L, 2, true);
}

// Leaves the second page, one module that holds a group for music and a group for sound.
void sound_page(lua_State* L) {
  sound_group(L, art::ITEM_WROD4, "game_music_close", "game_music_close_image", "game_music_open",
              "game_music_open_image", "on_music_adjustment", "music_progress", "music_progress_disable");
  sound_group(L, art::ITEM_WROD5, "game_sound_close", "game_sound_close_image", "game_sound_open",
              "game_sound_open_image", "on_sound_adjustment", "sound_progress", "sound_progress_disable");
  module(L, art::LITTLE_TITLE_WORD3, 2, nullptr);
  page(L, "show_sound_settings", 1);
}

// ---- the frame -------------------------------------------------------------------------

void tab(lua_State* L, const char* click, const char* image) {
  // Leaves one tab for the list that navigation's body takes.
  lua_pushstring(L, click);
  lua_pushstring(L, image);
  build(L, navigation::item, 2);
}

// Builds from the inside out while the outer arguments wait below. The stack holds nil, nil and
// the content's layout, then gains the tab column and the pages' body. Those two become a list,
// content takes the layout and the list, and body takes the two nils and the content.
void frame(lua_State* L) {
  lua_pushnil(L);  // body's layout
  lua_pushnil(L);  // no title bar
  lua_createtable(L, 0, 2);  // content's layout: a row from the start
  n::text(L, "direction", "row");
  n::text(L, "row_content", "start");
  tab(L, "on_basic_settings", "basic_settings_image");
  build(L, navigation::line, 0);
  tab(L, "on_sound_settings", "sound_settings_image");
  build(L, navigation::line, 0);
  // Two tabs and two dividers.
  list(L, 4);
  build(L, navigation::body, 1);
  basic_page(L);
  sound_page(L);
  list(L, 2);
  build(L, detail::body, 1);
  // Edits the pages' body, which is still on top here; after the next line it is inside a list and
  // out of reach.
  n::layout(L, "grow_width", 0.8);  // beside the tab column's 20%
  list(L, 2);
  build(L, dialog::content, 2);
  build(L, dialog::body, 3);
}

void close_button(lua_State* L) {
  n::node(L, "button");
  n::layout(L, "r_width", 0.06);
  n::layout_pair(L, "ratio", 1, 1);
  n::layout(L, "row_self", "end");
  n::layout(L, "col_self", "start");
  n::text(L, "image", art::CLOSE_BUTTON_IMAGE1);
  n::text(L, "hover_image", art::CLOSE_BUTTON_IMAGE2);
  n::bind(L, "event.on_click", "on_close");
}

// Leaves the node for the caller to add, as close_button does.
void exit_game_button(lua_State* L) {
  n::node(L, "button");
  n::layout(L, "r_height", 0.06);
  n::layout_pair(L, "ratio", 190, 40);
  n::layout(L, "col_self", "end");
  n::margin(L, 0, 20, 0, 0);
  n::text(L, "image", "设置界面/退出按钮1.png");
  n::text(L, "hover_image", "设置界面/退出按钮2.png");
  // The template value that holds until "exit_game_show" is written.
  n::flag(L, "show", true);
  n::bind(L, "show", "exit_game_show");
  n::bind(L, "event.on_click", "exit_game");
}

// Leaves one button at the bottom. `right` moves it to the far end of the row and gives it a right
// margin as well; otherwise neither field is set.
void common_button(lua_State* L, const char* words, bool right, const char* show, const char* click, bool dot) {
  lua_pushstring(L, words);
  lua_createtable(L, 0, 3);
  n::text(L, "col_self", "end");
  if (right) n::text(L, "row_self", "end");
  lua_createtable(L, 0, 2);
  n::number(L, "bottom", 20);
  if (right) n::number(L, "right", 20);
  // Closes the margin record into the layout table, which is then on top again as the second
  // argument.
  lua_setfield(L, -2, "margin");
  lua_pushstring(L, show);
  lua_pushstring(L, click);
  lua_pushboolean(L, dot);
  build(L, dialog::common_button, 5);
}

// Gives the layer a click handler, so that a click on it has somewhere to end.
int nothing(lua_State*) { return 0; }

// The tinted layer over the whole screen, and the dialog's panel in it.
void push_template(lua_State* L) {
  n::node(L, "panel");
  n::text(L, "name", kName);
  n::fill(L);
  n::text(L, "color", "rgba(0,0,0,0.5)");
  n::number(L, "z_index", 666);
  n::flag(L, "swallow_event", true);
  // Stack here: the layer, the event table, then the handler. Each setfield pops one, and the
  // layer is on top again.
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, lua::fn<nothing>);
  lua_setfield(L, -2, "on_click");
  lua_setfield(L, -2, "event");
  // Starts hidden; the settings model shows the dialog through "body_show".
  n::flag(L, "show", false);
  n::bind(L, "show", "body_show");
  n::node(L, "panel");
  n::layout(L, "grow_width", 0.8);
  n::layout(L, "grow_height", 0.8);
  frame(L);
  // Every part goes into the inner panel as soon as it is built. The last add of the function puts
  // that panel into the layer, so exactly one node is left for the create call.
  n::add(L);
  close_button(L);
  n::add(L);
  exit_game_button(L);
  n::add(L);
  common_button(L, "账号升级", false, "upgrade_account_show", "on_upgrade_account", true);
  n::add(L);
  common_button(L, "退出", true, "exit_show", "exit", false);
  n::add(L);
  n::add(L);
}

}  // namespace

int open_settings_ui(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  auto& dialog = state.data<Dialog>();
  // A later load returns the same bind interface, so values and handlers already written stay in
  // force.
  if (dialog.bind != 0) {
    dialog.anchors.push(L, dialog.bind);
    return 1;
  }
  // Loaded ahead of the template; its result is not used, and the settop below clears it.
  state.load(L, module_names::settings_config);
  lua_settop(L, 0);
  // The template's helpers build in this one frame: the parts of a row wait
  // on the stack until their list is made.
  luaL_checkstack(L, 64, "the settings dialog");
  state.load_module(L, framework::module_names::ui);
  const int ui = lua_gettop(L);
  push_template(L);
  tp::create(L, ui, kName, 0);
  // The error leaves the function before the anchor is set, so `bind` stays 0 and a later load
  // tries to build again.
  if (!lua_istable(L, -1)) return luaL_error(L, "the settings dialog was not made");
  dialog.anchors.set(L, dialog.bind, -1);
  return 1;
}

}  // namespace startup::settings
