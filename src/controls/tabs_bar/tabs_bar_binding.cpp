// `tabs_bar`: a row of tabs, one per editor window; selecting one raises
// `on_tab_switch` and, under the editor host, records the switch as an
// undo step. Its looks come from the default theme, read once.
#include "controls/tabs_bar/tabs_bar_binding.hpp"

#include <string>

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/tabs_bar/editor_link.hpp"
#include "controls/theme/theme_defaults.hpp"
#include "framework/json/json.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::set_raw;

// Its address is what counts: it serves as the key under which the type handle is kept, so the
// value is never read.
const char kHandle = 0;

// Searches the defaults in order. A key that is not there still gives a non-null text, since
// lua_pushstring would turn null into nil.
const char* default_colour(std::string_view key) {
  for (const auto& entry : theme::kDefaults) {
    if (entry.key == key) return entry.text;
  }
  return "";
}

double default_number(std::string_view key) {
  for (const auto& entry : theme::kDefaults) {
    if (entry.key == key) return entry.number;
  }
  return 0;
}

// change_bind[field][row] = the value on top (popped).
void write_row(lua_State* L, int self, const char* field, lua_Integer row) {
  self = lua_absindex(L, self);
  // Without a change_bind table the write is dropped; both the value and what was just read are
  // popped, so callers find the stack balanced either way.
  if (push_raw(L, self, "change_bind") != LUA_TTABLE) {
    lua_pop(L, 2);
    return;
  }
  lua_getfield(L, -1, field);
  // The stack goes from value, view, inner to view, inner, value, which is the order lua_seti
  // needs to store the value and pop it.
  lua_rotate(L, -3, -1);  // view, inner, value -> ... value on top of inner
  lua_seti(L, -2, row);
  lua_pop(L, 2);
}

void write_row_text(lua_State* L, int self, const char* field, lua_Integer row, const char* text) {
  lua_pushstring(L, text);
  write_row(L, self, field, row);
}

// The row of `entry` (at index) among the items; 0 when it is not there.
lua_Integer row_of(lua_State* L, int self, int entry) {
  self = lua_absindex(L, self);
  entry = lua_absindex(L, entry);
  // Nil is refused up front, since it would compare equal to the missing user_data of an item;
  // callers can thus pass "no previous tab" without a check.
  if (lua_isnil(L, entry)) return 0;
  const int top = lua_gettop(L);
  lua_Integer found = 0;
  if (push_raw(L, self, "items") == LUA_TTABLE) {
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, top + 1));
    for (lua_Integer i = 1; i <= n && found == 0; ++i) {
      if (lua_rawgeti(L, top + 1, i) == LUA_TTABLE) {
        push_raw(L, top + 2, "user_data");
        // Tables match by identity, not by content, and the first match ends the search: for items
        // holding A, B, A, the entry A gives row 1.
        if (lua_rawequal(L, -1, entry)) found = i;
      }
      // Drops the item and its user_data, so that the next item lands at top + 2 again.
      lua_settop(L, top + 1);
    }
  }
  lua_settop(L, top);
  return found;
}

// Resets all three colours that selected_look changes; a colour added to one of the two must be
// added to the other, or it sticks after a switch.
void not_selected_look(lua_State* L, int self, lua_Integer row) {
  write_row_text(L, self, "icon_color", row, default_colour("icon_color_primary"));
  write_row_text(L, self, "text_color", row, default_colour("font_color_secondary"));
  write_row_text(L, self, "item_color", row, "rgba(0,0,0,0)");
}

void selected_look(lua_State* L, int self, lua_Integer row) {
  write_row_text(L, self, "icon_color", row, default_colour("color_regular_2"));
  write_row_text(L, self, "text_color", row, default_colour("font_color_primary"));
  write_row_text(L, self, "item_color", row, default_colour("tab_selected_color"));
}

// Changes the look alone: last_click_tab stays as it is and no event is raised, which is the work
// of select_item. An entry without a row is ignored.
void click(lua_State* L, int self, int entry) {
  if (const auto row = row_of(L, self, entry)) selected_look(L, self, row);
}

