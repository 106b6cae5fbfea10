// The older set's table controls: `datagrid`, a two-dimensional list under
// a title bar with a scrolling body that reports the row and cell clicked,
// and `grid`, coloured rows of labels that carry the caller's own content
// into every cell, with an optional tool bar.
#include "gui/p_ui/grid_controls.hpp"

#include <string>

#include "framework/timer/timer_binding.hpp"
#include "gui/p_ui/p_ui_binding.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

using p_ui::new_field;
using p_ui::push_watch;
using p_ui::set_flag;
using p_ui::set_number;
using p_ui::set_text;

constexpr const char* kDataRowColor = "#666666";
constexpr const char* kSelectedDataRowColor = "#444444";
constexpr const char* kGridRowColor = "#00FF00";
constexpr const char* kSelectedGridRowColor = "#0000FF";

// api[name][i] = the value on top (popped); with `j` > 0, api[name][i][j].
void write_at(lua_State* L, int api, const char* name, lua_Integer i, lua_Integer j = 0) {
  const int value = lua_gettop(L);
  lua_getfield(L, api, name);
  if (j > 0) {
    lua_geti(L, -1, i);
    lua_remove(L, -2);
    lua_pushvalue(L, value);
    lua_seti(L, -2, j);
  } else {
    lua_pushvalue(L, value);
    lua_seti(L, -2, i);
  }
  lua_settop(L, value - 1);
}

using p_ui::queue_next;
using p_ui::push_texts;

// Copies the template's field over the instance's when present.
void take_from_template(lua_State* L, int self, int prop, const char* field) {
  if (lua_getfield(L, prop, field) != LUA_TNIL) {
    lua_setfield(L, self, field);
  } else {
    lua_pop(L, 1);
  }
}

// Gives the node at `node` a layout record growing to its parent's width
// and height and leaves the record pushed.
int fill_layout(lua_State* L, int node) {
  const int layout = new_field(L, node, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "grow_height", 1);
  return layout;
}

// Pushes the scrolling column that holds a table's rows; the caller adds its
// `array` and binds.
int push_rows_panel(lua_State* L, const char* scroll_color) {
  lua_newtable(L);
  const int rows = lua_gettop(L);
  const int layout = fill_layout(L, rows);
  set_text(L, layout, "direction", "col");
  set_text(L, layout, "col_content", "start");
  lua_settop(L, rows);
  set_flag(L, rows, "enable_scroll", true);
  set_text(L, rows, "scroll_color", scroll_color);
  return rows;
}

// The colours of a table's rows: `field` is the bind name of a row's colour.
struct RowColors {
  const char* field;
  const char* normal;
  const char* selected;
};

// Row `i` becomes the instance's selected row: the previous one gets the
// normal colour back and row `i` the selected colour.
void select_row(lua_State* L, int self, int impl, const RowColors& colors, lua_Integer i) {
  if (lua_getfield(L, self, "selected") != LUA_TNIL) {
    const lua_Integer previous = lua_tointeger(L, -1);
    lua_pushstring(L, colors.normal);
    write_at(L, impl, colors.field, previous);
  }
  lua_pop(L, 1);
  lua_pushstring(L, colors.selected);
  write_at(L, impl, colors.field, i);
  lua_pushinteger(L, i);
  lua_setfield(L, self, "selected");
}

// ---- datagrid ---------------------------------------------------------------

constexpr RowColors kDataRows{"__row_color", kDataRowColor, kSelectedDataRowColor};

int datagrid_data(lua_State* L) {
  lua_createtable(L, 0, 8);
  const int self = lua_gettop(L);
  set_number(L, self, "row_height", 50);
  const int font = new_field(L, self, "font");
  set_text(L, font, "align", "center");
  set_text(L, font, "color", "#EEEEEE");
  lua_settop(L, self);
  const int layout = fill_layout(L, self);
  set_text(L, layout, "direction", "col");
  set_text(L, layout, "col_content", "start");
  lua_settop(L, self);
  set_flag(L, self, "show_title", true);
  set_flag(L, self, "show_col_title", true);
  set_number(L, self, "row_count", 0);
  set_number(L, self, "col_count", 0);
  set_flag(L, self, "first_step", false);
  return 1;
}

