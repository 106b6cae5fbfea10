// The menu panel: entries in groups split by separators, each group a
// column of entry rows followed by its line, as wide as the widest entry's
// text and key plus 70 pixels (an invisible measurer); entry rows with
// check marks, disabled entries and sub menus that open beside them; and
// the context menu, a panel in a transparent layer over the whole screen.
#include <string>
#include <vector>

#include "controls/basic/basic_binding.hpp"
#include "controls/menu/menu_kit.hpp"
#include "controls/module_names.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::menu {

namespace {

using framework::push_raw;
using framework::raw_flag;
using framework::set_raw;

// Builds the menu panel, its entry rows, the width measurer and the context menu. panel_data
// splits the entries into groups and writes counts and cells to bind fields, from which the nested
// arrays create the rows; each data function ends in its theme function. A choice goes up from
// item_click through row_chosen to the panel's on_click, and in a context menu on to entry_chosen,
// which calls the menu data's on_click_item and removes the layer. A row opens its sub menu as
// another context menu with itself as the listener, so menus nest to any depth.
bool field_flag(lua_State* L, int table, const char* key) {
  if (!lua_istable(L, table)) return false;
  lua_getfield(L, table, key);
  const bool on = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return on;
}

// Pushes the prop `data` as a table (an empty one for anything else).
void push_entries(lua_State* L, int self) {
  // Leaves exactly one table on the stack, so callers can read fields without a check. For a row,
  // `data` is a single entry whose array part holds its sub entries.
  kit::push_prop(L, self, "data");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
  }
}

// ---- entry rows ----------------------------------------------------------------

void item_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  push_entries(L, self);
  const bool disabled = field_flag(L, -1, "disabled");
  lua_pop(L, 1);
  const bool hovered = raw_flag(L, self, "hovered");
  // A disabled row takes no highlight even under the pointer, though `hovered` is still recorded.
  if (hovered && !disabled) {
    select::push_accent(L, self);
  } else {
    lua_pushstring(L, "rgba(0,0,0,0)");
  }
  kit::write_change(L, self, "background");
  select::push_theme(L, disabled ? "disabled_color" : "font_color_primary");
  // Text and icons share the colour; the first write uses up this copy and the second the
  // original.
  lua_pushvalue(L, -1);
  kit::write_change(L, self, "text_color");
  kit::write_change(L, self, "icon_color");
  select::push_theme(L, "font_size_regular");
  kit::write_change(L, self, "font_size");
  select::push_theme(L, "font_line_height_regular");
  kit::write_change(L, self, "text_height");
}

// Sub entries sit in the entry's own array part: {text = "File", {text = "Open"}} has length 1 and
// so a sub menu.
bool has_sub(lua_State* L, int entry) { return lua_istable(L, entry) && lua_rawlen(L, entry) > 0; }

// Turns the entry into the row's texts and icons. It runs when `data` is set, and again from
// item_click after a check mark has changed.
void item_data(lua_State* L, int self) {
  self = lua_absindex(L, self);
  push_entries(L, self);
  const int entry = lua_gettop(L);
  // The entry's field names are also the names of the bind fields.
  for (const char* key : {"text", "key"}) {
    lua::push(L, framework::field_text(L, entry, key));
    kit::write_change(L, self, key);
  }
  // The check mark and the entry's own icon share the left place, and the check mark wins.
  if (field_flag(L, entry, "checked")) {
    lua_pushstring(L, "check");
  } else {
    lua_getfield(L, entry, "icon");
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_pushstring(L, "");
    }
  }
  kit::write_change(L, self, "left_icon");
  lua_pushstring(L, has_sub(L, entry) ? "arrow_right" : "");
  kit::write_change(L, self, "right_icon");
  lua_pop(L, 1);
  // Comes last, because the new entry may differ in `disabled`, which decides the colours.
  item_theme(L, self);
}

// Whether the sub menu this row opened is still there.
bool sub_open(lua_State* L, int self) {
  // The row keeps its reference after the sub menu has closed, so a table here is not enough; the
  // layer's `removed` flag decides.
  if (push_raw(L, self, "sub_layer") != LUA_TTABLE) {
    lua_pop(L, 1);
    return false;
  }
  const bool open = !raw_flag(L, -1, "removed");
  lua_pop(L, 1);
  return open;
}

