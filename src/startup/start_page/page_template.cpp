// The start page's template in each screen mode and the reconnect
// dialog's. Only five controls of the page take clicks (the shade, the
// touch area, the two login buttons and the agreement's tick box); every
// other one is static, so a click on it reaches the control beneath.
#include <cmath>
#include <initializer_list>
#include <string>

#include "controls/support/component_kit.hpp"
#include "lua/boundary.hpp"
#include "startup/start_page/page_parts.hpp"

namespace startup::start_page {

namespace {

namespace kit = controls::kit;

// ---- record helpers on the node on top ---------------------------------------

void sub(lua_State* L, const char* record) {
  // Leaves node[record] on top, so the caller has to pop it. A value that is no table is replaced
  // by a new one.
  if (lua_getfield(L, -1, record) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    // The copy is stored in the node, and the original stays on top.
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, record);
  }
}

void flag(lua_State* L, const char* key, bool on) {
  lua_pushboolean(L, on);
  lua_setfield(L, -2, key);
}

// Whole values as integers (a z-index of 99, not 99.0).
void number(lua_State* L, const char* key, double value) {
  // The bound keeps the cast within the integer's range. NaN fails the comparison and an infinity
  // fails the bound, so both go in as floats.
  if (value == std::floor(value) && std::fabs(value) < 1e15) lua_pushinteger(L, static_cast<lua_Integer>(value));
  else lua_pushnumber(L, value);
  lua_setfield(L, -2, key);
}

void text(lua_State* L, const char* key, const char* value) {
  lua_pushstring(L, value);
  lua_setfield(L, -2, key);
}

void pair(lua_State* L, const char* key, double a, double b) {
  lua_createtable(L, 2, 0);
  lua_pushnumber(L, a);
  lua_rawseti(L, -2, 1);
  lua_pushnumber(L, b);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -2, key);
}

void layout_number(lua_State* L, const char* key, double value) { kit::set_in(L, "layout", key, value); }
void layout_text(lua_State* L, const char* key, const char* value) { kit::set_text_in(L, "layout", key, value); }
void layout_pair(lua_State* L, const char* key, double a, double b) {
  // The pair is written into the layout record, which is popped to bring the node back on top.
  sub(L, "layout");
  pair(L, key, a, b);
  lua_pop(L, 1);
}

void fill(lua_State* L) {
  layout_number(L, "grow_width", 1);
  layout_number(L, "grow_height", 1);
}

// At the bottom, moved by `dy` of the parent's height.
void bottom(lua_State* L, double dy) {
  layout_text(L, "col_self", "end");
  // With a `dy` of 0, no translate field is written at all.
  if (dy != 0) layout_pair(L, "translate", 0, dy);
}

void font(lua_State* L, double size, const char* align, bool bold) {
  sub(L, "font");
  number(L, "size", size);
  text(L, "align", align);
  // Written only when wanted; otherwise the field stays absent.
  if (bold) flag(L, "bold", true);
  lua_pop(L, 1);
}

void show_transition(lua_State* L, double ms) {
  sub(L, "transition");
  // Opens transition.show inside the node, which is why two records are popped at the end.
  sub(L, "show");
  number(L, "time", ms);
  lua_pop(L, 2);
}

// Fixed borders of a stretched image.
void borders(lua_State* L, double left, double right, double top, double bottom_) {
  sub(L, "border");
  number(L, "left", left);
  number(L, "right", right);
  number(L, "top", top);
  number(L, "bottom", bottom_);
  lua_pop(L, 1);
}

void static_node(lua_State* L, const char* type) {
  // The base of every control that must let clicks through. It leaves the node open on the stack
  // until add_child.
  kit::node(L, type);
  flag(L, "static", true);
}

// A gap of the proportion a:b, its height the parent's (or its width, in a
// column).
void gap(lua_State* L, double a, double b, bool column) {
  static_node(L, "panel");
  // One side follows the parent and the ratio gives the other: in a row 53 high, a gap of 20:53 is
  // 20 wide.
  layout_number(L, column ? "grow_width" : "grow_height", 1);
  layout_pair(L, "ratio", a, b);
  kit::add_child(L);
}

