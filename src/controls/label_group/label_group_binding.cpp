// The label group restyles all of its items at once from the current theme
// (it does not follow theme changes by itself); each item's handlers
// remember whether the item was selected at the restyle that installed them.
// The first write of `selected_index` (at creation) never reports, whatever
// order the creation applies `select_type` and `selected_index` in.
#include "controls/label_group/label_group_binding.hpp"

#include <cstring>

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/support/records.hpp"
#include "lua/boundary.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::raw_flag;
using framework::set_raw;

const char kHandle = 0;
// Written to item_color both by unselected_look and by item_leave, so a pointer leaving an item
// restores the colour the restyle gave it.
constexpr const char* kUnselected = "#000000";

// True for momentary buttons, false for the tab-like "keep_press". The flag is written by
// select_type_setter and steers hover, press, click and reporting.
bool button_mode(lua_State* L, int self) { return raw_flag(L, self, "button_mode"); }

// Pushes the items list (an empty one when there is none).
void push_items(lua_State* L, int self) {
  kit::push_prop(L, self, "items");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
  }
}

// Whether item i of the list at `items` is disabled (`enable` false).
bool item_disabled(lua_State* L, int items, lua_Integer i) {
  lua_rawgeti(L, items, i);
  bool disabled = false;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "enable");
    // Only a real false disables; a missing `enable`, a 0 or an item that is not a table leaves
    // the item active.
    disabled = lua_isboolean(L, -1) && !lua_toboolean(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return disabled;
}

// Looks the theme key up now and stores the result in row i of `field`. The push is taken by
// write_row, so the stack stays level.
void row_theme(lua_State* L, int self, const char* field, lua_Integer i, const char* key) {
  select::push_theme(L, key);
  kit::write_row(L, self, field, i);
}

void row_text(lua_State* L, int self, const char* field, lua_Integer i, const char* text) {
  lua_pushstring(L, text);
  kit::write_row(L, self, field, i);
}

// The unselected look of item i.
void unselected_look(lua_State* L, int self, lua_Integer i, bool disabled) {
  // These four fields are the ones the selected branch of update_style also sets. A field added to
  // one look has to be added to the other, or a deselected item keeps part of its selected look.
  row_theme(L, self, "icon_color", i, "icon_color_primary");
  row_theme(L, self, "icon_color_secondary", i, "icon_color_secondary");
  row_text(L, self, "item_color", i, kUnselected);
  row_theme(L, self, "text_color", i, disabled ? "disabled_color" : "font_color_secondary");
}

// Declared ahead because update_style puts these handlers into closures, while their bodies need
// helpers that come later.
int item_enter(lua_State* L);
int item_leave(lua_State* L);
int item_down(lua_State* L);
int item_click(lua_State* L);

// A radius of 4 for the top, the bottom and one side, for the items at the two ends of the row.
void push_radius(lua_State* L, bool left) {
  lua_createtable(L, 0, 3);
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, left ? "left" : "right");
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "top");
  lua_pushinteger(L, 4);
  lua_setfield(L, -2, "bottom");
}