void unclick(lua_State* L, int self, int entry) {
  if (const auto row = row_of(L, self, entry)) not_selected_look(L, self, row);
}

bool is_selected(lua_State* L, int self, int entry) {
  // Made absolute before the push below, because callers such as row_enter pass -1.
  entry = lua_absindex(L, entry);
  push_raw(L, self, "last_click_tab");
  const bool same = !lua_isnil(L, -1) && lua_rawequal(L, -1, entry);
  lua_pop(L, 1);
  return same;
}

void hover(lua_State* L, int self, int entry) {
  // The selected tab keeps its look under the mouse.
  if (is_selected(L, self, entry)) return;
  if (const auto row = row_of(L, self, entry)) {
    // Hovering touches just the text colour, borrowing that of a selected tab; icon and background
    // stay unselected.
    write_row_text(L, self, "text_color", row, default_colour("font_color_primary"));
  }
}

void unhover(lua_State* L, int self, int entry) {
  if (is_selected(L, self, entry)) return;
  if (const auto row = row_of(L, self, entry)) {
    // The same key as in not_selected_look, so the text returns exactly to its unselected colour.
    write_row_text(L, self, "text_color", row, default_colour("font_color_secondary"));
  }
}

// Raises on_tab_switch {ui, to_item, from_item}.
void raise_switch(lua_State* L, int self, int to, int from) {
  // Relative indices would shift once the event table is pushed; upvalue indices pass through
  // lua_absindex unchanged.
  self = lua_absindex(L, self);
  to = lua_absindex(L, to);
  from = lua_absindex(L, from);
  lua_createtable(L, 0, 3);
  push_raw(L, self, "ui");
  lua_setfield(L, -2, "ui");
  lua_pushvalue(L, to);
  lua_setfield(L, -2, "to_item");
  lua_pushvalue(L, from);
  lua_setfield(L, -2, "from_item");
  basic::raise_event(L, self, "on_tab_switch", true);
}

std::string describe(lua_State* L, int index) { return lua::to_text(L, index); }

// An undo or redo of a switch. Upvalues: the strip, the entry selected
// before the step, the entry the step selected, and whether this is the
// redo. A strip that has been removed is left alone.
int replay_switch(lua_State* L) {
  const int self = lua_upvalueindex(1);
  const bool redo = lua_toboolean(L, lua_upvalueindex(4)) != 0;
  // After a switch from A to B, upvalue 2 is A and 3 is B: the undo goes to A from B, the redo to
  // B from A.
  const int to = lua_upvalueindex(redo ? 3 : 2);
  const int from = lua_upvalueindex(redo ? 2 : 3);
  // The closure keeps the strip's table reachable for as long as the editor holds the record, so a
  // missing ui is what tells that the strip is gone. The false result reports that nothing was
  // done.
  if (push_raw(L, self, "ui") != LUA_TTABLE) {
    lua_pushboolean(L, 0);
    return 1;
  }
  lua_pop(L, 1);
  framework::log_line(L, host::Level::info,
                      std::string(redo ? "--重做切换页签 " : "--撤销切换页签 ") + describe(L, to));
  // Repeats the steps of select_item without its recording, so that replaying a switch does not
  // append another undo record.
  unclick(L, self, from);
  click(L, self, to);
  raise_switch(L, self, to, from);
  // Stored after the event, as in select_item: listeners still read the tab being left in
  // last_click_tab.
  lua_pushvalue(L, to);
  set_raw(L, self, "last_click_tab");
  lua_pushboolean(L, 1);
  return 1;
}

void record_switch(lua_State* L, int self, int from, int to) {
  // The indices must be absolute, since the pushes below move the top while self, from and to are
  // still being read.
  self = lua_absindex(L, self);
  from = lua_absindex(L, from);
  to = lua_absindex(L, to);
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, from);
  lua_setfield(L, -2, "oldClickTab");
  lua_pushvalue(L, to);
  lua_setfield(L, -2, "newClickTab");
  const std::string data = framework::json::encode(L, -1);
  lua_pop(L, 1);
  // The first pass makes the undo closure and the second the redo; they differ in the fourth
  // upvalue and end up at -2 and -1, as append_undo is given them.
  for (int redo = 0; redo < 2; ++redo) {
    lua_pushvalue(L, self);
    lua_pushvalue(L, from);
    lua_pushvalue(L, to);
    lua_pushboolean(L, redo);
    lua::push<replay_switch>(L, 4);
  }
  editor::append_undo(L, "切换页签", data, -2, -1);
  // Both closures can leave the stack, as append_undo has anchored them when there is an editor.
  lua_pop(L, 2);
}