// A swallowing click that does nothing.
int nothing(lua_State*) { return 0; }

void swallow_clicks(lua_State* L) {
  flag(L, "swallow_event", true);
  // The handler sits in the event record, and popping that record brings the node back on top.
  sub(L, "event");
  lua_pushcfunction(L, lua::fn<nothing>);
  lua_setfield(L, -2, "on_click");
  lua_pop(L, 1);
}

// ---- the page's controls -------------------------------------------------------

double design(const Look& look, double size) { return page::font_size(size, look.mode, look.scale); }

void logo(lua_State* L, const Look& look) {
  static_node(L, "panel");
  kit::bind_to(L, "show", "background_show");
  if (look.no_logo) {
    layout_number(L, "width", 1);
    layout_number(L, "height", 1);
  } else {
    text(L, "image", "image/ProjectVorn.png");
    // Only one side is given and the ratio derives the other: 0.74 of the parent's width in
    // portrait, 0.135 of its height in landscape.
    layout_number(L, look.mode.portrait ? "grow_width" : "grow_height", look.mode.portrait ? 0.74 : 0.135);
    layout_pair(L, "ratio", 30667, 5583);
    layout_text(L, "col_self", "start");
    layout_pair(L, "translate", 0, look.mode.portrait ? 0.412 : 0.309);
  }
  kit::add_child(L);
}

void picture(lua_State* L, const char* key) {
  static_node(L, "panel");
  fill(L);
  // Both picture keys start without a default, so no image is set until one is written.
  kit::bind_to(L, "image", key);
  kit::add_child(L);
}

// The band of the start panel and of the map-loading panel: a background
// that follows its content, a gap, the loading icon, the text and a gap.
void band(lua_State* L, const Look& look, int library, const char* show, const char* icon_show,
          const char* text_key) {
  // The band stays open on the stack while the row is built above it, and the row while its icon
  // and label are built. The adds at the end close them in reverse order.
  static_node(L, "panel");
  kit::bind_to(L, "show", show);
  text(L, "image", "image/文案背景.png");
  borders(L, 20, 20, 0, 0);
  layout_number(L, "grow_height", look.mode.portrait ? 0.06 : 0.128);
  layout_number(L, "width", -1);
  bottom(L, look.mode.portrait ? -0.225 : -0.2078);

  static_node(L, "panel");  // the row fitted to its content
  layout_text(L, "direction", "row");
  layout_number(L, "grow_height", 1);
  layout_number(L, "width", -1);
  gap(L, 20, 53, false);
  // `library` must be an absolute index, since the nodes under construction lie above it.
  lua_getfield(L, library, "ui");
  lua_getfield(L, -1, "loading_icon");
  kit::component_node(L, -1);
  // The stack is row, ui, loading_icon, node. Replacing slot -3 puts the node where ui was, and
  // the pop removes loading_icon, so the node lies directly above the row as add_child needs.
  lua_replace(L, -3);
  lua_pop(L, 1);
  // This node comes from the component library and not from static_node, so the flag is set by
  // hand. Without it the icon could take clicks meant for the touch area.
  flag(L, "static", true);
  kit::bind_props(L, {{"show", icon_show}});
  kit::add_child(L);
  static_node(L, "label");
  layout_number(L, "grow_height", 1);
  layout_number(L, "width", -1);
  font(L, design(look, page::kBandText), "center", true);
  kit::bind_to(L, "text", text_key);
  kit::add_child(L);
  gap(L, 20, 53, false);
  kit::add_child(L);  // the row into the band

  kit::add_child(L);
}

void advisory(lua_State* L, const Look& look) {
  static_node(L, "panel");
  text(L, "color", "#000000");
  layout_number(L, "grow_width", 1);
  // The portrait strip is taller because its text has two lines: 46 high at a width of 414,
  // against 25 at 898.
  if (look.mode.portrait) layout_pair(L, "ratio", 414, 46);
  else layout_pair(L, "ratio", 898, 25);
  bottom(L, 0);
  static_node(L, "label");
  fill(L);
  font(L, design(look, page::kAdvisoryText), "center", false);
  // Held in a local so that the characters outlive the call; Lua makes its own copy.
  const std::string words = page::advisory_text(look.mode.portrait);
  text(L, "text", words.c_str());
  kit::add_child(L);
  kit::add_child(L);
}

