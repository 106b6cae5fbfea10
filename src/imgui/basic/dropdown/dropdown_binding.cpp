// dropdown(name, list, item_getter, default_select, style_id, root_id,
//          root_scale, highlight, rank) -> select, on_select_changed, data
//
// A closed box showing the selected item, and while open a list of every
// item in a view of its own over the root control. The box's data table
// keeps `select` and `show_menu`. A row is taken while a mouse button is
// held down on it; the list opens on a click with button 1 and closes in
// the first frame in which the box has no focus.
#include "imgui/basic/dropdown/dropdown_binding.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "imgui/imgui/host_calls.hpp"
#include "imgui/kit/widget_kit.hpp"
#include "imgui/kit/widget_module.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace imgui {

namespace {

// Stack positions of the arguments; draw_dropdown pads the stack to kRank, so missing ones read as
// nil.
enum Arg { kName = 1, kList, kGetter, kDefault, kStyleId, kRoot, kScale, kHighlight, kRank };

// Pushes the getter's text for the item number at `number` (nil for none).
void push_item_text(lua_State* L, int number) {
  // Calls getter(list, item) and leaves exactly one result. `number` is the stack index of the
  // item number, not the number itself, and must be absolute because two values are pushed before
  // it is read.
  lua_pushvalue(L, kGetter);
  lua_pushvalue(L, kList);
  lua_pushvalue(L, number);
  lua_call(L, 2, 1);
}

// The list's number of entries (its own, no metamethod: a claimed length
// would draw that many rows).
lua_Integer item_count(lua_State* L) {
  return lua_istable(L, kList) ? static_cast<lua_Integer>(lua_rawlen(L, kList)) : 0;
}

// Accepts a string as it is and an integer as its digits, so 12 becomes "12". Anything else,
// including the float 12.0, gives an empty id.
std::string root_id(lua_State* L) {
  if (lua_type(L, kRoot) == LUA_TSTRING) return std::string(lua::to_view(L, kRoot));
  if (lua_isinteger(L, kRoot)) return std::to_string(lua_tointeger(L, kRoot));
  return {};
}

// A numeric string passes too, since lua_tonumberx converts it. Zero is refused because draw_menu
// divides by the scale. It is called only while the list is shown, so a closed box works without a
// valid scale.
double root_scale(lua_State* L) {
  int is_number = 0;
  const double scale = lua_tonumberx(L, kScale, &is_number);
  luaL_argcheck(L, is_number && std::isfinite(scale) && scale != 0, kScale, "a scale is a finite number other than 0");
  return scale;
}

// Inside the open view over the root; closes it.
void draw_menu(lua_State* L, const kit::Style& style, double scale, const std::string& box_id, int data,
               bool& changed) {
  // Draws one label per item and writes a pressed row's number straight into the box's `select`;
  // `changed` tells draw_dropdown about it. The caller must have opened the view successfully, and
  // this function ends it.
  auto& ui = service(L);
  const double row_height = style.number("height");
  const lua_Integer count = item_count(L);
  kit::Element menu(L, "panel", std::string("dropdown_menu"));
  if (menu.open) {
    // The scroll settings are given only when the panel is made, whereas position and size are
    // given on each call, so the list follows a box that moves.
    if (menu.opened.made) {
      kit::give(L, {{"enable_scroll", true},
                    {"layout", kit::record({{"direction", kit::text("col")}})},
                    {"scroll_width", kit::whole(5)}});
    }
    // A rectangle that can't be found counts as all zeros, so the arithmetic below still has
    // values to work with.
    const host::Rect root = ui.rect(root_id(L)).value_or(host::Rect{});
    const host::Rect box = ui.rect(box_id).value_or(host::Rect{});
    // The list is at most ten rows tall: 25 items at row height 24 give 240 and the rest is
    // reached by scrolling, while 3 items give 72.
    const double rows = static_cast<double>(std::min<lua_Integer>(10, count));
    kit::give(L, {{"layout", kit::record({{"direction", kit::text("col")},
                                          {"position", [&] {
                                             auto at = std::make_shared<host::ControlTable>();
                                             // Places the list's corner at the box's lower left,
                                             // relative to the root and in unscaled units. With
                                             // box.x 300, root.x 100 and scale 2, x is 100; with
                                             // box.y 50, height 40 and root.y 10, y is 40.
                                             at->list = {kit::number((box.x - root.x) / scale),
                                                         kit::number((box.y + box.height - root.y) / scale)};
                                             return kit::ControlValue(at);
                                           }()},
                                          {"width", kit::number(box.width / scale)},
                                          {"height", kit::number(rows * row_height)}})},
                  {"z_index", kit::whole(9999)}});
    const kit::ControlValue text_color = style.value("text_color");
    const kit::ControlValue background = style.value("background_color");
    const kit::ControlValue hover_color = style.value("hover_color");
    for (lua_Integer i = 1; i <= count; ++i) {
      // The item number in the name keeps the rows apart as separate elements.
      kit::Element row(L, "label", "dropdown_menu_item" + std::to_string(i));
      if (!row.open) continue;
      const host::ElementState state = ui.state();
      // Two values are pushed per row, the item number and the getter's text, and the pop of two
      // below removes both. Without it the stack would grow with the list.
      lua_pushinteger(L, i);
      push_item_text(L, lua_gettop(L));
      kit::ControlValue text = kit::value_at(L, -1);
      // An item without a text still gets a visible row, labelled with a fixed word and its
      // number.
      if (std::holds_alternative<std::monostate>(text)) text = "选项" + std::to_string(i);
      lua_pop(L, 2);
      kit::give(L, {{"text", text},
                    {"layout", kit::record({{"grow_width", kit::whole(1)}, {"height", kit::number(row_height)}})},
                    {"font", kit::record({{"color", text_color}, {"overflow", kit::text("ellipsis")}})},
                    {"color", state.hover ? hover_color : background}});
      // Runs in each frame in which the press is reported, so `changed` can be true several times
      // for one press, and also when the row was already selected.
      if (state.press) {
        lua_pushinteger(L, i);
        lua_setfield(L, data, "select");
        changed = true;
      }
      row.close();
    }
    menu.close();
  }
  // Outside the test on menu.open, because the view was begun even if the panel inside it did not
  // open.
  ui.end_view();
}

}  // namespace