void select_item(lua_State* L, int self, int entry, bool silent, bool ignore_record) {
  self = lua_absindex(L, self);
  entry = lua_absindex(L, entry);
  push_raw(L, self, "last_click_tab");
  const int previous = lua_gettop(L);
  framework::log_line(L, host::Level::info,
                      "-----记录切换页签 " + describe(L, previous) + " " + describe(L, entry) + " " +
                          (silent ? "true" : "false") + " " + (ignore_record ? "true" : "false"));
  // The very first selection is not recorded, since there is no earlier tab for an undo to return
  // to.
  if (!silent && !ignore_record && editor::present(L) && !lua_isnil(L, previous)) {
    record_switch(L, self, previous, entry);
  }
  // Unselecting comes first, so that choosing the current tab again ends in the selected look.
  // With no previous tab this does nothing.
  unclick(L, self, previous);
  click(L, self, entry);
  // Also raised when the entry is already the selected one; to_item and from_item are then the
  // same.
  if (!silent) raise_switch(L, self, entry, previous);
  // Written last: until here last_click_tab names the previous tab, also for listeners of the
  // event. A silent selection stores it too.
  lua_pushvalue(L, entry);
  set_raw(L, self, "last_click_tab");
  lua_settop(L, previous - 1);
}

// ---- row handlers; upvalues: the strip, the entry ---------------------------------

int row_click(lua_State* L) {
  select_item(L, lua_upvalueindex(1), lua_upvalueindex(2), false, false);
  return 0;
}

int row_enter(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // The tab recorded as hovered is restored before the new one is lit, so at most one tab carries
  // the hover look even if no leave was reported. On the first enter the value is nil and unhover
  // does nothing.
  push_raw(L, self, "last_hover_tab");
  unhover(L, self, -1);
  lua_pop(L, 1);
  hover(L, self, lua_upvalueindex(2));
  lua_pushvalue(L, lua_upvalueindex(2));
  set_raw(L, self, "last_hover_tab");
  return 0;
}

int row_leave(lua_State* L) {
  const int self = lua_upvalueindex(1);
  push_raw(L, self, "last_hover_tab");
  unhover(L, self, -1);
  lua_pop(L, 1);
  lua_pushnil(L);
  set_raw(L, self, "last_hover_tab");
  return 0;
}

// ---- setters: (value, previous, default, store) ----------------------------------