void info_label(lua_State* L) {
  static_node(L, "label");
  layout_number(L, "grow_width", 1);
  layout_number(L, "grow_height", 0.05);
  bottom(L, -0.075);
  // A fixed size that skips design(), so this label does not scale with the screen as the band and
  // the advisory do.
  font(L, 26, "center", false);
  kit::bind_to(L, "show", "error_show");
  kit::bind_to(L, "text", "error_message");
  kit::add_child(L);
}

// Leaves the panel open: the caller fills it and closes it with add_child.
void panel_of(lua_State* L, const char* show, double ms) {
  static_node(L, "panel");
  fill(L);
  text(L, "color", "#000000");
  show_transition(L, ms);
  kit::bind_to(L, "show", show);
}

// The band is a child of the touch area and static, so a click on the text or the icon still
// starts the game. The advisory and the error label are added after the touch area is closed and
// belong to the panel itself.
void start_panel(lua_State* L, const Look& look, int library) {
  panel_of(L, "login", 250);
  logo(L, look);
  picture(L, "background_image");
  kit::node(L, "panel");  // the touch area
  // The shared constant lets other code find this control by name.
  text(L, "name", kTouchAreaName);
  fill(L);
  kit::bind_to(L, "event.on_click", "on_start_game");
  band(L, look, library, "enter_show", "loading_icon_show2", "click_anywhere_start_text");
  kit::add_child(L);
  advisory(L, look);
  info_label(L);
  kit::add_child(L);
}

// Has the same logo, picture, band and advisory as the start panel, but no touch area, so nothing
// in it takes clicks.
void loading_panel(lua_State* L, const Look& look, int library) {
  panel_of(L, "loading", 300);
  logo(L, look);
  picture(L, "background_image2");
  band(L, look, library, "loading_panel_show", "loading_icon_show", "loading_text");
  advisory(L, look);
  kit::add_child(L);
}

void login_button(lua_State* L, const Look& look, const char* image, const char* click) {
  // A plain node, not a static one, because it has to take clicks.
  kit::node(L, "button");
  text(L, "image", image);
  if (look.mode.portrait) {
    // The sizes match the row's proportions: 0.854 of 253 is about 216 in portrait, and 0.655 of
    // 58 is about 38 in landscape.
    layout_number(L, "grow_width", 0.854);
    layout_pair(L, "ratio", 216, 37);
  } else {
    layout_number(L, "grow_height", 0.655);
    layout_pair(L, "ratio", 186, 38);
  }
  kit::bind_to(L, "event.on_click", click);
  kit::add_child(L);
}

void login_row(lua_State* L, const Look& look) {
  const bool portrait = look.mode.portrait;
  static_node(L, "panel");
  kit::bind_to(L, "show", "login_show");
  if (portrait) {
    layout_number(L, "grow_width", 0.6111);
    layout_pair(L, "ratio", 253, 124);
    bottom(L, -0.1851);
  } else {
    layout_number(L, "grow_height", 0.14);
    layout_pair(L, "ratio", 422, 58);
    bottom(L, -0.258);
  }
  const char* store_image = portrait ? "image/Ferrow_竖屏.png" : "image/Ferrow.png";
  // A lone button needs no direction and no gaps.
  if (look.store_only) {
    login_button(L, look, store_image, "ferrow_click");
  } else {
    layout_text(L, "direction", portrait ? "col" : "row");
    // In portrait the column uses 10 + 37 + 30 + 37 = 114 of its 124 units of height; in landscape
    // the row uses 10 + 186 + 30 + 186 = 412 of its 422 units of width. A change to a gap or a
    // button has to stay within these.
    if (portrait) gap(L, 253, 10, true);
    else gap(L, 10, 58, false);
    login_button(L, look, store_image, "ferrow_click");
    if (portrait) gap(L, 253, 30, true);
    else gap(L, 30, 58, false);
    login_button(L, look, portrait ? "image/游客_竖屏.png" : "image/游客.png", "guest_click");
  }
  kit::add_child(L);
}