// A choice in this row's sub menu, (record): the row's on_click with the
// chosen sub entry. Upvalue: the row.
int sub_chosen(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  // Turns the panel's {ui, item} into the {ui, data} that item_click sends, so row_chosen treats a
  // sub entry like one of its own.
  lua_createtable(L, 0, 2);
  if (lua_istable(L, 1)) {
    lua_getfield(L, 1, "ui");
    lua_setfield(L, -2, "ui");
    lua_getfield(L, 1, "item");
    lua_setfield(L, -2, "data");
  }
  basic::raise_event(L, self, "on_click", true);
  return 0;
}

// Opens the entry's sub menu at the row's top-right corner, unless one this
// row opened is still open.
void show_sub(lua_State* L, int self) {
  // The index is made absolute because the pushes below would shift a relative one; the upvalue
  // index that hover_due passes is unaffected.
  self = lua_absindex(L, self);
  if (sub_open(L, self)) return;
  push_raw(L, self, "ui");
  const int control = lua_gettop(L);
  kit::Rect rect;
  // Without a control or a rectangle there is no place to open at, so the control is popped and
  // nothing is shown.
  if (!kit::has_control(L, self) || !kit::rect_of(L, control, rect)) {
    lua_pop(L, 1);
    return;
  }
  push_entries(L, self);
  const int entry = lua_gettop(L);
  // The entry itself serves as the popup's menu data: its array part is the list, and
  // on_click_item and position are written into it. Both fields remain in the entry and are
  // overwritten at the next opening.
  lua_pushvalue(L, self);
  lua_pushcclosure(L, lua::fn<sub_chosen>, 1);
  lua_setfield(L, entry, "on_click_item");
  lua_createtable(L, 2, 0);
  // A row at x 100, y 40 with width 150 opens its sub menu at {250, 40}.
  lua::push_number(L, rect.x + rect.w);
  lua_rawseti(L, -2, 1);
  lua::push_number(L, rect.y);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, entry, "position");
  push_popup(L, control, entry);
  // Takes the layer that push_popup left, so that sub_open can ask about it; the entry and the
  // control remain to be popped.
  set_raw(L, self, "sub_layer");
  lua_pop(L, 2);
}

int hover_due(lua_State* L) {
  show_sub(L, lua_upvalueindex(1));
  return 0;
}

// Removes the waiting timer and clears the field, so the row holds no handle to a timer that is
// gone.
void cancel_hover(lua_State* L, int self) {
  push_raw(L, self, "hover_timer");
  framework::timers::remove(L, -1);
  lua_pop(L, 1);
  lua_pushnil(L);
  set_raw(L, self, "hover_timer");
}

// Highlights the row and, for an enabled entry with sub entries, starts the wait after which the
// sub menu opens.
int item_enter(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_pushboolean(L, 1);
  set_raw(L, self, "hovered");
  item_theme(L, self);
  push_entries(L, self);
  const bool opens = !field_flag(L, -1, "disabled") && has_sub(L, -1);
  lua_pop(L, 1);
  if (!opens) return 0;
  // Entering again replaces the earlier wait, so a row has at most one pending.
  cancel_hover(L, self);
  lua_pushvalue(L, self);
  lua_pushcclosure(L, lua::fn<hover_due>, 1);
  // push_wait is told where the callback lies and leaves the timer on top, which is stored so that
  // leaving or entering again can cancel it.
  framework::timers::push_wait(L, 500, lua_gettop(L));
  set_raw(L, self, "hover_timer");
  return 0;
}

// Leaving before the wait is over keeps the sub menu from opening. One that is already open is not
// touched here.
int item_leave(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_pushboolean(L, 0);
  set_raw(L, self, "hovered");
  item_theme(L, self);
  cancel_hover(L, self);
  return 0;
}