// Rewrites each row field the template binds, for all items of the list, and installs fresh
// handlers. It reads the selection from the `selected_index` property, so a caller changing the
// selection must have it in place first.
void update_style(lua_State* L, int self, int items) {
  // Both indices are made absolute because the pushes below would shift a relative one; restyle
  // passes -1 for the list.
  self = lua_absindex(L, self);
  items = lua_absindex(L, items);
  const lua_Integer n = select::count(L, items);
  lua_pushinteger(L, n);
  kit::write_bind(L, self, "array");
  kit::push_prop(L, self, "selected_index");
  // 0 matches no item, as the loop counts from 1, so a selection that is not an integer leaves all
  // items unselected.
  lua_Integer selected = 0;
  if (lua_isinteger(L, -1)) selected = lua_tointeger(L, -1);
  lua_pop(L, 1);
  // Read once and left on the stack for the whole loop; its slot is also the level each pass
  // returns to.
  kit::push_prop(L, self, "font_size");
  const int font_size = lua_gettop(L);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, items, i);
    const int item = lua_gettop(L);
    const bool record = lua_istable(L, item);
    if (record) {
      lua_getfield(L, item, "enable");
      // The default is written into the script's own item table, so after a restyle the script
      // finds `enable` set to true there.
      if (lua_isnil(L, -1)) {
        lua_pushboolean(L, 1);
        lua_setfield(L, item, "enable");
      }
      lua_pop(L, 1);
    }
    const bool is_selected = selected == i;
    const bool disabled = item_disabled(L, items, i);
    if (record) {
      lua_getfield(L, item, "text");
    } else {
      lua_pushnil(L);
    }
    // A missing text becomes an empty string, so a row does not keep the text of an item that
    // stood there before. Items that are not tables come through here too and show neither text
    // nor icon.
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_pushstring(L, "");
    } else {
      select::push_text(L, -1);
      lua_remove(L, -2);
    }
    kit::write_row(L, self, "item_text", i);
    lua_pushvalue(L, font_size);
    kit::write_row(L, self, "font_size", i);
    if (record) {
      lua_getfield(L, item, "icon");
    } else {
      lua_pushnil(L);
    }
    // The flag goes on top of the icon value: the first write takes the flag, the second takes the
    // icon beneath it. Swapping the two writes would cross the fields.
    lua_pushboolean(L, !lua_isnil(L, -1));
    kit::write_row(L, self, "icon_show", i);
    kit::write_row(L, self, "icon", i);
    // Selection is tested before `disabled`, so a selected item keeps the accent look even when it
    // is disabled.
    if (is_selected) {
      row_theme(L, self, "icon_color", i, "background_color");
      row_theme(L, self, "icon_color_secondary", i, "background_color");
      select::push_accent(L, self);
      kit::write_row(L, self, "item_color", i);
      row_theme(L, self, "text_color", i, "background_color");
    } else {
      unselected_look(L, self, i, disabled);
    }
    row_theme(L, self, "line_color", i, "line_color");
    // The line separates neighbours, so the last item has none: three items give widths 1, 1 and
    // 0.
    lua_pushinteger(L, i == n ? 0 : 1);
    kit::write_row(L, self, "line_width", i);
    // With three items, item 1 gets the left radius, item 2 a plain 0 and item 3 the right radius.
    if (i == n) {
      push_radius(L, false);
    } else if (i == 1) {
      push_radius(L, true);
    } else {
      lua_pushinteger(L, 0);
    }
    kit::write_row(L, self, "item_radius", i);
    const struct {
      const char* field;
      lua_CFunction handler;
    } handlers[] = {{"item_enter", lua::fn<item_enter>},
                    {"item_leave", lua::fn<item_leave>},
                    {"item_down", lua::fn<item_down>},
                    {"item_click", lua::fn<item_click>}};
    for (const auto& h : handlers) {
      // The three upvalues are the group, the index and the selected flag, in the order
      // handler_index and hover_shows read them. The flag is a copy, so a selection change reaches
      // the handlers only through another restyle.
      lua_pushvalue(L, self);
      lua_pushinteger(L, i);
      lua_pushboolean(L, is_selected);
      lua_pushcclosure(L, h.handler, 3);
      kit::write_row(L, self, h.field, i);
    }
    // Drops the item and whatever else this pass left, keeping font_size on top for the next one.
    lua_settop(L, font_size);
  }
  lua_pop(L, 1);
}

// Styles the list held in the `items` property and leaves the stack as it was.
void restyle(lua_State* L, int self) {
  self = lua_absindex(L, self);
  push_items(L, self);
  update_style(L, self, -1);
  lua_pop(L, 1);
}

// Repaints all items as unselected. It changes looks only: `selected_index` and the selected flags
// inside the handlers stay as they were.
void clear_selected(lua_State* L, int self) {
  self = lua_absindex(L, self);
  push_items(L, self);
  const int items = lua_gettop(L);
  const lua_Integer n = select::count(L, items);
  for (lua_Integer i = 1; i <= n; ++i) unselected_look(L, self, i, item_disabled(L, items, i));
  lua_pop(L, 1);
}

// The full restyle paints the selected item with the accent; momentary buttons show no lasting
// selection, so that paint is taken off again. The order matters, since a restyle run last would
// bring the accent back.
void start(lua_State* L, int self) {
  restyle(L, self);
  if (button_mode(L, self)) clear_selected(L, self);
}

// ---- item handlers (upvalues: the group, the item's index, whether it was
// selected at the restyle) --------------------------------------------------

lua_Integer handler_index(lua_State* L) { return lua_tointeger(L, lua_upvalueindex(2)); }

// Whether the pointer's coming and going shows on the item.
bool hover_shows(lua_State* L) {
  const int self = lua_upvalueindex(1);
  push_items(L, self);
  // Looked up in the current list rather than remembered, so an `enable` changed after the restyle
  // counts at once for hovering.
  const bool disabled = item_disabled(L, lua_gettop(L), handler_index(L));
  lua_pop(L, 1);
  if (disabled) return false;
  // Button mode is asked first because clear_selected leaves the remembered flag set: there the
  // item with the selected index must still react. In "keep_press" mode the flag keeps hovering
  // from painting over the accent.
  return button_mode(L, self) || !lua_toboolean(L, lua_upvalueindex(3));
}