int datagrid_define(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_prop");
  const int prop = 2;
  // A subclass whose data names the font `_font` gives the grid's font.
  if (lua_getfield(L, 1, "font") == LUA_TNIL && lua_getfield(L, 1, "_font") == LUA_TTABLE) {
    lua_setfield(L, 1, "font");
  }
  lua_settop(L, prop);
  for (const char* field : {"row_height", "font", "title"}) take_from_template(L, 1, prop, field);
  for (const char* field : {"show_title", "show_col_title"}) {
    if (lua_getfield(L, prop, field) != LUA_TNIL) {
      lua_pushboolean(L, lua_toboolean(L, -1));
      lua_setfield(L, 1, field);
    }
    lua_pop(L, 1);
  }
  lua_getfield(L, 1, "layout");
  lua_getfield(L, prop, "layout");
  if (lua_istable(L, -1)) p_ui::merge(L, -1, -2);
  lua_settop(L, prop);
  lua_getfield(L, 1, "row_height");
  const double row_height = lua_tonumber(L, -1);
  lua_pop(L, 1);

  lua_newtable(L);  // root
  const int root = lua_gettop(L);
  set_text(L, root, "color", "#222222");
  lua_getfield(L, 1, "layout");
  lua_setfield(L, root, "layout");

  lua_newtable(L);  // title bar
  const int title = lua_gettop(L);
  set_text(L, title, "color", "#333333");
  lua_getfield(L, 1, "title");
  lua_setfield(L, title, "text");
  lua_getfield(L, 1, "show_title");
  lua_setfield(L, title, "show");
  int layout = new_field(L, title, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "height", row_height);
  lua_settop(L, title);
  lua_getfield(L, 1, "font");
  lua_setfield(L, title, "font");
  set_text(L, new_field(L, title, "bind"), "text", "__title");
  lua_settop(L, title);
  p_ui::make_template(L, "label");
  lua_rawseti(L, root, 1);

  lua_newtable(L);  // body
  const int body = lua_gettop(L);
  layout = fill_layout(L, body);
  set_text(L, layout, "direction", "col");
  set_text(L, layout, "row_self", "start");
  lua_settop(L, body);

  lua_newtable(L);  // column-title row
  const int titles = lua_gettop(L);
  set_number(L, titles, "array", 1);
  set_text(L, titles, "color", "#444444");
  lua_getfield(L, 1, "show_col_title");
  lua_setfield(L, titles, "show");
  layout = new_field(L, titles, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "height", row_height);
  set_text(L, layout, "direction", "row");
  lua_settop(L, titles);
  set_text(L, new_field(L, titles, "bind"), "array", "__title_col");
  lua_settop(L, titles);
  lua_newtable(L);
  const int col_title = lua_gettop(L);
  fill_layout(L, col_title);
  lua_settop(L, col_title);
  lua_getfield(L, 1, "font");
  lua_setfield(L, col_title, "font");
  set_text(L, new_field(L, col_title, "bind"), "text", "__col_title");
  lua_settop(L, col_title);
  p_ui::make_template(L, "label");
  lua_rawseti(L, titles, 1);
  p_ui::make_template(L, "panel");
  lua_rawseti(L, body, 1);

  const int rows = push_rows_panel(L, "rgba(50, 50, 50, 1)");
  set_number(L, rows, "array", 1);
  int bind = new_field(L, rows, "bind");
  set_text(L, bind, "scroll", "__scroll");
  set_text(L, bind, "array", "__row");
  lua_settop(L, rows);

  lua_newtable(L);  // data row
  const int row = lua_gettop(L);
  set_number(L, row, "array", 1);
  set_text(L, row, "color", kDataRowColor);
  layout = new_field(L, row, "layout");
  set_number(L, new_field(L, layout, "margin"), "top", 1);
  lua_settop(L, layout);
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "height", row_height);
  set_text(L, layout, "direction", "row");
  lua_settop(L, row);
  bind = new_field(L, row, "bind");
  set_text(L, bind, "array", "__col");
  set_text(L, bind, "color", "__row_color");
  lua_settop(L, row);

  lua_newtable(L);  // cell
  const int cell = lua_gettop(L);
  set_flag(L, cell, "static", false);
  fill_layout(L, cell);
  lua_settop(L, cell);
  lua_getfield(L, 1, "font");
  lua_setfield(L, cell, "font");
  bind = new_field(L, cell, "bind");
  set_text(L, bind, "text", "__cell_text");
  set_text(L, new_field(L, bind, "event"), "on_click", "__on_cell_selected");
  lua_settop(L, cell);
  p_ui::make_template(L, "label");
  lua_rawseti(L, row, 1);
  p_ui::make_template(L, "panel");
  lua_rawseti(L, rows, 1);
  p_ui::make_template(L, "panel");
  lua_rawseti(L, body, 2);
  p_ui::make_template(L, "panel");
  lua_rawseti(L, root, 2);
  p_ui::make_template(L, "panel");
  return 1;
}