int data_setter(lua_State* L) {
  const int self = kit::setter_self();
  // Drops the previous value, the default and the store, so the new value is alone at index 1.
  lua_settop(L, 1);
  // Anything but a table, nil included, counts as an empty list and leaves the strip with no tabs.
  if (!lua_istable(L, 1)) {
    lua_newtable(L);
    lua_replace(L, 1);
  }
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, 1));
  lua_pushinteger(L, n);
  // The repeated panel's array is bound to this field; the count is written ahead of the values of
  // the rows.
  kit::write_bind(L, self, "array");
  lua_createtable(L, static_cast<int>(n), 0);
  // Wraps the data {A, B} as {{user_data = A}, {user_data = B}}, the form row_of searches. It must
  // be in place before the selection is restored at the end, which looks up its row there.
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_createtable(L, 0, 1);
    lua_rawgeti(L, 1, i);
    lua_setfield(L, -2, "user_data");
    lua_rawseti(L, -2, i);
  }
  set_raw(L, self, "items");
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, 1, i);
    const int entry = lua_gettop(L);
    // An entry that is not a table has no texts to read, yet its row still gets colours, size and
    // handlers.
    if (lua_istable(L, entry)) {
      lua_getfield(L, entry, "link_window_id");
      write_row(L, self, "window_id", i);
      lua_getfield(L, entry, "icon");
      write_row(L, self, "icon", i);
      lua_getfield(L, entry, "text");
      write_row(L, self, "text", i);
    }
    // Rows are reused when the data changes, so each starts from the unselected look; the selected
    // one is lit again below.
    not_selected_look(L, self, i);
    lua_pushnumber(L, default_number("font_size_regular"));
    write_row(L, self, "text_size", i);
    const struct {
      const char* field;
      lua_CFunction handler;
    } handlers[] = {{"on_tab_click", lua::fn<row_click>},
                    {"on_tab_hover", lua::fn<row_enter>},
                    {"on_tab_unhover", lua::fn<row_leave>}};
    for (const auto& h : handlers) {
      // The handlers capture the entry and not the row number; the row is looked up again at each
      // event.
      lua_pushvalue(L, self);
      lua_pushvalue(L, entry);
      lua_pushcclosure(L, h.handler, 2);
      write_row(L, self, h.field, i);
    }
    lua_settop(L, entry - 1);
  }
  // The selection survives new data if the same entry is in it; a fresh table with equal content
  // does not count. Being silent, this raises no event and records no undo step.
  push_raw(L, self, "last_click_tab");
  const int selected = lua_gettop(L);
  if (!lua_isnil(L, selected)) {
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, 1, i);
      if (lua_rawequal(L, -1, selected)) select_item(L, self, -1, true, false);
      lua_pop(L, 1);
    }
  }
  return 0;
}

int selected_item_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  // An entry that is not among the current items is ignored and not remembered, so data has to be
  // set before selected_item. A known one is selected as by a click, with event and undo record.
  if (row_of(L, self, 1) != 0) select_item(L, self, 1, false, false);
  return 0;
}

// ---- methods -----------------------------------------------------------------------

int hover_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Pads a missing entry with nil, which has no row, so the call has no effect; the three methods
  // below do the same.
  lua_settop(L, 2);
  hover(L, 1, 2);
  return 0;
}

int unhover_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  unhover(L, 1, 2);
  return 0;
}

int click_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Paints the tab without selecting it; scripts that want the selection to move call select_item.
  lua_settop(L, 2);
  click(L, 1, 2);
  return 0;
}

int unclick_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  unclick(L, 1, 2);
  return 0;
}

// select_item(self, entry, silent, ignore_record)
int select_item_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Flags left out become nil and read as false, so a call with just an entry raises the event and
  // records the switch.
  lua_settop(L, 4);
  select_item(L, 1, 2, lua_toboolean(L, 3) != 0, lua_toboolean(L, 4) != 0);
  return 0;
}

// Sets the node on top to fill its parent.
void fill(lua_State* L) {
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
}

// Sets a border radius record on the node on top.
void set_radius(lua_State* L, double top, double left, double right, double bottom) {
  lua_createtable(L, 0, 4);
  // The arguments run top, left, right, bottom: the strip's 6, 6, 6, 0 leaves just bottom at 0.
  for (const auto& [side, radius] : {std::pair{"top", top}, {"left", left}, {"right", right}, {"bottom", bottom}}) {
    lua::push_number(L, radius);
    lua_setfield(L, -2, side);
  }
  lua_setfield(L, -2, "border_radius");
}