int item_click(lua_State* L) {
  const int self = lua_upvalueindex(1);
  push_entries(L, self);
  const int entry = lua_gettop(L);
  // A disabled entry takes the click and does nothing: no toggle, no sub menu, no event.
  if (field_flag(L, entry, "disabled")) return 0;
  lua_getfield(L, entry, "checked");
  // Only a boolean `checked` makes an entry a check item, so false can be turned on while nil
  // stays plain.
  if (lua_isboolean(L, -1)) {
    lua_pushboolean(L, !lua_toboolean(L, -1));
    // The new state goes into the entry table before the event is raised, so a listener that gets
    // the entry reads the state after the click.
    lua_setfield(L, entry, "checked");
    item_data(L, self);
  }
  lua_pop(L, 1);
  // An entry with sub entries opens them at once, without the hover wait, and is not itself
  // reported as a choice.
  if (has_sub(L, entry)) {
    show_sub(L, self);
    return 0;
  }
  select::push_ui_payload(L, self);
  lua_pushvalue(L, entry);
  lua_setfield(L, -2, "data");
  basic::raise_event(L, self, "on_click", true);
  return 0;
}

int item_style(lua_State* L) { return select::style_value(L, item_theme); }

// Leaves the icon node on the stack for the caller to attach, unlike push_label. Both icon colours
// follow the one icon_color field.
void push_mini_icon(lua_State* L, const char* name, const char* icon) {
  kit::library_node(L, module_names::icon);
  lua_pushstring(L, name);
  lua_setfield(L, -2, "name");
  lua_pushstring(L, "mini");
  lua_setfield(L, -2, "size");
  kit::bind_props(L, {{"icon", icon}, {"color", "icon_color"}, {"color_secondary", "icon_color"}});
}

// Attaches the label itself, so the wrapper node must be on top of the stack when this is called.
void push_label(lua_State* L, const char* name, const char* text, const char* anchor) {
  kit::node(L, "label");
  lua_pushstring(L, name);
  lua_setfield(L, -2, "name");
  select::set_static(L);
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::set_text_in(L, "layout", "row_self", anchor);
  kit::bind_to(L, "text", text);
  kit::bind_to(L, "font.size", "font_size");
  kit::bind_to(L, "font.color", "text_color");
  kit::add_child(L);
}

int item_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 3);
  const int props = lua_gettop(L);
  // Each define call makes a new empty table as the default entry, so data functions start from a
  // table.
  lua_newtable(L);
  kit::add_prop(L, 1, props, "data", lua::fn<kit::setter_running<item_data>>);
  basic::push_event_prop(L);
  lua_setfield(L, props, "on_click");
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<item_style>);
  lua_setfield(L, 1, "props");

  kit::node(L, "panel");
  lua_pushstring(L, "appui_menu_item");
  lua_setfield(L, -2, "name");
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", -1);
  kit::bind_to(L, "color", "background");
  select::set_handler(L, 1, "event", "on_mouse_enter", lua::fn<item_enter>);
  select::set_handler(L, 1, "event", "on_mouse_leave", lua::fn<item_leave>);
  select::set_handler(L, 1, "event", "on_click", lua::fn<item_click>);
  // The row lays its children out in the order they are added: left icon, text wrapper, right
  // icon.
  push_mini_icon(L, "menu_icon", "left_icon");
  kit::add_child(L);
  kit::node(L, "panel");
  lua_pushstring(L, "menu_text_wrapper");
  lua_setfield(L, -2, "name");
  select::set_static(L);
  kit::set_in(L, "layout", "grow_width", 1);
  // The height follows the theme's line height, which item_theme writes, rather than the labels
  // inside.
  kit::bind_to(L, "layout.height", "text_height");
  select::set_sides(L, "margin", 3, 3, 0, 0);
  // Text and key share the wrapper, one anchored at its start and the other at its end.
  push_label(L, "menu_text", "text", "start");
  push_label(L, "menu_key", "key", "end");
  kit::add_child(L);
  push_mini_icon(L, "menu_right_image", "right_icon");
  kit::add_child(L);
  lua_setfield(L, 1, "template");
  return 0;
}

int show_sub_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  show_sub(L, 1);
  return 0;
}

// ---- the width measurer -----------------------------------------------------------

void width_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  kit::read_bind(L, self, "array");
  // The count comes from the bind field that width_data wrote; until that holds an integer, there
  // are no rows to style.
  const lua_Integer n = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
  lua_pop(L, 1);
  for (lua_Integer i = 1; i <= n; ++i) {
    select::push_theme(L, "font_size_regular");
    kit::write_row_always(L, self, "font_size", i);
  }
}