// A cell's click: upvalues 1 the instance, 2 the row, 3 the column.
int datagrid_cell_click(lua_State* L) {
  lua_settop(L, 0);
  const int self = lua_upvalueindex(1);
  const lua_Integer i = lua_tointeger(L, lua_upvalueindex(2));
  lua_getfield(L, self, "_impl");
  select_row(L, self, lua_gettop(L), kDataRows, i);
  lua_getfield(L, self, "content");
  const int content = lua_gettop(L);
  if (lua_istable(L, content)) {
    lua_geti(L, content, i + 1);
  } else {
    lua_pushnil(L);
  }
  const int data_row = lua_gettop(L);
  lua_pushinteger(L, i);
  lua_pushvalue(L, data_row);
  p_ui::emit(L, self, "on_row_selected", 2);
  lua_pushinteger(L, i);
  lua_pushvalue(L, lua_upvalueindex(3));
  if (lua_istable(L, data_row)) {
    lua_geti(L, data_row, lua_tointeger(L, lua_upvalueindex(3)));
  } else {
    lua_pushnil(L);
  }
  p_ui::emit(L, self, "on_cell_selected", 3);
  return 0;
}

// init_cell_select_event(self)
int datagrid_hook_cells(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_impl");
  const int impl = 2;
  const lua_Integer rows = (lua_getfield(L, 1, "row_count"), lua_tointeger(L, -1));
  const lua_Integer cols = (lua_getfield(L, 1, "col_count"), lua_tointeger(L, -1));
  lua_settop(L, impl);
  for (lua_Integer i = 1; i <= rows; ++i) {
    for (lua_Integer j = 1; j <= cols; ++j) {
      lua_pushvalue(L, 1);
      lua_pushinteger(L, i);
      lua_pushinteger(L, j);
      lua::push<datagrid_cell_click>(L, 3);
      write_at(L, impl, "__on_cell_selected", i, j);
    }
  }
  return 0;
}

// Pushes the text a cell shows for the value at `index`.
void push_cell_text(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
    lua_pushvalue(L, index);
    lua_tolstring(L, -1, nullptr);
  } else {
    lua_pushstring(L, "");
  }
}

int datagrid_scroll_top(lua_State* L) {
  lua_getfield(L, lua_upvalueindex(1), "_impl");
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "__scroll");
  return 0;
}