// A row of gap, tick box, gap and text. The box alone takes clicks; a click on the text passes
// through.
void agreement_row(lua_State* L, const Look& look) {
  static_node(L, "panel");
  kit::bind_to(L, "show", "protocol_show");
  text(L, "color", "rgba(0,0,0,0.6)");
  layout_text(L, "direction", "row");
  layout_number(L, look.mode.portrait ? "grow_width" : "grow_height", look.mode.portrait ? 0.884 : 0.0773);
  layout_pair(L, "ratio", 366, 32);
  bottom(L, look.mode.portrait ? -0.098 : -0.06);
  gap(L, 8, 32, false);
  kit::node(L, "panel");  // the tick box
  // 0.5625 of the row's 32 units is 18, and the ratio makes the box square.
  layout_number(L, "grow_height", 0.5625);
  layout_pair(L, "ratio", 1, 1);
  kit::bind_to(L, "image", "protocol_image");
  kit::bind_to(L, "event.on_click", "protocol_click");
  kit::add_child(L);
  gap(L, 8, 32, false);
  static_node(L, "label");  // the rest of the row: 366 - 8 - 18 - 8 of 32
  layout_number(L, "grow_height", 1);
  // 366 - 34 = 332, so the four parts fill the row exactly.
  layout_pair(L, "ratio", 332, 32);
  font(L, design(look, page::kAgreementText), "left", false);
  text(L, "text", page::kAgreement);
  kit::add_child(L);
  kit::add_child(L);
}

// Leaves the label open, because its two callers give it different layouts before adding it.
void progress_text(lua_State* L, const Look& look, const char* align, const char* key) {
  static_node(L, "label");
  font(L, design(look, page::kProgressText), align, false);
  kit::bind_to(L, "text", key);
}

// The bar's background is the parent of the fill and of both texts, so one key shows or hides them
// together.
void progress_panel(lua_State* L, const Look& look) {
  static_node(L, "panel");
  kit::bind_to(L, "show", "progress_show");
  text(L, "image", "image/progres_bg.png");
  if (look.mode.portrait) {
    layout_number(L, "grow_height", 0.0089);
    layout_pair(L, "ratio", 374, 8);
    bottom(L, -0.0592);
  } else {
    layout_number(L, "grow_width", 0.84);
    layout_pair(L, "ratio", 756, 8);
    bottom(L, -0.0725);
  }
  static_node(L, "progress");  // the fill
  layout_number(L, "grow_width", 0.994);
  layout_number(L, "grow_height", 0.47);
  layout_pair(L, "translate", 0, -0.1);
  text(L, "progress_type", "bordered right");
  text(L, "image", "image/progress2.png");
  // Takes the share of packages installed, from 0 to 1, not a percentage.
  kit::bind_to(L, "progress", "progress_progress");
  kit::add_child(L);

  progress_text(L, look, "left", "progress_left_text");
  layout_number(L, "grow_width", 1);
  layout_number(L, "height", 20);
  // Counted in heights of the thin bar, not of the page: for a bar 8 high, -2.375 is a shift of
  // -19.
  bottom(L, -2.375);
  kit::add_child(L);

  static_node(L, "panel");  // the right text with its icon
  layout_text(L, "direction", "row");
  layout_number(L, "width", -1);
  layout_number(L, "height", 20);
  layout_text(L, "row_self", "end");
  // The same shift as the left text, which keeps both on one line.
  bottom(L, -2.375);
  static_node(L, "panel");
  text(L, "image", "image/save.png");
  layout_number(L, "grow_height", 1);
  layout_pair(L, "ratio", 1, 1);
  kit::add_child(L);
  progress_text(L, look, "right", "progress_right_text");
  layout_number(L, "grow_height", 1);
  layout_number(L, "width", -1);
  // Closes the label into the icon's row; the next add closes that row into the bar.
  kit::add_child(L);
  kit::add_child(L);

  kit::add_child(L);
}

}  // namespace