// One label per entry: its text directly followed by its key.
void width_data(lua_State* L, int self) {
  self = lua_absindex(L, self);
  push_entries(L, self);
  const int list = lua_gettop(L);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, list));
  lua_pushinteger(L, n);
  kit::write_bind(L, self, "array");
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, list, i);
    // Every place in the list gets a label, separators too, so label numbers match list indexes.
    // "Copy" with the key "Ctrl+C" is measured as "CopyCtrl+C".
    std::string text;
    if (lua_istable(L, -1)) text = framework::field_text(L, -1, "text") + framework::field_text(L, -1, "key");
    lua_pop(L, 1);
    lua::push(L, text);
    kit::write_row_always(L, self, "label_text", i);
  }
  lua_pop(L, 1);
  // Runs after the `array` write, from which width_theme takes the number of labels.
  width_theme(L, self);
}

int width_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 1);
  const int props = lua_gettop(L);
  lua_newtable(L);
  kit::add_prop(L, 1, props, "data", lua::fn<kit::setter_running<width_data>>);
  lua_setfield(L, 1, "props");
  kit::node(L, "panel");
  lua_pushstring(L, "appui_menu_width");
  lua_setfield(L, -2, "name");
  select::set_static(L);
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_in(L, "layout", "width", -1);
  // Height 0, clipping and opacity 0 keep the labels out of sight, while the width they need still
  // counts in the layout.
  kit::set_in(L, "layout", "height", 0);
  select::set_sides(L, "margin", 0, 0, 70, 0);
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "clip");
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "opacity");
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "array");
  kit::bind_to(L, "array", "array");
  kit::node(L, "label");
  select::set_static(L);
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  kit::bind_to(L, "text", "label_text");
  kit::bind_to(L, "font.size", "font_size");
  kit::add_child(L);
  lua_setfield(L, 1, "template");
  return 0;
}

// ---- the panel ------------------------------------------------------------------

// A row's choice, (record {ui, data}): the panel's on_click. Upvalue: the panel.
int row_chosen(lua_State* L) {
  // Turns the row's {ui, data} into the panel's {ui, item, text}. A record that is no table still
  // raises the event, with an empty payload.
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  lua_createtable(L, 0, 3);
  if (lua_istable(L, 1)) {
    lua_getfield(L, 1, "ui");
    lua_setfield(L, -2, "ui");
    lua_getfield(L, 1, "data");
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "text");
      // The data lies between the text and the payload here, hence -3; the setfield below then
      // moves the data itself into `item`.
      lua_setfield(L, -3, "text");
    }
    lua_setfield(L, -2, "item");
  }
  basic::raise_event(L, self, "on_click", true);
  return 0;
}

// The rows' cells: group g, row j.
void write_cell(lua_State* L, int self, const char* field, lua_Integer g, lua_Integer j) {
  // Expects the value on top of the stack and uses it up on both paths: without a bind table, the
  // pop of 2 drops the value along with what the lookup found.
  self = lua_absindex(L, self);
  if (lua_getfield(L, self, "bind") != LUA_TTABLE) {
    lua_pop(L, 2);
    return;
  }
  lua_getfield(L, -1, field);
  // Plain rather than raw access, so metamethods on the bind tables take part in the read and the
  // write.
  lua_geti(L, -1, g);
  // Lifts the value from below the bind table, the field and the group's row to the top, where
  // lua_seti expects it; the three tables are left to pop.
  lua_rotate(L, -4, -1);
  lua_seti(L, -2, j);
  lua_pop(L, 3);
}

lua_Integer group_count(lua_State* L, int self) {
  kit::read_bind(L, self, "group_count");
  // 0 until panel_data has written the count, so the theme can run before there is any data.
  const lua_Integer n = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
  lua_pop(L, 1);
  return n;
}

// Works from the counts panel_data stored, not from the data: for each group the line colour, and
// for each of its rows the panel's style.
void panel_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  select::push_theme(L, "background_color");
  kit::write_change(L, self, "background");
  const lua_Integer groups = group_count(L, self);
  // Pushed once and kept at a fixed index; each cell gets a copy, because write_cell uses its
  // value up.
  kit::push_prop(L, self, "style");
  const int style = lua_gettop(L);
  for (lua_Integer g = 1; g <= groups; ++g) {
    select::push_theme(L, "line_color");
    kit::write_row(L, self, "line_color", g);
    kit::read_bind(L, self, "item_count");
    lua_geti(L, -1, g);
    const lua_Integer rows = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
    lua_pop(L, 2);
    for (lua_Integer j = 1; j <= rows; ++j) {
      lua_pushvalue(L, style);
      write_cell(L, self, "item_style", g, j);
    }
  }
  lua_pop(L, 1);
}