// Builds the tree on the Lua stack: a new node goes on top and receives the settings that follow,
// until add_child moves it into the node below. Six nodes are pushed and five moved, so the strip
// alone remains for the caller.
void push_template(lua_State* L) {
  kit::node(L, "panel");  // the strip
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "enable");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "static");
  lua_pushinteger(L, 99);
  lua_setfield(L, -2, "z_index");
  kit::bind_to(L, "layout.position", "position");
  kit::bind_to(L, "layout.width", "width");
  kit::bind_to(L, "layout.height", "height");

  kit::library_node(L, module_names::border);  // its border, rounded on top
  lua_pushstring(L, "tabs_border");
  lua_setfield(L, -2, "name");
  fill(L);
  lua_pushinteger(L, 1);
  lua_setfield(L, -2, "border_width");
  set_radius(L, 6, 6, 6, 0);
  kit::bind_props(L, {{"color", "color"}});

  kit::node(L, "panel");  // the repeated tabs, as a row
  lua_pushstring(L, "tabs");
  lua_setfield(L, -2, "name");
  fill(L);
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_text_in(L, "layout", "row_content", "start");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
  // No tabs exist until data_setter writes the count to the bound field.
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "array");
  kit::bind_to(L, "array", "array");

  kit::node(L, "panel");  // one tab, as wide as its content
  lua_pushstring(L, "tab");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "grow_height", 1);
  lua_createtable(L, 0, 2);
  lua_pushinteger(L, 2);
  lua_setfield(L, -2, "left");
  lua_pushinteger(L, 2);
  lua_setfield(L, -2, "right");
  // The layout record already exists through set_in above, so the margin is added to it. The
  // insert turns tab, margin, layout into tab, layout, margin for lua_setfield, and the pop
  // removes layout.
  lua_getfield(L, -2, "layout");
  lua_insert(L, -2);
  lua_setfield(L, -2, "margin");
  lua_pop(L, 1);
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");

  kit::library_node(L, module_names::border);  // the tab's background
  lua_pushstring(L, "tab_background");
  lua_setfield(L, -2, "name");
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "border_width");
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "border_radius");
  kit::bind_props(L, {{"color", "item_color"}});

  kit::library_node(L, module_names::icon_text);  // the icon and the title
  lua_pushstring(L, "tab_title");
  lua_setfield(L, -2, "name");
  // The right-hand names are the row fields that data_setter and the look functions write through
  // change_bind; the two sides must be renamed together.
  kit::bind_props(L, {{"window_id", "window_id"},
                      {"icon", "icon"},
                      {"icon_color", "icon_color"},
                      {"text", "text"},
                      {"text_color", "text_color"},
                      {"text_size", "text_size"},
                      {"on_click", "on_tab_click"},
                      {"on_mouse_enter", "on_tab_hover"},
                      {"on_mouse_leave", "on_tab_unhover"}});
  kit::add_child(L);  // the title into the background
  kit::add_child(L);  // the background into the tab

  kit::add_child(L);  // the tab into the row
  kit::add_child(L);  // the row into the border
  kit::add_child(L);  // the border into the strip
}

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // Room for the six props added through add_prop and the event prop set directly.
  lua_createtable(L, 0, 7);
  const int props = lua_gettop(L);
  // The default position {0, 0}. As with the values below, add_prop pops it as the default of the
  // prop it names.
  lua_createtable(L, 2, 0);
  lua_pushinteger(L, 0);
  lua_rawseti(L, -2, 1);
  lua_pushinteger(L, 0);
  lua_rawseti(L, -2, 2);
  // The setter is closed over argument 1, so the props record belongs to that table and cannot be
  // shared with another instance.
  kit::add_prop(L, 1, props, "position", lua::fn<kit::bind_setter>);
  lua_pushinteger(L, 100);
  kit::add_prop(L, 1, props, "width", lua::fn<kit::bind_setter>);
  lua_pushinteger(L, 30);
  kit::add_prop(L, 1, props, "height", lua::fn<kit::bind_setter>);
  lua_pushstring(L, default_colour("dialog_title_bar_color"));
  kit::add_prop(L, 1, props, "color", lua::fn<kit::bind_setter>);
  // With an empty table as default, the strip starts without tabs.
  lua_newtable(L);
  kit::add_prop(L, 1, props, "data", lua::fn<data_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "selected_item", lua::fn<selected_item_setter>);
  basic::push_event_prop(L);
  lua_setfield(L, props, "on_tab_switch");
  lua_setfield(L, 1, "props");
  push_template(L);
  lua_setfield(L, 1, "template");
  return 0;
}

// The names are the methods scripts see; the null pair ends the list and must stay last.
const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"hover", lua::fn<hover_method>},
    {"unhover", lua::fn<unhover_method>},
    {"click", lua::fn<click_method>},
    {"unclick", lua::fn<unclick_method>},
    {"select_item", lua::fn<select_item_method>},
    {nullptr, nullptr},
};

}  // namespace

int open_tabs_bar(lua_State* L) { return kit::open_on_basic(L, &kHandle, "tabs_bar", kOperations); }

}  // namespace controls