// show_content(self)
int datagrid_show(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_impl");
  const int impl = 2;
  lua_getfield(L, 1, "content");
  const int content = 3;
  if (!lua_istable(L, content) || luaL_len(L, content) == 0) return 0;
  const lua_Integer rows = luaL_len(L, content) - 1;
  lua_geti(L, content, 1);
  const int titles = lua_gettop(L);
  const lua_Integer cols = lua_istable(L, titles) ? luaL_len(L, titles) : 0;
  lua_pushinteger(L, rows);
  lua_setfield(L, impl, "__row");
  set_number(L, 1, "row_count", static_cast<double>(rows));
  set_number(L, 1, "col_count", static_cast<double>(cols));
  lua_pushinteger(L, cols);
  lua_setfield(L, impl, "__title_col");
  for (lua_Integer j = 1; j <= cols; ++j) {
    lua_geti(L, titles, j);
    push_cell_text(L, -1);
    lua_remove(L, -2);
    write_at(L, impl, "__col_title", j);
  }
  for (lua_Integer i = 1; i <= rows; ++i) {
    lua_pushinteger(L, cols);
    write_at(L, impl, "__col", i);
    lua_pushstring(L, kDataRows.normal);
    write_at(L, impl, kDataRows.field, i);
    lua_geti(L, content, i + 1);
    const int row = lua_gettop(L);
    for (lua_Integer j = 1; j <= cols; ++j) {
      if (lua_istable(L, row)) {
        lua_geti(L, row, j);
      } else {
        lua_pushnil(L);
      }
      push_cell_text(L, -1);
      lua_remove(L, -2);
      write_at(L, impl, "__cell_text", i, j);
    }
    lua_settop(L, row - 1);
  }
  lua_getfield(L, 1, "init_cell_select_event");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  p_ui::push_method<datagrid_scroll_top>(L, 1);
  queue_next(L);
  return 0;
}

int datagrid_call_show(lua_State* L) {
  lua_getfield(L, lua_upvalueindex(1), "show_content");
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_call(L, 1, 0);
  return 0;
}

int datagrid_first_step(lua_State* L) {
  set_flag(L, lua_upvalueindex(1), "first_step", true);
  return 0;
}

int datagrid_init(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "init_cell_select_event");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  p_ui::push_method<datagrid_first_step>(L, 1);
  queue_next(L);
  return 0;
}

int datagrid_watch_content(lua_State* L) {
  const int value = lua_gettop(L);
  const int self = lua_upvalueindex(1);
  lua_pushvalue(L, value);
  lua_setfield(L, self, "content");
  lua_getfield(L, self, "first_step");
  const bool now = lua_toboolean(L, -1);
  lua_pop(L, 1);
  p_ui::push_method<datagrid_call_show>(L, self);
  if (now) {
    lua_call(L, 0, 0);
  } else {
    queue_next(L);
  }
  return 0;
}

int datagrid_watch_title(lua_State* L) {
  const int value = lua_gettop(L);
  lua_getfield(L, lua_upvalueindex(1), "_impl");
  lua_pushvalue(L, value);
  lua_setfield(L, -2, "__title");
  return 0;
}

int datagrid_watch(lua_State* L) {
  push_watch(L, 1, {{"content", lua::fn<datagrid_watch_content>}, {"title", lua::fn<datagrid_watch_title>}});
  return 1;
}

// ---- grid -------------------------------------------------------------------

constexpr RowColors kGridRows{"__internal_row_color", kGridRowColor, kSelectedGridRowColor};

int grid_data(lua_State* L) {
  lua_createtable(L, 0, 2);
  set_number(L, -1, "row", 2);
  set_number(L, -1, "col", 2);
  return 1;
}

int grid_define(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_prop");
  const int prop = 2;
  for (const char* field : {"row", "col"}) take_from_template(L, 1, prop, field);

  lua_newtable(L);  // root
  const int root = lua_gettop(L);
  int layout = fill_layout(L, root);
  set_text(L, layout, "col_content", "start");
  set_number(L, new_field(L, layout, "padding"), "top", 100);
  lua_settop(L, root);

  const int rows = push_rows_panel(L, "#333333");
  lua_getfield(L, 1, "row");
  lua_setfield(L, rows, "array");
  set_text(L, new_field(L, rows, "bind"), "array", "__internal_row");
  lua_settop(L, rows);

  lua_newtable(L);  // row
  const int row = lua_gettop(L);
  set_text(L, row, "color", kGridRowColor);
  set_flag(L, row, "static", false);
  layout = new_field(L, row, "layout");
  set_number(L, layout, "margin", 5);
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "grow_height", 0.2);
  set_text(L, layout, "direction", "row");
  lua_settop(L, row);
  lua_getfield(L, 1, "col");
  lua_setfield(L, row, "array");
  const int bind = new_field(L, row, "bind");
  set_text(L, bind, "color", "__internal_row_color");
  set_text(L, bind, "array", "__internal_col");
  set_text(L, new_field(L, bind, "layout"), "grow_height", "__internal_row_height");
  lua_settop(L, bind);
  set_text(L, new_field(L, bind, "event"), "on_click", "on_row_click");
  lua_settop(L, row);

  lua_newtable(L);  // cell
  const int cell = lua_gettop(L);
  set_number(L, fill_layout(L, cell), "margin", 5);
  lua_settop(L, cell);
  set_text(L, cell, "text", "cell");
  set_text(L, new_field(L, cell, "font"), "color", "#FF0000");
  lua_settop(L, cell);
  set_text(L, new_field(L, cell, "bind"), "text", "__internal_text");
  lua_settop(L, cell);
  p_ui::make_template(L, "label");
  lua_rawseti(L, row, 1);
  if (lua_geti(L, prop, 1) != LUA_TNIL) {
    lua_rawseti(L, row, 2);
  } else {
    lua_pop(L, 1);
  }
  p_ui::make_template(L, "panel");
  lua_rawseti(L, rows, 1);
  p_ui::make_template(L, "panel");
  lua_rawseti(L, root, 1);
  p_ui::make_template(L, "panel");
  return 1;
}