int panel_style(lua_State* L) { return select::style_value(L, panel_theme); }

// Splits the list into groups, writes counts, rows and lines, and hands the whole list to the
// measurer. The counts must be in place before panel_theme, which reads them back.
void panel_data(lua_State* L, int self) {
  self = lua_absindex(L, self);
  push_entries(L, self);
  const int list = lua_gettop(L);
  // The groups, as indexes into the list; absent entries are skipped, a
  // separator ends a group that has entries.
  std::vector<std::vector<lua_Integer>> groups(1);
  // Tells whether the last present entry was a separator. For A, line, line, B, line the groups
  // are {1} and {4} and this ends true; the second line adds no group because the current one is
  // still empty.
  bool ends_with_line = false;
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, list));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, list, i);
    const bool present = !lua_isnil(L, -1);
    const bool line = field_flag(L, -1, "is_line");
    lua_pop(L, 1);
    if (!present) continue;
    ends_with_line = line;
    if (!line) {
      groups.back().push_back(i);
    } else if (!groups.back().empty()) {
      groups.emplace_back();
    }
  }
  // Drops the group that a final separator opened and nothing filled. An empty list loses its only
  // group here and gives a count of 0.
  if (groups.back().empty()) groups.pop_back();
  const auto count = static_cast<lua_Integer>(groups.size());
  lua_pushinteger(L, count);
  kit::write_bind(L, self, "group_count");
  // The handler is made once per panel and kept, so new data writes the same function to the rows
  // again.
  if (push_raw(L, self, "row_chosen") != LUA_TFUNCTION) {
    lua_pop(L, 1);
    lua_pushvalue(L, self);
    lua_pushcclosure(L, lua::fn<row_chosen>, 1);
    lua_pushvalue(L, -1);
    set_raw(L, self, "row_chosen");
  }
  const int chosen = lua_gettop(L);
  for (lua_Integer g = 1; g <= count; ++g) {
    const auto& rows = groups[static_cast<size_t>(g - 1)];
    lua_pushinteger(L, static_cast<lua_Integer>(rows.size()));
    kit::write_row_always(L, self, "item_count", g);
    // Groups are always parted by a line; the last group has one only if the list itself ended
    // with a separator.
    lua_pushboolean(L, g < count || ends_with_line);
    kit::write_row(L, self, "line_show", g);
    for (size_t j = 0; j < rows.size(); ++j) {
      const auto row = static_cast<lua_Integer>(j + 1);
      lua_pushvalue(L, chosen);
      write_cell(L, self, "item_click", g, row);
      // Rows carry indexes into the original list, since separators and absent entries have
      // shifted the positions within a group.
      lua_rawgeti(L, list, rows[j]);
      write_cell(L, self, "item_data", g, row);
    }
  }
  lua_pop(L, 1);
  // A copy, because write_bind uses its value up and the list is popped separately.
  lua_pushvalue(L, list);
  kit::write_bind(L, self, "width_data");
  lua_pop(L, 1);
  panel_theme(L, self);
}

// Passes each change straight on. For a menu bar button, check_focus joins these events with the
// button's own.
template <bool Gained>
int panel_focus(lua_State* L) {
  const int self = lua_upvalueindex(1);
  select::push_ui_payload(L, self);
  basic::raise_event(L, self, Gained ? "on_focus" : "on_focus_lose", true);
  return 0;
}