int item_enter(lua_State* L) {
  if (!hover_shows(L)) return 0;
  const int self = lua_upvalueindex(1);
  row_theme(L, self, "text_color", handler_index(L), "font_color_primary");
  row_theme(L, self, "item_color", handler_index(L), "background_color");
  return 0;
}

int item_leave(lua_State* L) {
  if (!hover_shows(L)) return 0;
  const int self = lua_upvalueindex(1);
  // The secondary font colour is right without a test for disabled items, because hover_shows has
  // already turned those away.
  row_theme(L, self, "text_color", handler_index(L), "font_color_secondary");
  row_text(L, self, "item_color", handler_index(L), kUnselected);
  return 0;
}

// Momentary buttons select on press, and item_click takes the pressed look off again. In
// "keep_press" mode a press does nothing and the selection waits for the click.
int item_down(lua_State* L) {
  const int self = lua_upvalueindex(1);
  if (!button_mode(L, self)) return 0;
  lua_pushinteger(L, handler_index(L));
  kit::set_prop(L, self, "selected_index");
  return 0;
}

// (button, x, y)
int item_click(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  // Only button 1 touches the selection or the look; `on_click_item` below is raised for the other
  // buttons as well, with the button in `mouse`.
  if (lua_isinteger(L, 1) && lua_tointeger(L, 1) == 1) {
    if (button_mode(L, self)) {
      clear_selected(L, self);
    } else {
      lua_pushinteger(L, handler_index(L));
      // Goes through the property, so selected_index_setter does the checks, the restyle and the
      // report. Selection is written before `on_click_item` is raised.
      kit::set_prop(L, self, "selected_index");
    }
  }
  lua_createtable(L, 0, 2);
  lua_pushinteger(L, handler_index(L));
  lua_setfield(L, -2, "index");
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "mouse");
  select::raise(L, self, "on_click_item");
  return 0;
}

// ---- props --------------------------------------------------------------------

int select_type_setter(lua_State* L) {
  const int self = kit::setter_self();
  // The type is tested first because lua_tostring gives null for a table or nil, which strcmp
  // cannot take. Any value other than the text "keep_press" selects button mode.
  const bool keep = lua_type(L, 1) == LUA_TSTRING && std::strcmp(lua_tostring(L, 1), "keep_press") == 0;
  lua_pushboolean(L, !keep);
  set_raw(L, self, "button_mode");
  return 0;
}

int items_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  if (!lua_istable(L, 1)) {
    start(L, self);  // nothing stands for an empty list
    lua_newtable(L);
    return 1;
  }
  start(L, self);
  return 0;
}

int selected_index_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 2);
  // The mark is set before the value is checked, so even a first write that is out of range or
  // names a disabled item uses up the silent first write.
  const bool first = !raw_flag(L, self, "index_written");
  lua_pushboolean(L, 1);
  set_raw(L, self, "index_written");
  push_items(L, self);
  const int items = lua_gettop(L);
  const lua_Integer n = select::count(L, items);
  // Such a value causes no restyle and no report. With three items that covers 0, 4, the text "2"
  // and the float 2.0, which lua_isinteger refuses.
  if (!lua_isinteger(L, 1) || lua_tointeger(L, 1) < 1 || lua_tointeger(L, 1) > n) return 0;
  const lua_Integer v = lua_tointeger(L, 1);
  if (item_disabled(L, items, v)) {
    lua_pushvalue(L, 2);  // keeps the previous selection
    return 1;
  }
  // In button mode pressing the same item again reports each time; in "keep_press" mode writing
  // the index already held, say 2 over 2, does nothing.
  const bool report = !first && (button_mode(L, self) || !lua_rawequal(L, 1, 2));
  if (!report) return 0;
  // Restyling first lets the callback run with the new look and new handlers in place. The
  // callback gets the index and the item, and an error in it passes on to whoever wrote the
  // property.
  restyle(L, self);
  kit::push_prop(L, self, "on_change_selected");
  lua_pushinteger(L, v);
  lua_rawgeti(L, items, v);
  lua_call(L, 2, 0);
  return 0;
}

int nothing(lua_State*) { return 0; }

// Nothing keeps the previous function.
int on_change_selected_setter(lua_State* L) {
  lua_settop(L, 2);
  if (!lua_isnil(L, 1)) return 0;
  lua_pushvalue(L, 2);
  // With no previous function either, an empty one is stored, so the call in selected_index_setter
  // does not meet nil.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushcfunction(L, lua::fn<nothing>);
  }
  return 1;
}

int style_setter(lua_State* L) { return select::style_value(L, restyle); }

// ---- methods ------------------------------------------------------------------