// add_tool_bar(self)
int grid_tool_bar(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_prop");
  lua_getfield(L, -1, "has_toolbar");
  if (!lua_toboolean(L, -1)) return 0;
  lua_getfield(L, 1, "_ui");
  const int root = lua_gettop(L);
  for (int k = 0; k <= 10; ++k) {
    lua_newtable(L);
    const int label = lua_gettop(L);
    set_text(L, label, "text", "btn" + std::to_string(k));
    set_text(L, label, "color", "#AABBCC");
    const int layout = new_field(L, label, "layout");
    const int position = new_field(L, layout, "position");
    lua_pushinteger(L, k * 52);
    lua_rawseti(L, position, 1);
    lua_pushinteger(L, 0);
    lua_rawseti(L, position, 2);
    lua_settop(L, layout);
    set_number(L, layout, "width", 50);
    set_number(L, layout, "height", 50);
    lua_settop(L, label);
    p_ui::make_template(L, "label");
    p_ui::push_new_store(L);
    lua_insert(L, -2);
    p_ui::create(L, ("tool_btn" + std::to_string(k)).c_str(), -2);
    lua_pop(L, 1);  // the bind interface
    lua_remove(L, -2);
    p_ui::add_child(L, root);
  }
  return 0;
}

// A row's click: upvalues 1 the instance, 2 the row.
int grid_row_click(lua_State* L) {
  lua_settop(L, 0);
  const int self = lua_upvalueindex(1);
  const lua_Integer i = lua_tointeger(L, lua_upvalueindex(2));
  lua_getfield(L, self, "_impl");
  select_row(L, self, lua_gettop(L), kGridRows, i);
  lua_pushinteger(L, i);
  p_ui::emit(L, self, "on_row_selected", 1);
  return 0;
}

// init_row_select_event(self)
int grid_hook_rows(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_impl");
  const int impl = 2;
  lua_getfield(L, 1, "row");
  const lua_Integer rows = lua_tointeger(L, -1);
  lua_pop(L, 1);
  for (lua_Integer i = 1; i <= rows; ++i) {
    lua_pushvalue(L, 1);
    lua_pushinteger(L, i);
    lua::push<grid_row_click>(L, 2);
    write_at(L, impl, "on_row_click", i);
  }
  return 0;
}

void call_self(lua_State* L, int self, const char* name) {
  lua_getfield(L, self, name);
  lua_pushvalue(L, self);
  lua_call(L, 1, 0);
}

int grid_init(lua_State* L) {
  lua_settop(L, 1);
  call_self(L, 1, "add_tool_bar");
  call_self(L, 1, "init_row_select_event");
  return 0;
}

int grid_watch_row(lua_State* L) {
  const int value = lua_gettop(L);
  const int self = lua_upvalueindex(1);
  lua_pushvalue(L, value);
  lua_setfield(L, self, "row");
  lua_getfield(L, self, "_impl");
  lua_pushvalue(L, value);
  lua_setfield(L, -2, "__internal_row");
  call_self(L, self, "init_row_select_event");
  return 0;
}