int panel_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 7);
  const int props = lua_gettop(L);
  lua_newtable(L);
  kit::add_prop(L, 1, props, "data", lua::fn<kit::setter_running<panel_data>>);
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<panel_style>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "focus", lua::fn<kit::bind_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "menu_position", lua::fn<kit::bind_setter>);
  for (const char* name : {"on_click", "on_focus", "on_focus_lose"}) {
    basic::push_event_prop(L);
    lua_setfield(L, props, name);
  }
  lua_setfield(L, 1, "props");

  kit::node(L, "panel");
  lua_pushstring(L, "appui_menu_panel");
  lua_setfield(L, -2, "name");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "swallow_event");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  kit::bind_to(L, "layout.position", "menu_position");
  kit::library_node(L, module_names::round_corner);  // the background
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "radius");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::bind_props(L, {{"color", "background"}});
  kit::add_child(L);
  // The measurer gets the whole list through width_data, so all groups share the width of the
  // widest entry.
  push_type(L, Type::width);
  kit::component_node(L, -1);
  lua_remove(L, -2);
  kit::bind_props(L, {{"data", "width_data"}});
  kit::add_child(L);
  kit::library_node(L, module_names::focus);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", -1);
  kit::bind_props(L, {{"focus", "focus"}});
  select::set_handler(L, 1, nullptr, "on_focus", lua::fn<panel_focus<true>>);
  select::set_handler(L, 1, nullptr, "on_focus_lose", lua::fn<panel_focus<false>>);
  kit::node(L, "panel");
  lua_pushstring(L, "group_array");
  lua_setfield(L, -2, "name");
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", -1);
  select::set_sides(L, "margin", 8, 8, 1, 1);
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "array");
  kit::bind_to(L, "array", "group_count");
  // The child that group_array repeats, one for each group: a column with the rows first and the
  // line below them.
  kit::node(L, "panel");  // one group
  lua_pushstring(L, "menu_group");
  lua_setfield(L, -2, "name");
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", -1);
  kit::node(L, "panel");
  lua_pushstring(L, "item_array");
  lua_setfield(L, -2, "name");
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", -1);
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "array");
  // A second array inside the first: group g repeats its row item_count[g] times.
  kit::bind_to(L, "array", "item_count");
  push_type(L, Type::item);
  kit::component_node(L, -1);
  lua_remove(L, -2);
  // These fields lie two arrays deep and are read by group and row, which is why write_cell writes
  // them instead of the one-level row functions.
  kit::bind_props(L, {{"data", "item_data"}, {"on_click", "item_click"}, {"style", "item_style"}});
  kit::add_child(L);
  kit::add_child(L);  // the rows
  kit::node(L, "panel");
  lua_pushstring(L, "group_line");
  lua_setfield(L, -2, "name");
  select::set_static(L);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", 1);
  select::set_sides(L, "margin", 2, 2, 0, 0);
  kit::bind_to(L, "color", "line_color");
  kit::bind_to(L, "show", "line_show");
  kit::add_child(L);
  kit::add_child(L);  // the group
  kit::add_child(L);  // the groups
  kit::add_child(L);  // the focus wrapper
  lua_setfield(L, 1, "template");
  return 0;
}

// ---- the context menu -----------------------------------------------------------

// Upvalue: {layer, menu_data}.
int outside_click(lua_State* L) {
  // The callback in click_outside is optional. It is called without arguments, and before the
  // layer is removed.
  const int context = lua_upvalueindex(1);
  lua_getfield(L, context, "menu_data");
  lua_getfield(L, -1, "click_outside");
  if (lua_isfunction(L, -1)) {
    lua_call(L, 0, 0);
  } else {
    lua_pop(L, 1);
  }
  lua_getfield(L, context, "layer");
  lua_getfield(L, -1, "remove");
  // Puts the function below the layer, which then becomes its self argument.
  lua_insert(L, -2);
  lua_call(L, 1, 0);
  return 0;
}

// (record {ui, item, text}). Upvalue: {layer, menu_data}.
int entry_chosen(lua_State* L) {
  const int context = lua_upvalueindex(1);
  lua_settop(L, 1);
  std::string text;
  if (lua_istable(L, 1)) {
    lua_getfield(L, 1, "item");
    if (lua_istable(L, -1)) text = framework::field_text(L, -1, "text");
    lua_pop(L, 1);
  }
  framework::print_line(L, "item\t" + text);
  lua_getfield(L, context, "menu_data");
  // For a sub menu this is sub_chosen, which passes the choice on to the row that opened it and so
  // to the menu above. Each level's entry_chosen removes its own layer, so the whole chain closes.
  lua_getfield(L, -1, "on_click_item");
  if (lua_isfunction(L, -1)) {
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
  } else {
    lua_pop(L, 1);
  }
  lua_getfield(L, context, "layer");
  lua_getfield(L, -1, "remove");
  lua_insert(L, -2);
  lua_call(L, 1, 0);
  return 0;
}

}  // namespace