// Draws the box, then the list if `show_menu` was set by an earlier call, and updates `show_menu`
// last. The getter is checked before the first element opens.
int draw_dropdown(lua_State* L) {
  lua_settop(L, kRank);
  luaL_checktype(L, kGetter, LUA_TFUNCTION);
  auto& ui = service(L);
  kit::Element box(L, "panel", kit::name_at(L, kName));
  if (!box.open) {
    // A box that isn't open returns two values, the default and false, with no data table as
    // third.
    lua_pushvalue(L, kDefault);
    lua_pushboolean(L, 0);
    return 2;
  }
  const host::ElementState state = ui.state();
  push_data(L, ui.current_element());
  const int data = lua_gettop(L);
  lua_getfield(L, data, "select");
  // The default only seeds an empty `select`. Once an item is stored, a different default from the
  // caller has no effect.
  if (lua_isnil(L, -1)) {
    lua_pushvalue(L, kDefault);
    lua_setfield(L, data, "select");
  }
  lua_pop(L, 1);
  const kit::Style style(L, "dropdown", kStyleId);
  const double width = style.number("width", true);
  const kit::ControlValue text_color = style.value("text_color");
  kit::give(L, {{"layout", kit::record({{"width", kit::number(width)}, {"height", style.value("height")}})},
                {"color", style.value("background_color")},
                {"swallow_event", true}});

  kit::Element text_panel(L, "panel", {});
  if (text_panel.open) {
    // The text and arrow panels share the row by weight: at width 200 they get 0.95 and 0.05,
    // which add up to 1.
    kit::give(L, {{"layout", kit::record({{"grow_width", kit::number(1 - 10 / width)},
                                          {"margin", kit::record({{"left", kit::whole(2)}})},
                                          {"direction", kit::text("row")}})}});
    // The selected number and its text stay on the stack for the label calls; the pop of two at
    // the end of the block removes them.
    lua_getfield(L, data, "select");
    push_item_text(L, lua_gettop(L));
    const int text = lua_gettop(L);
    const kit::ControlValue plain_font =
        kit::record({{"color", text_color}, {"size", kit::whole(14)}, {"overflow", kit::text("ellipsis")}});
    const kit::MarkedLook look{
        .plain_font = plain_font,
        .marked_font = kit::record({{"color", style.value("highlight_text_color")},
                                    {"size", kit::whole(14)},
                                    {"overflow", kit::text("ellipsis")}}),
        .plain_color = {},
        .highlight_color = style.value("highlight_background_color"),
        .chosen_color = style.value("chosen_background_color"),
        .text_align = kit::text("center"),
    };
    // With highlight ranges the text is split into marked labels and must be a string or a number,
    // otherwise an error is raised. Without ranges any getter result goes to the plain label.
    if (const auto ranges = kit::ranges_at(L, kHighlight)) {
      if (lua_type(L, text) != LUA_TSTRING && lua_type(L, text) != LUA_TNUMBER) {
        lua::raise(L, "a marked item text is a text");
      }
      const std::string whole(lua::to_view(L, text));
      kit::marked_labels(L, whole, *ranges, kit::whole_at(L, kRank), look);
    } else {
      kit::plain_label(L, text, look);
    }
    lua_pop(L, 2);
  }
  text_panel.close();
  kit::Element arrow(L, "panel", {});
  if (arrow.open) {
    kit::give(L, {{"layout", kit::record({{"grow_width", kit::number(10 / width)},
                                          {"height", kit::whole(6)},
                                          {"margin", kit::record({{"right", kit::whole(2)}})}})},
                  {"image", kit::text("image/下拉三角.png")},
                  {"color", text_color}});
  }
  arrow.close();

  bool changed = false;
  // Read before the click below is handled, so a click opens the list from the next call on.
  lua_getfield(L, data, "show_menu");
  const bool show = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (show) {
    // The scale and row height are checked before begin_view, so a bad argument raises its error
    // while no view is open.
    const double scale = root_scale(L);
    style.number("height");  // checked before the view opens
    if (ui.begin_view(root_id(L), {})) draw_menu(L, style, scale, state.id, data, changed);
  }
  if (state.on_click && *state.on_click == 1) {
    lua_pushboolean(L, 1);
    lua_setfield(L, data, "show_menu");
  }
  // Comes after the click test, so a missing focus wins when both happen in one frame.
  if (!state.focus) {
    lua_pushboolean(L, 0);
    lua_setfield(L, data, "show_menu");
  }
  box.close();
  // Read again after the list was drawn, so a row pressed in this call is already returned. The
  // box's own text was drawn earlier and shows the new item from the next call.
  lua_getfield(L, data, "select");
  lua_pushboolean(L, changed);
  lua_pushvalue(L, data);
  return 3;
}

int open_dropdown(lua_State* L) { return kit::open_widget<draw_dropdown>(L); }

}  // namespace imgui