// The columns of a `col` write, one next-frame step later: upvalues 1 the
// instance, 2 the count.
int grid_apply_columns(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_getfield(L, self, "_impl");
  const int impl = lua_gettop(L);
  lua_getfield(L, self, "row");
  const lua_Integer rows = lua_tointeger(L, -1);
  lua_pop(L, 1);
  for (lua_Integer i = 1; i <= rows; ++i) {
    lua_pushvalue(L, lua_upvalueindex(2));
    write_at(L, impl, "__internal_col", i);
  }
  return 0;
}

int grid_watch_col(lua_State* L) {
  const int value = lua_gettop(L);
  const int self = lua_upvalueindex(1);
  lua_pushvalue(L, value);
  lua_setfield(L, self, "col");
  lua_pushvalue(L, self);
  lua_pushvalue(L, value);
  lua::push<grid_apply_columns>(L, 2);
  queue_next(L);
  return 0;
}

// row_height: (i, value); without an index the write is ignored.
int grid_watch_row_height(lua_State* L) {
  if (lua_gettop(L) != 2) return 0;
  lua_getfield(L, lua_upvalueindex(1), "_impl");
  lua_pushvalue(L, 2);
  write_at(L, lua_gettop(L) - 1, "__internal_row_height", lua_tointeger(L, 1));
  return 0;
}

// text: (i, j, value); without both indices the write is ignored.
int grid_watch_text(lua_State* L) {
  if (lua_gettop(L) != 3) return 0;
  lua_getfield(L, lua_upvalueindex(1), "_impl");
  lua_pushvalue(L, 3);
  write_at(L, lua_gettop(L) - 1, "__internal_text", lua_tointeger(L, 1), lua_tointeger(L, 2));
  return 0;
}

int grid_watch(lua_State* L) {
  push_watch(L, 1,
             {{"row", lua::fn<grid_watch_row>},
              {"col", lua::fn<grid_watch_col>},
              {"row_height", lua::fn<grid_watch_row_height>},
              {"text", lua::fn<grid_watch_text>}});
  return 1;
}

void push_definition(lua_State* L, const luaL_Reg* members, std::initializer_list<const char*> events,
                     const char* props_field, std::initializer_list<const char*> props) {
  lua_newtable(L);
  lua::set_functions(L, members);
  push_texts(L, events);
  lua_setfield(L, -2, "event");
  push_texts(L, props);
  lua_setfield(L, -2, props_field);
}

}  // namespace

int open_p_ui_datagrid(lua_State* L) {
  static const luaL_Reg members[] = {
      {"data", lua::fn<datagrid_data>},
      {"define", lua::fn<datagrid_define>},
      {"new_bind", lua::fn<p_ui::new_bind>},
      {"init", lua::fn<datagrid_init>},
      {"watch", lua::fn<datagrid_watch>},
      {"show_content", lua::fn<datagrid_show>},
      {"init_cell_select_event", lua::fn<datagrid_hook_cells>},
      {nullptr, nullptr},
  };
  push_definition(L, members, {"on_row_selected", "on_cell_selected"}, "props",
                  {"title", "show_title", "show_col_title", "content", "row_height", "font"});
  lua_pushvalue(L, -1);
  p_ui::register_control(L, "datagrid");
  return 1;
}

int open_p_ui_grid(lua_State* L) {
  static const luaL_Reg members[] = {
      {"data", lua::fn<grid_data>},
      {"define", lua::fn<grid_define>},
      {"init", lua::fn<grid_init>},
      {"watch", lua::fn<grid_watch>},
      {"add_tool_bar", lua::fn<grid_tool_bar>},
      {"init_row_select_event", lua::fn<grid_hook_rows>},
      {nullptr, nullptr},
  };
  push_definition(L, members, {"on_row_selected"}, "prop",
                  {"has_toolbar", "row", "col", "row_height", "text", "custom_btn"});
  push_texts(L, {"row_height", "text"});
  lua_setfield(L, -2, "indexed");
  lua_pushvalue(L, -1);
  p_ui::register_control(L, "grid");
  return 1;
}

}  // namespace framework