void push_page_template(lua_State* L, const Look& look, int library) {
  // Made absolute before the first node is pushed; a relative index would soon point at a node.
  library = lua_absindex(L, library);
  static_node(L, "panel");
  text(L, "name", "启动页");
  fill(L);

  // Not static, unlike the root, since it has to catch the clicks while it is shown.
  kit::node(L, "panel");  // the shade
  fill(L);
  number(L, "z_index", 99);
  flag(L, "show", false);
  text(L, "color", "#000000");
  swallow_clicks(L);
  kit::bind_to(L, "show", "shade_show");
  kit::add_child(L);

  // Both panels and the three rows are siblings under the root, each shown by its own key. Each
  // call must leave the stack as it found it, or the next one would add to the wrong parent.
  start_panel(L, look, library);
  loading_panel(L, look, library);
  login_row(L, look);
  agreement_row(L, look);
  // The root is not added to anything and stays on top as the result.
  progress_panel(L, look);
}

namespace {

// A button of the dialog with its label, whose template text the bind
// gives until a text is written.
void dialog_button(lua_State* L, const char* image, const char* label, const char* text_key, const char* click,
                   const char* side) {
  kit::node(L, "button");
  text(L, "image", image);
  borders(L, 6, 6, 6, 6);
  // The row is 277 - 10 - 10 = 257 wide inside its margins, so two buttons of 123.5 leave 10
  // between them.
  layout_number(L, "width", 123.5);
  layout_number(L, "grow_height", 1);
  // "start" or "end" puts the two buttons at opposite ends of the row.
  layout_text(L, "row_self", side);
  kit::bind_to(L, "event.on_click", click);
  static_node(L, "label");
  fill(L);
  text(L, "text", label);
  font(L, 20, "center", true);
  kit::bind_to(L, "text", text_key);
  kit::add_child(L);
  kit::add_child(L);
}

}  // namespace

void push_panel_template(lua_State* L) {
  kit::node(L, "panel");  // the full-screen layer
  fill(L);
  number(L, "z_index", 9999);
  flag(L, "show", false);
  // The layer is static and transparent by default. Both fields are bound below, so whoever shows
  // the dialog can also make the layer take clicks and tint it.
  flag(L, "static", true);
  text(L, "color", "rgba(0,0,0,0)");
  kit::bind_to(L, "show", "show");
  kit::bind_to(L, "static", "static");
  kit::bind_to(L, "color", "color");
  kit::bind_to(L, "z_index", "z_index");

  static_node(L, "panel");  // the box
  text(L, "image", "image/ConfirmationBox/弹窗背景.png");
  layout_number(L, "width", 277);
  layout_number(L, "height", 173);
  layout_text(L, "col_self", "start");
  // Opacity and translate are bound, so the box can be faded and moved without a new template.
  kit::bind_to(L, "opacity", "alpha");
  kit::bind_to(L, "layout.translate", "translate");

  static_node(L, "label");
  // Shown until the "text" key is written.
  text(L, "text", "地图加载失败请重试");
  layout_number(L, "height", 27);
  layout_number(L, "width", -1);
  layout_text(L, "col_self", "start");
  layout_pair(L, "relative", 0, 53);
  font(L, 18, "center", false);
  kit::bind_to(L, "text", "text");
  kit::add_child(L);

  static_node(L, "panel");  // the buttons
  layout_number(L, "grow_width", 1);
  layout_number(L, "height", 36.34);
  layout_text(L, "col_self", "end");
  // Opens layout.margin to set three sides; the top is left out. Both records are popped before
  // the buttons are added.
  sub(L, "layout");
  sub(L, "margin");
  number(L, "left", 10);
  number(L, "right", 10);
  number(L, "bottom", 10);
  lua_pop(L, 2);
  dialog_button(L, "image/ConfirmationBox/灰色按钮.png", "返 回", "false_text", "false_on_click", "start");
  dialog_button(L, "image/ConfirmationBox/蓝色按钮.png", "重 试", "true_text", "true_on_click", "end");
  kit::add_child(L);

  // Puts the box into the layer, which stays on top as the result.
  kit::add_child(L);
}

}  // namespace startup::start_page