// The names must match what the creators write: the menu button fills these fields through
// layer_bind, push_popup through its context's bind table. push_popup sets only data and on_click
// and leaves the others unset.
void push_panel_node(lua_State* L) {
  push_type(L, Type::panel);
  kit::component_node(L, -1);
  lua_remove(L, -2);
  kit::bind_props(L, {{"data", "data"},
                      {"style", "style"},
                      {"focus", "focus"},
                      {"on_click", "on_click"},
                      {"on_focus", "on_focus"},
                      {"on_focus_lose", "on_focus_lose"}});
}

// Builds the layer, adds it to the top control, then fills in position, data and handler.
void push_popup(lua_State* L, int parent, int menu_data) {
  parent = lua_absindex(L, parent);
  menu_data = lua_absindex(L, menu_data);
  const int top = lua_gettop(L);
  // Stands in for a component instance: create_tree stores the layer and its bind table in it, and
  // the two handlers reach both the layer and the menu data through it as their upvalue.
  lua_createtable(L, 0, 2);
  const int context = lua_gettop(L);
  lua_pushvalue(L, menu_data);
  lua_setfield(L, context, "menu_data");
  kit::node(L, "panel");
  lua_pushstring(L, "appui_context_menu");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  lua_pushstring(L, "rgba(0, 0, 0, 0)");
  lua_setfield(L, -2, "color");
  select::set_handler(L, context, "event", "on_click", lua::fn<outside_click>);
  kit::node(L, "panel");
  lua_pushstring(L, "context_menu_place");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  kit::bind_to(L, "layout.position", "position");
  push_panel_node(L);
  kit::add_child(L);
  kit::add_child(L);
  select::create_tree(L, context, "layer", "bind", "no_root");
  lua_getfield(L, context, "layer");
  const int layer = lua_gettop(L);
  select::push_top_parent(L, parent);
  // Calls the top control's add_child with the layer. The insert puts the method below the
  // control; without a control only the lookup result is popped.
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "add_child");
    lua_insert(L, -2);
    lua_pushvalue(L, layer);
    lua_call(L, 2, 0);
  } else {
    lua_pop(L, 1);
  }
  lua_getfield(L, context, "bind");
  const int bind = lua_gettop(L);
  lua_getfield(L, menu_data, "position");
  // A sub menu brings its position with it. Without one the menu opens at the mouse.
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    const auto mouse = host::ScriptState::of(L).services().screen.mouse();
    lua_createtable(L, 2, 0);
    lua::push_number(L, mouse.x);
    lua_rawseti(L, -2, 1);
    lua::push_number(L, mouse.y);
    lua_rawseti(L, -2, 2);
  }
  lua_setfield(L, bind, "position");
  lua_pushvalue(L, menu_data);
  lua_setfield(L, bind, "data");
  lua_pushvalue(L, context);
  lua_pushcclosure(L, lua::fn<entry_chosen>, 1);
  lua_setfield(L, bind, "on_click");
  lua_pushvalue(L, layer);
  // Puts the layer into the first slot used here and cuts off the rest, so the caller finds
  // exactly one new value.
  lua_replace(L, top + 1);
  lua_settop(L, top + 1);
}

int popup_context_menu(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  // Drops extra arguments, so that the parent and the menu data are all push_popup finds.
  lua_settop(L, 2);
  push_popup(L, 1, 2);
  return 0;
}

const luaL_Reg kPanelOperations[] = {
    {"define", lua::fn<panel_define>},
    {"init", lua::fn<kit::themed_init<panel_theme>>},
    {"set_theme", lua::fn<kit::operation<panel_theme>>},
    {nullptr, nullptr},
};

const luaL_Reg kItemOperations[] = {
    {"define", lua::fn<item_define>},
    {"init", lua::fn<kit::themed_init<item_theme>>},
    {"set_theme", lua::fn<kit::operation<item_theme>>},
    {"show_sub", lua::fn<show_sub_method>},
    {nullptr, nullptr},
};

const luaL_Reg kWidthOperations[] = {
    {"define", lua::fn<width_define>},
    {"init", lua::fn<kit::themed_init<width_theme>>},
    {nullptr, nullptr},
};

}  // namespace controls::menu