int update_style_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  // Without a list the `items` property is used, pushed into the slot just emptied so that the
  // list is at index 2 either way. A list passed in is styled but not stored, and the handlers go
  // on reading the property.
  if (!lua_istable(L, 2)) {
    lua_pop(L, 1);
    push_items(L, 1);
  }
  update_style(L, 1, 2);
  return 0;
}

int clear_selected_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  clear_selected(L, 1);
  return 0;
}

int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  start(L, 1);
  return 0;
}

// Builds the tree from the outside in: a node stays on the stack while its children are made, and
// add_child hangs the finished top node on the one below. The calls must pair up so that just the
// root is left.
void push_template(lua_State* L) {
  kit::node(L, "panel");  // the root
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  kit::node(L, "panel");  // the row of items
  lua_pushstring(L, "label_group_row");
  lua_setfield(L, -2, "name");
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  // No rows until update_style writes the item count to the bound `array` field.
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "array");
  kit::bind_to(L, "array", "array");

  kit::library_node(L, module_names::border);  // one item
  lua_pushstring(L, "label_group_item");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  // The names bound from here down are the row fields update_style writes; renaming one means
  // changing both places.
  kit::bind_props(L, {{"color", "item_color"}, {"border_radius", "item_radius"}});

  kit::node(L, "panel");  // takes the pointer
  lua_pushstring(L, "label_group_hit");
  lua_setfield(L, -2, "name");
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  kit::bind_to(L, "event.on_mouse_enter", "item_enter");
  kit::bind_to(L, "event.on_mouse_leave", "item_leave");
  kit::bind_to(L, "event.on_mouse_down", "item_down");
  kit::bind_to(L, "event.on_click", "item_click");

  kit::node(L, "panel");  // the content
  select::set_static(L);
  kit::set_text_in(L, "layout", "direction", "row");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  kit::library_node(L, module_names::icon);
  lua_pushstring(L, "mini");
  lua_setfield(L, -2, "size");
  select::set_sides(L, "margin", 2.5, 2.5, 8, 4);
  kit::bind_props(L, {{"icon", "icon"},
                      {"color", "icon_color"},
                      {"color_secondary", "icon_color_secondary"},
                      {"show", "icon_show"}});
  kit::add_child(L);
  kit::node(L, "label");
  lua_pushstring(L, "label_group_text");
  lua_setfield(L, -2, "name");
  select::set_static(L);
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "height", -1);
  select::set_sides(L, "margin", 2, 2, 0, 8);
  kit::bind_to(L, "text", "item_text");
  kit::bind_to(L, "font.size", "font_size");
  kit::bind_to(L, "font.color", "text_color");
  kit::add_child(L);
  kit::add_child(L);  // the content

  kit::node(L, "panel");  // the separator
  lua_pushstring(L, "label_group_line");
  lua_setfield(L, -2, "name");
  select::set_static(L);
  kit::set_in(L, "layout", "grow_height", 1);
  // Bound rather than fixed, so the last item's separator can shrink to nothing.
  kit::bind_to(L, "layout.width", "line_width");
  kit::bind_to(L, "color", "line_color");
  kit::add_child(L);
  kit::add_child(L);  // the pointer panel
  kit::add_child(L);  // the item
  kit::add_child(L);  // the row
}

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 8);
  const int props = lua_gettop(L);
  lua_pushstring(L, "keep_press");
  kit::add_prop(L, 1, props, "select_type", lua::fn<select_type_setter>);
  lua_newtable(L);
  kit::add_prop(L, 1, props, "items", lua::fn<items_setter>);
  lua_pushinteger(L, 14);
  // Has no setter, so a new size shows at the next restyle.
  kit::add_prop(L, 1, props, "font_size", nullptr);
  lua_pushinteger(L, 1);
  kit::add_prop(L, 1, props, "selected_index", lua::fn<selected_index_setter>);
  basic::push_event_prop(L);
  lua_setfield(L, props, "on_click_item");
  // Starts as a function that does nothing, so a report can call it before a script has set its
  // own.
  lua_pushcfunction(L, lua::fn<nothing>);
  kit::add_prop(L, 1, props, "on_change_selected", lua::fn<on_change_selected_setter>);
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  lua_setfield(L, 1, "props");
  push_template(L);
  lua_setfield(L, 1, "template");
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"init", lua::fn<init>},
    {"update_style", lua::fn<update_style_method>},
    {"clear_selected", lua::fn<clear_selected_method>},
    {nullptr, nullptr},
};

}  // namespace

int open_label_group(lua_State* L) {
  return kit::open_on_basic(L, &kHandle, "appui_label_group", kOperations);
}

}  // namespace controls
