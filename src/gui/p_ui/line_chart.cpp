// The older set's line chart: series drawn as polylines on a canvas through
// the canvas brush, with arrowed axes, tick marks, y labels on the left, x
// labels below, a legend whose items switch their series on and off, and a
// caption. The chart builds in a store of its own; the caller's lists are
// held by reference, so a legend click or `add_data` changes them in place.
#include "gui/p_ui/line_chart.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "framework/support/records.hpp"
#include "gui/p_ui/chart_scale.hpp"
#include "gui/p_ui/p_ui_binding.hpp"
#include "gui/ui/game_events.hpp"
#include "gui/ui/ui_state.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

using p_ui::call_method;
using p_ui::new_field;
using p_ui::set_flag;
using p_ui::set_number;
using p_ui::set_text;
namespace chart = p_ui::chart;

// Kept in host::ScriptState rather than in a global, so the charts of one Lua state are numbered
// apart from those of another. chart_define raises the count before using it, so the first chart
// gets number 1.
struct ChartData {
  lua_Integer charts = 0;  // charts built in this state
};

// One row of the defaults table. When `text` is set, chart_data stores the text and ignores
// `number`, which is why the colour rows carry a 0 there.
struct Setting {
  const char* name;
  double number;
  const char* text;  // the default of a colour setting, else null
};

// This table drives both the defaults and the overrides: chart_data stores each row on the
// instance, and chart_override looks up the same names in the template. The endings matter too,
// because a name ending in "font_size" or "font_color" also follows the shared property of that
// name.
constexpr Setting kSettings[] = {
    {"x_info_max_count", 6, nullptr},       {"x_info_height", 40, nullptr},
    {"x_info_font_size", 15, nullptr},      {"x_info_font_color", 0, "#ffffff"},
    {"x_info_top_margin", 15, nullptr},     {"y_info_max_count", 6, nullptr},
    {"y_info_width", 50, nullptr},          {"y_info_font_size", 15, nullptr},
    {"y_info_font_color", 0, "#ffffff"},    {"y_info_right_margin", 10, nullptr},
    {"caption_height", 50, nullptr},        {"caption_font_size", 20, nullptr},
    {"caption_font_color", 0, "#ffffff"},   {"info_list_item_width", 100, nullptr},
    {"info_list_item_height", 30, nullptr}, {"info_list_font_size", 15, nullptr},
    {"info_list_font_color", 0, "#ffffff"}, {"axis_x_right_margin", 50, nullptr},
    {"axis_y_top_margin", 20, nullptr},     {"axis_color", 0, "#111111"},
    {"axis_width", 3, nullptr},             {"axis_arrow_size", 10, nullptr},
    {"axis_ruler_length", 8, nullptr},      {"axis_ruler_width", 2, nullptr},
    {"line_width", 2, nullptr},             {"bg_color", 0, "#aaaaaa"},
};

// Maps a setting to its field on the instance, so "line_width" is held as "_prop_line_width". The
// string is a temporary, so its c_str() may be used only inside the same full expression, as the
// callers here do.
std::string field_of(const char* setting) { return std::string("_prop_") + setting; }

// Pushes the instance's value of a setting.
void push_setting(lua_State* L, int self, const char* name) { lua_getfield(L, self, field_of(name).c_str()); }

// lua_tonumber yields 0 for a value that is missing or no number, so such a setting counts as 0
// here and raises no error. The two tick counts go through count_setting instead, which does
// refuse them.
double setting(lua_State* L, int self, const char* name) {
  push_setting(L, self, name);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

// Most entries the chart reads from one of its lists (rows, shown series,
// names, colours): a list from a server, or one whose length reads as 2^62,
// must not hold every state of the process in one draw.
constexpr lua_Integer kMaxRows = 10'000;

// Takes the raw length, so a `__len` metamethod is not run, and gives 0 for a value that is not a
// table. The comparison is made unsigned, before the cast, so a huge length cannot turn negative.
// A list of 10,001 entries reads as 10,000.
lua_Integer length_of(lua_State* L, int list) {
  if (!lua_istable(L, list)) return 0;
  const lua_Unsigned n = lua_rawlen(L, list);
  return n > static_cast<lua_Unsigned>(kMaxRows) ? kMaxRows : static_cast<lua_Integer>(n);
}

// A count setting (y_info_max_count, x_info_max_count) as a whole number of
// 1 to kMaxTicks; anything else is refused with an error naming it.
std::int64_t count_setting(lua_State* L, int self, const char* name) {
  push_setting(L, self, name);
  int is_number = 0;
  const double value = lua_tonumberx(L, -1, &is_number);
  lua_pop(L, 1);
  const std::string what = std::string("line chart: ") + name;
  // NaN is not a whole number, so a missing or non-numeric setting ends in the same named error as
  // a fraction or a value out of range.
  return lua::check_whole(L, is_number ? value : std::nan(""), 1, chart::kMaxTicks, what.c_str());
}

// An entry of a list as a number, when it is one.
std::optional<double> number_at(lua_State* L, int list, lua_Integer i) {
  // Callers pass a data row as `list` and a series number as `i`. A row that is not a table
  // therefore gives no value, just like an empty cell, and the raw read runs no metamethod.
  if (!lua_istable(L, list)) return std::nullopt;
  lua_rawgeti(L, list, i);
  int is_number = 0;
  const double value = lua_tonumberx(L, -1, &is_number);
  lua_pop(L, 1);
  if (!is_number) return std::nullopt;
  return value;
}

// The series number at position i of the shown-series list, when whole.
std::optional<lua_Integer> series_at(lua_State* L, int shown, lua_Integer i) {
  // There is no table test here: callers reach this only for positions within length_of, which is
  // 0 for a non-table. A float such as 2.0 counts as whole, while 2.5 gives no value.
  lua_rawgeti(L, shown, i);
  int whole = 0;
  const lua_Integer k = lua_tointegerx(L, -1, &whole);
  lua_pop(L, 1);
  if (!whole) return std::nullopt;
  return k;
}

// ---- the template -----------------------------------------------------------

// Pushes a new template record with the given name (null for none).
int node(lua_State* L, const char* name) {
  // Returns the record's absolute index, which stays valid while more values are pushed. The
  // caller fills the record through it, drops back to it with lua_settop, and then has
  // make_template and append work on the top of the stack.
  lua_newtable(L);
  if (name) set_text(L, -1, "name", name);
  return lua_gettop(L);
}

// Appends the record on top (popped) to the list part of `parent`.
void append(lua_State* L, int parent) {
  // Children keep the order in which they are appended. chart_init relies on that order when it
  // looks up the canvas by its position in the tree.
  lua_rawseti(L, parent, static_cast<lua_Integer>(lua_rawlen(L, parent)) + 1);
}

// `record` must be an absolute index, because it is used after the new pair has been pushed; a
// relative one would by then point at another slot.
void set_pair(lua_State* L, int record, const char* field, double a, double b) {
  lua_createtable(L, 2, 0);
  lua::push_number(L, a);
  lua_rawseti(L, -2, 1);
  lua::push_number(L, b);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, record, field);
}

// Moves the Lua value itself, without converting it, so the same helper serves numbers and colour
// texts. `record` must be absolute, since the setting lies on top of the stack when it is used.
void copy_setting(lua_State* L, int self, const char* name, int record, const char* field) {
  push_setting(L, self, name);
  lua_setfield(L, record, field);
}

// A font record of a colour and a size setting.
void set_font(lua_State* L, int self, int record, const char* color, const char* size, const char* align) {
  // `align` may be null, which leaves the font without that field. The font table is popped at the
  // end, so the stack is as it was before the call.
  const int font = new_field(L, record, "font");
  copy_setting(L, self, color, font, "color");
  copy_setting(L, self, size, font, "size");
  if (align) set_text(L, font, "align", align);
  lua_pop(L, 1);
}

// A panel repeating its children, 0 rows at first, its count bound.
void set_repeated(lua_State* L, int record, const char* bind_name) {
  // The name given here is the one later passed to write_impl, for example "x_info_array". Writing
  // a count there makes the rows, and the row values follow through write_row.
  set_number(L, record, "array", 0);
  set_text(L, new_field(L, record, "bind"), "array", bind_name);
  lua_pop(L, 1);
}

// The y-label column.
void push_y_info(lua_State* L, int self) {
  // Builds column, repeated row and label as three nested records and closes them from the inside
  // out, so each one becomes a template with its children already in place. The finished column is
  // left on top for the caller to append.
  const int column = node(L, "chart_y_info");
  int layout = new_field(L, column, "layout");
  copy_setting(L, self, "y_info_width", layout, "width");
  set_number(L, layout, "grow_height", 1);
  set_text(L, layout, "row_self", "start");
  lua_pop(L, 1);
  set_repeated(L, column, "y_info_array");

  const int row = node(L, nullptr);
  layout = new_field(L, row, "layout");
  set_text(L, layout, "row_self", "end");
  set_text(L, layout, "col_self", "end");
  lua_pop(L, 1);
  const int label = node(L, nullptr);
  layout = new_field(L, label, "layout");
  copy_setting(L, self, "y_info_width", layout, "width");
  set_text(L, layout, "row_self", "end");
  // The offset is only a start value. y_info_rows writes {0, -y} to the bound name, which lifts
  // each label to the height of its tick.
  set_pair(L, layout, "relative", 0, 0);
  copy_setting(L, self, "y_info_right_margin", new_field(L, layout, "margin"), "right");
  // The nested new_field calls leave the layout and margin tables on the stack. Dropping back to
  // the label puts it on top again, which make_template needs further down.
  lua_settop(L, label);
  set_text(L, label, "text", "");
  set_font(L, self, label, "y_info_font_color", "y_info_font_size", "right");
  const int bind = new_field(L, label, "bind");
  set_text(L, bind, "text", "y_info_item_text");
  set_text(L, new_field(L, bind, "layout"), "relative", "y_info_item_relative");
  lua_settop(L, label);
  p_ui::make_template(L, "label");
  append(L, row);
  p_ui::make_template(L, "panel");
  append(L, column);
  p_ui::make_template(L, "panel");
}

// The x-label strip: the axis name once, then the repeated labels.
void push_x_info(lua_State* L, int self) {
  // The strip gets two children: a wrapper that holds the axis name and a growing panel that
  // repeats the tick labels. Only the second is bound to a count, so the name is there whatever
  // the number of labels.
  const int strip = node(L, "chart_x_info");
  int layout = new_field(L, strip, "layout");
  set_number(L, layout, "grow_width", 1);
  copy_setting(L, self, "x_info_height", layout, "height");
  set_text(L, layout, "col_self", "end");
  lua_pop(L, 1);

  const int name_wrapper = node(L, "x_axis_name_wrapper");
  layout = new_field(L, name_wrapper, "layout");
  set_text(L, layout, "row_self", "end");
  set_text(L, layout, "col_self", "start");
  lua_pop(L, 1);
  const int name = node(L, "x_axis_name");
  layout = new_field(L, name, "layout");
  // The name's width follows the margin kept to the right of the axis: with the default of 50 it
  // is 45.
  set_number(L, layout, "width", setting(L, self, "axis_x_right_margin") - 5);
  set_text(L, layout, "row_self", "end");
  lua_pop(L, 1);
  set_text(L, name, "text", "x");
  set_font(L, self, name, "x_info_font_color", "x_info_font_size", "left");
  lua_getfield(L, name, "font");
  set_flag(L, -1, "bold", true);
  lua_pop(L, 1);
  set_text(L, new_field(L, name, "bind"), "text", "x_axis_text");
  lua_settop(L, name);
  p_ui::make_template(L, "label");
  append(L, name_wrapper);
  p_ui::make_template(L, "panel");
  append(L, strip);

  const int labels = node(L, nullptr);
  layout = new_field(L, labels, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "grow_height", 1);
  lua_pop(L, 1);
  set_repeated(L, labels, "x_info_array");
  const int row = node(L, nullptr);
  set_text(L, new_field(L, row, "layout"), "row_self", "start");
  lua_pop(L, 1);
  const int label = node(L, nullptr);
  layout = new_field(L, label, "layout");
  // The width 100 holds only until x_info_rows writes the real one, worked out from the axis
  // length and the label count, to "x_info_item_width".
  set_number(L, layout, "width", 100);
  copy_setting(L, self, "x_info_height", layout, "height");
  copy_setting(L, self, "x_info_top_margin", new_field(L, layout, "margin"), "top");
  lua_settop(L, layout);
  set_pair(L, layout, "relative", 0, 0);
  lua_settop(L, label);
  set_text(L, label, "text", "");
  set_font(L, self, label, "x_info_font_color", "x_info_font_size", nullptr);
  lua_getfield(L, label, "font");
  set_text(L, -1, "vertical_align", "top");
  lua_pop(L, 1);
  const int bind = new_field(L, label, "bind");
  set_text(L, bind, "text", "x_info_item_text");
  const int bind_layout = new_field(L, bind, "layout");
  set_text(L, bind_layout, "relative", "x_info_item_relative");
  set_text(L, bind_layout, "width", "x_info_item_width");
  lua_settop(L, label);
  p_ui::make_template(L, "label");
  append(L, row);
  p_ui::make_template(L, "panel");
  append(L, labels);
  p_ui::make_template(L, "panel");
  append(L, strip);
  p_ui::make_template(L, "panel");
}

// The legend.
void push_legend(lua_State* L, int self) {
  // Each item is a row of a colour swatch and a text. Name, colour, opacity and click handler are
  // all bound, and legend_rows fills them in once the item count has been written.
  const int list = node(L, "chart_info_list");
  int layout = new_field(L, list, "layout");
  copy_setting(L, self, "info_list_item_width", layout, "width");
  set_number(L, layout, "grow_height", 1);
  set_text(L, layout, "row_self", "end");
  set_text(L, layout, "col_content", "start");
  set_text(L, layout, "direction", "col");
  lua_pop(L, 1);
  set_repeated(L, list, "info_list_array");

  const double item_height = setting(L, self, "info_list_item_height");
  const int item = node(L, "chart_info_list_item");
  layout = new_field(L, item, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "height", item_height);
  set_text(L, layout, "direction", "row");
  lua_pop(L, 1);
  set_text(L, new_field(L, new_field(L, item, "bind"), "event"), "on_click", "info_list_item_on_click");
  lua_settop(L, item);

  const int swatch = node(L, "chart_info_list_item_color");
  layout = new_field(L, swatch, "layout");
  // The swatch is a square of half the item's height, 15 by 15 with the default height of 30.
  set_number(L, layout, "width", item_height * 0.5);
  set_number(L, layout, "height", item_height * 0.5);
  lua_pop(L, 1);
  const int swatch_bind = new_field(L, swatch, "bind");
  set_text(L, swatch_bind, "color", "info_list_item_color");
  // legend_rows writes 1 for a shown series and 0 for a hidden one. The swatch of a hidden series
  // vanishes while its text stays, so the item can still be clicked to bring the series back.
  set_text(L, swatch_bind, "opacity", "info_list_item_opacity");
  lua_settop(L, swatch);
  p_ui::make_template(L, "panel");
  append(L, item);

  const int text = node(L, "chart_info_list_item_text");
  layout = new_field(L, text, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "grow_height", 1);
  set_number(L, new_field(L, layout, "margin"), "left", 5);
  lua_settop(L, text);
  set_text(L, text, "text", "");
  set_font(L, self, text, "info_list_font_color", "info_list_font_size", "start");
  set_text(L, new_field(L, text, "bind"), "text", "info_list_item_text");
  lua_settop(L, text);
  p_ui::make_template(L, "label");
  append(L, item);
  p_ui::make_template(L, "panel");
  append(L, list);
  p_ui::make_template(L, "panel");
}

// Leaves a plain record on top, not yet a template. The caller takes its index with lua_gettop,
// appends the children and only then calls make_template.
void push_grow_panel(lua_State* L, const char* name, bool width, bool height, const char* direction) {
  const int panel = node(L, name);
  const int layout = new_field(L, panel, "layout");
  if (width) set_number(L, layout, "grow_width", 1);
  if (height) set_number(L, layout, "grow_height", 1);
  if (direction) set_text(L, layout, "direction", direction);
  lua_settop(L, panel);
}

// An empty panel of one fixed side.
void push_spacer(lua_State* L, int self, const char* side, const char* setting_name) {
  // Two of these keep the labels in line with the drawing: one as high as the x-label strip under
  // the y labels, and one as wide as the y-label column to the left of the x labels.
  const int panel = node(L, nullptr);
  copy_setting(L, self, setting_name, new_field(L, panel, "layout"), side);
  lua_settop(L, panel);
  p_ui::make_template(L, "panel");
}

// The whole tree (self at 1).
void push_chart_template(lua_State* L) {
  // The root's children are, in order, the canvas row, the x-label row and the caption; the canvas
  // row holds the y labels, the canvas and the legend. chart_init finds the canvas as child 2 of
  // child 1, so a change of this order must be matched there.
  push_grow_panel(L, "chart_template", true, true, "col");
  const int root = lua_gettop(L);

  push_grow_panel(L, "chart_canvas_wrapper", true, true, "row");
  const int canvas_wrapper = lua_gettop(L);
  push_grow_panel(L, "chart_y_info_wrapper", false, true, "col");
  const int y_wrapper = lua_gettop(L);
  push_y_info(L, 1);
  append(L, y_wrapper);
  push_spacer(L, 1, "height", "x_info_height");
  append(L, y_wrapper);
  p_ui::make_template(L, "panel");
  append(L, canvas_wrapper);

  const int canvas = node(L, "chart_canvas");
  // The canvas takes the id that chart_define stored before calling this. chart_init creates the
  // brush from the same field, and that shared id is what ties the brush to this canvas.
  lua_getfield(L, 1, "_canvas_id");
  lua_setfield(L, canvas, "id");
  copy_setting(L, 1, "bg_color", canvas, "color");
  set_number(L, canvas, "z_index", -1);
  const int layout = new_field(L, canvas, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "grow_height", 1);
  lua_settop(L, canvas);
  p_ui::make_template(L, "canvas");
  append(L, canvas_wrapper);

  push_grow_panel(L, "chart_info_list_wrapper", false, true, nullptr);
  const int legend_wrapper = lua_gettop(L);
  push_legend(L, 1);
  append(L, legend_wrapper);
  p_ui::make_template(L, "panel");
  append(L, canvas_wrapper);
  p_ui::make_template(L, "panel");
  append(L, root);

  push_grow_panel(L, "chart_x_info_wrapper", true, false, "row");
  const int x_wrapper = lua_gettop(L);
  push_spacer(L, 1, "width", "y_info_width");
  append(L, x_wrapper);
  push_x_info(L, 1);
  append(L, x_wrapper);
  p_ui::make_template(L, "panel");
  append(L, root);

  const int caption = node(L, "chart_caption");
  copy_setting(L, 1, "bg_color", caption, "color");
  set_number(L, caption, "z_index", -1);
  const int caption_layout = new_field(L, caption, "layout");
  set_number(L, caption_layout, "grow_width", 1);
  copy_setting(L, 1, "caption_height", caption_layout, "height");
  lua_settop(L, caption);
  lua_getfield(L, 1, "_prop");
  // A template without a caption starts with "lines chart". Later changes do not come through
  // here: watch_caption writes them to the bound "caption_text".
  if (lua_getfield(L, -1, "caption") == LUA_TNIL) {
    lua_pop(L, 1);
    lua_pushliteral(L, "lines chart");
  }
  lua_setfield(L, caption, "text");
  lua_pop(L, 1);
  set_font(L, 1, caption, "caption_font_color", "caption_font_size", nullptr);
  set_text(L, new_field(L, caption, "bind"), "text", "caption_text");
  lua_settop(L, caption);
  p_ui::make_template(L, "label");
  append(L, root);
  p_ui::make_template(L, "panel");
}

// ---- definition -------------------------------------------------------------

int chart_data(lua_State* L) {
  // Makes a fresh table on each call, so a setting changed on one chart does not reach another.
  // The table is sized for one field per setting.
  lua_createtable(L, 0, static_cast<int>(std::size(kSettings)));
  const int self = lua_gettop(L);
  for (const auto& s : kSettings) {
    if (s.text) {
      set_text(L, self, field_of(s.name).c_str(), s.text);
    } else {
      set_number(L, self, field_of(s.name).c_str(), s.number);
    }
  }
  return 1;
}

// The size test must come first. For a text shorter than `end` the unsigned subtraction would wrap
// round and substr would throw. "caption_font_size" ends with "font_size", while "line_width" does
// not.
bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// override_properties(self): `font_size` and `font_color` for every font,
// then each setting the template names.
int chart_override(lua_State* L) {
  // The order of the two loops decides who wins: shared values go in first, and named settings
  // then overwrite them. With font_size 12 and caption_font_size 30, the caption gets 30 and every
  // other font 12.
  lua_settop(L, 1);
  lua_getfield(L, 1, "_prop");
  const int prop = 2;
  if (!lua_istable(L, prop)) return 0;
  for (const char* shared : {"font_size", "font_color"}) {
    if (lua_getfield(L, prop, shared) != LUA_TNIL) {
      for (const auto& s : kSettings) {
        if (!ends_with(s.name, shared)) continue;
        // lua_setfield pops what it stores, so each match stores a copy. The original stays on top
        // for the next setting and is popped after the loop.
        lua_pushvalue(L, -1);
        lua_setfield(L, 1, field_of(s.name).c_str());
      }
    }
    lua_pop(L, 1);
  }
  for (const auto& s : kSettings) {
    if (lua_getfield(L, prop, s.name) != LUA_TNIL) {
      lua_setfield(L, 1, field_of(s.name).c_str());
    } else {
      lua_pop(L, 1);
    }
  }
  return 0;
}

// read_custom_properties(self): the data lists, by reference, and the settings.
int chart_read(lua_State* L) {
  // After this the four list fields hold tables, even if the template named none of them, so a
  // chart without data is built with empty lists.
  lua_settop(L, 1);
  lua_getfield(L, 1, "_prop");
  const int prop = 2;
  for (const auto& [key, field] : {std::pair{"columns_name", "_columns_name"}, {"columns_color", "_columns_color"},
                                   {"datas", "_datas"}, {"show_index", "_show_index"}}) {
    // The test can stop before or after lua_getfield has pushed a value. Cutting the stack back to
    // `prop` covers both cases, so the new empty table always lies right above it.
    if (!lua_istable(L, prop) || lua_getfield(L, prop, key) != LUA_TTABLE) {
      lua_settop(L, prop);
      lua_newtable(L);
    }
    lua_setfield(L, 1, field);
  }
  // Must run before the check of the counts below, which reads the settings this call writes.
  call_method(L, 1, "override_properties", 0);
  // A bad count is refused when the chart is built, not at its first draw.
  for (const char* count : {"y_info_max_count", "x_info_max_count"}) count_setting(L, 1, count);
  return 0;
}

// The order is fixed by what the template copies: it needs the canvas id and the final settings,
// so both are stored before push_chart_template runs. A later change to a setting does not alter a
// template that is already built.
int chart_define(lua_State* L) {
  lua_settop(L, 1);
  auto& charts = host::ScriptState::of(L).data<ChartData>().charts;
  ++charts;
  // The first chart of a state gets "__chart_canvas_id_1__", the second "__chart_canvas_id_2__".
  // The number keeps the canvases of several charts in one state apart.
  lua::push(L, "__chart_canvas_id_" + std::to_string(charts) + "__");
  lua_setfield(L, 1, "_canvas_id");
  call_method(L, 1, "read_custom_properties", 0);
  push_chart_template(L);
  return 1;
}

// ---- drawing ----------------------------------------------------------------

// self._brush:name(args...) with the `nargs` values on top (popped).
void brush_call(lua_State* L, int self, const char* name, int nargs) {
  // The index is made absolute before anything is pushed. An upvalue index, which the queued steps
  // pass as `self`, comes back from lua_absindex unchanged.
  self = lua_absindex(L, self);
  lua_getfield(L, self, "_brush");
  if (!lua_istable(L, -1)) {
    // Without a brush the arguments are dropped along with the value just read, so the stack ends
    // as it would after a real call and callers need no test of their own.
    lua_pop(L, nargs + 1);
    return;
  }
  lua_getfield(L, -1, name);
  // The two inserts turn the stack from args, brush, function into function, brush, args, the
  // order lua_call expects. The brush thus becomes the method's first argument, which is why nargs
  // + 1 values are passed.
  lua_insert(L, -(nargs + 2));
  lua_insert(L, -(nargs + 1));
  lua_call(L, nargs + 1, 0);
}

// set_line_width with a setting, rounded.
void line_width(lua_State* L, int self, const char* name) {
  lua_pushinteger(L, static_cast<lua_Integer>(chart::round_half_up(setting(L, self, name))));
  brush_call(L, self, "set_line_width", 1);
}

// set_line_color with a colour setting.
void line_color(lua_State* L, int self, const char* name) {
  push_setting(L, self, name);
  brush_call(L, self, "set_line_color", 1);
}

// The geometry of the last draw, as the instance holds it.
struct Geometry {
  // The origin and lengths are in canvas units. x_unit is the distance between two neighbouring
  // rows and y_unit the distance for a value step of 1, so row i with value v stands at ((i - 1) *
  // x_unit, (v - range.low) * y_unit) from the origin.
  double origin_x = 0, origin_y = 0;
  double x_length = 0, y_length = 0;
  double x_unit = 0, y_unit = 0;
  chart::Range range;
};

double member(lua_State* L, int self, const char* field) {
  lua_getfield(L, self, field);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

// Rebuilds the geometry from the fields that chart_show_data and chart_count_delta store. Keeping
// it on the instance lets the label steps, which run later from the queue, use the same figures as
// the lines. A field not yet written reads as 0.
Geometry geometry_of(lua_State* L, int self) {
  Geometry g;
  g.origin_x = member(L, self, "_origin_x");
  g.origin_y = member(L, self, "_origin_y");
  g.x_length = member(L, self, "_axis_x_length");
  g.y_length = member(L, self, "_axis_y_length");
  g.x_unit = member(L, self, "_axis_x_delta");
  g.y_unit = member(L, self, "_axis_y_delta");
  g.range = {member(L, self, "_axis_y_min"), member(L, self, "_axis_y_max"), member(L, self, "_axis_y_step")};
  return g;
}

// A chart point as canvas coordinates, pushed (two integers).
void push_point(lua_State* L, const Geometry& g, double x, double y) {
  // Chart points are offsets from the origin with y growing upwards, while y on the canvas grows
  // downwards, hence the minus. With the origin at (50, 300), the point (20, 40) becomes (70,
  // 260).
  lua_pushinteger(L, static_cast<lua_Integer>(chart::round_half_up(g.origin_x + x)));
  lua_pushinteger(L, static_cast<lua_Integer>(chart::round_half_up(g.origin_y - y)));
}

void draw_line(lua_State* L, int self, const Geometry& g, double x1, double y1, double x2, double y2) {
  push_point(L, g, x1, y1);
  push_point(L, g, x2, y2);
  brush_call(L, self, "draw_line", 4);
}

// An offset from the chart's origin with y upwards, not a canvas position; push_point does the
// conversion.
struct Point {
  double x, y;
};

// A filled arrow head: drawn with line width 0, then the axis width again.
void draw_triangle(lua_State* L, int self, const Geometry& g, std::initializer_list<Point> points) {
  // Builds a list of {x, y} pairs. push_point leaves x below y, so y is stored first as entry 2,
  // then x as entry 1, and the finished pair goes into the outer list.
  lua_createtable(L, static_cast<int>(points.size()), 0);
  lua_Integer i = 0;
  for (const Point& p : points) {
    lua_createtable(L, 2, 0);
    push_point(L, g, p.x, p.y);
    lua_rawseti(L, -3, 2);
    lua_rawseti(L, -2, 1);
    lua_rawseti(L, -2, ++i);
  }
  lua_pushinteger(L, 0);
  // Only the 0 is taken from the stack here. The list of points stays beneath it and is the
  // argument of the draw_polygon call that follows.
  brush_call(L, self, "set_line_width", 1);
  brush_call(L, self, "draw_polygon", 1);
  line_width(L, self, "axis_width");
}

// The canvas control of a chart that may draw, pushed; false (nothing
// pushed) once the chart is removed or before there is one.
bool push_live_canvas(lua_State* L, int self) {
  // The label steps run from the queue, by which time the chart may have been removed, so they ask
  // here first. chart_show_data asks too, which also covers a chart whose canvas chart_init did
  // not find.
  lua_getfield(L, self, "_canvas");
  if (!lua_istable(L, -1) || raw_flag(L, lua_gettop(L), "removed")) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

// Writes the value on top (popped) to row `row` of the chart's bind name.
void write_row(lua_State* L, int self, const char* name, lua_Integer row) {
  // Stores to _impl[name][row]. When either table is absent the write is skipped, but the value is
  // still popped, so callers can rely on the stack. lua_seti is not a raw write, so a metamethod
  // on the row table takes part.
  const int value = lua_gettop(L);
  lua_getfield(L, self, "_impl");
  if (lua_istable(L, -1) && lua_getfield(L, -1, name) == LUA_TTABLE) {
    lua_pushvalue(L, value);
    lua_seti(L, -2, row);
  }
  lua_settop(L, value - 1);
}

// Writes the value on top (popped) to the chart's bind name.
void write_impl(lua_State* L, int self, const char* name) {
  // Like write_row, this pops the value even when there is no _impl to write to. The store is not
  // raw, so a `__newindex` on _impl is run.
  const int value = lua_gettop(L);
  lua_getfield(L, self, "_impl");
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, value);
    lua_setfield(L, -2, name);
  }
  lua_settop(L, value - 1);
}

// Makes a new table each time, so the offset written for one label is not shared with the next.
void push_pair(lua_State* L, double a, double b) {
  lua_createtable(L, 2, 0);
  lua::push_number(L, a);
  lua_rawseti(L, -2, 1);
  lua::push_number(L, b);
  lua_rawseti(L, -2, 2);
}

// count_delta(self): the y range over the shown series and the unit lengths.
int chart_count_delta(lua_State* L) {
  // Reads column k of every row for each shown series k, up to the limit of length_of. Hidden
  // series do not count, so switching one off in the legend can change the scale of the rest.
  lua_settop(L, 1);
  lua_getfield(L, 1, "_datas");
  const int rows = 2;
  lua_getfield(L, 1, "_show_index");
  const int shown = 3;
  const lua_Integer n = length_of(L, rows);
  const lua_Integer series = length_of(L, shown);
  // Starting at plus and minus infinity makes the first number found both the lowest and the
  // highest. If there is none, low stays above high and the test below skips the rounding of the
  // range. Values 3, 8 and 5 give low 3 and high 8.
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (lua_Integer s = 1; s <= series; ++s) {
    const auto k = series_at(L, shown, s);
    if (!k) continue;
    for (lua_Integer j = 1; j <= n; ++j) {
      lua_rawgeti(L, rows, j);
      const auto value = number_at(L, lua_gettop(L), *k);
      lua_pop(L, 1);
      if (!value) continue;
      if (*value < low) low = *value;
      if (*value > high) high = *value;
    }
  }
  chart::Range range;
  if (low <= high) {
    range = chart::beautify_step_range(
        low, high, count_setting(L, 1, "y_info_max_count"));
  }
  set_number(L, 1, "_axis_y_min", range.low);
  set_number(L, 1, "_axis_y_max", range.high);
  set_number(L, 1, "_axis_y_step", range.step);
  // Needs the axis lengths of the current draw, which chart_show_data stores before it calls this
  // method.
  set_number(L, 1, "_axis_x_delta", chart::x_unit(member(L, 1, "_axis_x_length"), n));
  set_number(L, 1, "_axis_y_delta", chart::y_unit(member(L, 1, "_axis_y_length"), range));
  return 0;
}

// draw_polyline(self): each shown series in its colour.
int chart_draw_polyline(lua_State* L) {
  // Works from the stored geometry, so count_delta must have run for the current lists. The line
  // width is set once and the colour once per series, as both stay with the brush between calls.
  lua_settop(L, 1);
  const Geometry g = geometry_of(L, 1);
  lua_getfield(L, 1, "_datas");
  const int rows = 2;
  lua_getfield(L, 1, "_show_index");
  const int shown = 3;
  lua_getfield(L, 1, "_columns_color");
  const int colors = 4;
  line_width(L, 1, "line_width");
  const lua_Integer n = length_of(L, rows);
  const lua_Integer series = length_of(L, shown);
  for (lua_Integer s = 1; s <= series; ++s) {
    const auto k = series_at(L, shown, s);
    if (!k) continue;
    // With no colour list a nil is pushed instead, because brush_call expects its one argument on
    // the stack either way.
    if (lua_istable(L, colors)) {
      lua_geti(L, colors, *k);
    } else {
      lua_pushnil(L);
    }
    brush_call(L, 1, "set_line_color", 1);
    for (lua_Integer j = 2; j <= n; ++j) {
      lua_rawgeti(L, rows, j - 1);
      lua_rawgeti(L, rows, j);
      const auto a = number_at(L, lua_gettop(L) - 1, *k);
      const auto b = number_at(L, lua_gettop(L), *k);
      lua_pop(L, 2);
      // A segment needs a number at both ends. If row 3 has none, the segments from 2 to 3 and
      // from 3 to 4 are left out and the line shows a gap. A series with a single row draws
      // nothing.
      if (!a || !b) continue;
      // The segment ending at row j runs from (j - 2) to (j - 1) units, so for j = 2 it starts
      // right on the y axis. With range.low 10 and y_unit 2, a value of 15 lies 10 above the x
      // axis.
      draw_line(L, 1, g, static_cast<double>(j - 2) * g.x_unit, (*a - g.range.low) * g.y_unit,
                static_cast<double>(j - 1) * g.x_unit, (*b - g.range.low) * g.y_unit);
    }
  }
  return 0;
}

// draw_axis(self): both axes with their arrows, over the lines.
int chart_draw_axis(lua_State* L) {
  // Each arrow head starts where its axis line ends and reaches axis_arrow_size beyond it.
  // draw_triangle puts the axis width back after the first head, so the x axis line needs no new
  // width.
  lua_settop(L, 1);
  const Geometry g = geometry_of(L, 1);
  const double arrow = setting(L, 1, "axis_arrow_size");
  line_color(L, 1, "axis_color");
  line_width(L, 1, "axis_width");
  draw_line(L, 1, g, 0, 0, 0, g.y_length);
  draw_triangle(L, 1, g, {{0, g.y_length + arrow}, {arrow, g.y_length}, {-arrow, g.y_length}});
  // Starts the x axis half its width to the left of the origin, -1.5 before rounding with the
  // default width of 3, so that it meets the y axis line at the corner.
  const double start = static_cast<double>(chart::round_half_up(-setting(L, 1, "axis_width") / 2));
  draw_line(L, 1, g, start, 0, g.x_length, 0);
  draw_triangle(L, 1, g, {{g.x_length + arrow, 0}, {g.x_length, -arrow}, {g.x_length, arrow}});
  return 0;
}

// The x ticks and labels, a step after their rows were made: upvalues 1 the
// instance, 2 the stride, 3 the label count.
int x_info_rows(lua_State* L) {
  // Clears whatever the queue passed in; the step works from its upvalues alone. The geometry is
  // read again from the instance, while stride and count are those fixed when the step was queued.
  lua_settop(L, 0);
  const int self = lua_upvalueindex(1);
  if (!push_live_canvas(L, self)) return 0;
  lua_pop(L, 1);
  const Geometry g = geometry_of(L, self);
  const lua_Integer stride = lua_tointeger(L, lua_upvalueindex(2));
  const lua_Integer count = lua_tointeger(L, lua_upvalueindex(3));
  const double ruler = setting(L, self, "axis_ruler_length");
  const double width = chart::label_width(g.x_length, count);
  lua_getfield(L, self, "_datas");
  const int rows = lua_gettop(L);
  line_color(L, self, "axis_color");
  line_width(L, self, "axis_ruler_width");
  for (lua_Integer j = 1; j <= count; ++j) {
    // Label j belongs to data row i. With a stride of 3 and 4 labels these are rows 1, 4, 7 and
    // 10, at 0, 3, 6 and 9 units along the axis.
    const lua_Integer i = 1 + (j - 1) * stride;
    const double x = static_cast<double>(i - 1) * g.x_unit;
    draw_line(L, self, g, x, 0, x, ruler);
    if (lua_istable(L, rows) && lua_rawgeti(L, rows, i) == LUA_TTABLE) {
      // Entry 1 of a data row is its x label; the series start at entry 2. The row is then removed
      // from beneath the label, so only the label is left for write_row.
      lua_rawgeti(L, -1, 1);
      lua_remove(L, -2);
    } else {
      lua_pop(L, 1);
      lua_pushnil(L);
    }
    write_row(L, self, "x_info_item_text", j);
    push_pair(L, x, 0);
    write_row(L, self, "x_info_item_relative", j);
    lua::push_number(L, width);
    write_row(L, self, "x_info_item_width", j);
  }
  return 0;
}

// show_x_info(self)
int chart_show_x_info(lua_State* L) {
  // Writes the label count now and leaves the texts and positions to x_info_rows on the queue.
  // With no data the count 0 takes away the labels of the draw before, and no step is queued.
  lua_settop(L, 1);
  lua_getfield(L, 1, "_datas");
  const lua_Integer n = length_of(L, 2);
  if (n == 0) {
    lua_pushinteger(L, 0);
    write_impl(L, 1, "x_info_array");
    return 0;
  }
  const auto stride = chart::label_stride(n, count_setting(L, 1, "x_info_max_count"));
  lua_pushinteger(L, static_cast<lua_Integer>(stride.count));
  write_impl(L, 1, "x_info_array");
  lua_getfield(L, 1, "_columns_name");
  // The first column name is the name of the x axis. A missing list or a missing first entry gives
  // "x"; the stack is cut back first, since the test may have pushed one value or two.
  if (!lua_istable(L, -1) || lua_rawgeti(L, -1, 1) == LUA_TNIL) {
    lua_settop(L, 2);
    lua_pushliteral(L, "x");
  }
  write_impl(L, 1, "x_axis_text");
  lua_settop(L, 1);
  lua_pushvalue(L, 1);
  lua_pushinteger(L, static_cast<lua_Integer>(stride.step));
  lua_pushinteger(L, static_cast<lua_Integer>(stride.count));
  lua::push<x_info_rows>(L, 3);
  p_ui::queue_next(L);
  return 0;
}

// The y ticks and labels: upvalues 1 the instance, 2 the tick count.
int y_info_rows(lua_State* L) {
  lua_settop(L, 0);
  const int self = lua_upvalueindex(1);
  if (!push_live_canvas(L, self)) return 0;
  lua_pop(L, 1);
  const Geometry g = geometry_of(L, self);
  const lua_Integer count = lua_tointeger(L, lua_upvalueindex(2));
  const double ruler = setting(L, self, "axis_ruler_length");
  line_color(L, self, "axis_color");
  line_width(L, self, "axis_ruler_width");
  for (lua_Integer j = 1; j <= count; ++j) {
    // With low 10, step 5 and y_unit 4, tick 3 has the value 20 and lies 40 above the origin. Its
    // mark runs from the axis to the right, and its label gets the offset {0, -40}.
    const double v = g.range.low + static_cast<double>(j - 1) * g.range.step;
    const double y = (v - g.range.low) * g.y_unit;
    draw_line(L, self, g, 0, y, ruler, y);
    lua::push(L, chart::tick_text(v));
    write_row(L, self, "y_info_item_text", j);
    push_pair(L, 0, -y);
    write_row(L, self, "y_info_item_relative", j);
  }
  return 0;
}

// show_y_info(self)
int chart_show_y_info(lua_State* L) {
  // With no series shown the count 0 clears the y labels, and no marks are queued. Otherwise the
  // count comes from the range that count_delta has just stored, so this has to run after it.
  lua_settop(L, 1);
  lua_getfield(L, 1, "_show_index");
  if (length_of(L, 2) == 0) {
    lua_pushinteger(L, 0);
    write_impl(L, 1, "y_info_array");
    return 0;
  }
  const Geometry g = geometry_of(L, 1);
  const auto count = chart::tick_count(g.range);
  lua_pushinteger(L, static_cast<lua_Integer>(count));
  write_impl(L, 1, "y_info_array");
  lua_pushvalue(L, 1);
  lua_pushinteger(L, static_cast<lua_Integer>(count));
  lua::push<y_info_rows>(L, 2);
  p_ui::queue_next(L);
  return 0;
}

// Where series k stands in the shown-series list, 0 when it is not there.
lua_Integer shown_position(lua_State* L, int shown, lua_Integer k) {
  // Gives the first place if a number is listed more than once. Entries that are not whole numbers
  // are passed over but still count as places, so the result can be used directly as an index.
  const lua_Integer n = length_of(L, shown);
  for (lua_Integer i = 1; i <= n; ++i) {
    const auto s = series_at(L, shown, i);
    if (s && *s == k) return i;
  }
  return 0;
}

// A legend item's click: upvalues 1 the instance, 2 its series number.
int legend_click(lua_State* L) {
  // Switches one series on or off in the shown list and redraws. The writes to the list are raw
  // and so run no metamethod, which is why show_data is called explicitly at the end.
  lua_settop(L, 0);
  const int self = lua_upvalueindex(1);
  const lua_Integer k = lua_tointeger(L, lua_upvalueindex(2));
  // A script may have set show_index to something other than a table. A new list is then stored on
  // the instance, so the click has something to write to and the draw that follows sees it.
  if (lua_getfield(L, self, "_show_index") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, self, "_show_index");
  }
  const int shown = lua_gettop(L);
  const lua_Integer n = length_of(L, shown);
  const lua_Integer at = shown_position(L, shown, k);
  if (at > 0) {
    // Closes the gap by moving later entries down and clearing the last one, which keeps the list
    // free of holes for length_of. Clicking series 3 in {2, 3, 4} leaves {2, 4}; a second click
    // appends it and gives {2, 4, 3}.
    for (lua_Integer i = at; i < n; ++i) {
      lua_rawgeti(L, shown, i + 1);
      lua_rawseti(L, shown, i);
    }
    lua_pushnil(L);
    lua_rawseti(L, shown, n);
  } else {
    lua_pushinteger(L, k);
    lua_rawseti(L, shown, n + 1);
  }
  call_method(L, self, "show_data", 0);
  return 0;
}

// The legend items: upvalues 1 the instance, 2 the item count.
int legend_rows(lua_State* L) {
  lua_settop(L, 0);
  const int self = lua_upvalueindex(1);
  if (!push_live_canvas(L, self)) return 0;
  lua_pop(L, 1);
  const lua_Integer count = lua_tointeger(L, lua_upvalueindex(2));
  lua_getfield(L, self, "_columns_name");
  const int names = lua_gettop(L);
  lua_getfield(L, self, "_columns_color");
  const int colors = lua_gettop(L);
  lua_getfield(L, self, "_show_index");
  const int shown = lua_gettop(L);
  for (lua_Integer i = 1; i <= count; ++i) {
    // Item i stands for column i + 1, because column 1 holds the x labels. With the names "day",
    // "sales" and "cost", item 1 is "sales" and its series number is 2, the same number used in
    // the shown list.
    for (const auto& [list, name] : {std::pair{names, "info_list_item_text"}, {colors, "info_list_item_color"}}) {
      if (lua_istable(L, list)) {
        lua_geti(L, list, i + 1);
      } else {
        lua_pushnil(L);
      }
      write_row(L, self, name, i);
    }
    lua_pushinteger(L, lua_istable(L, shown) && shown_position(L, shown, i + 1) > 0 ? 1 : 0);
    write_row(L, self, "info_list_item_opacity", i);
    // Each item gets a closure of its own that carries the instance and the series number, so
    // legend_click need not work out which item was hit.
    lua_pushvalue(L, self);
    lua_pushinteger(L, i + 1);
    lua::push<legend_click>(L, 2);
    write_row(L, self, "info_list_item_on_click", i);
  }
  return 0;
}

// show_info_list(self)
int chart_show_info_list(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_columns_name");
  const lua_Integer names = length_of(L, 2);
  // The first name belongs to the x axis, so three names make two items. The test keeps an empty
  // list at 0 instead of -1.
  const lua_Integer count = names > 0 ? names - 1 : 0;
  lua_pushinteger(L, count);
  write_impl(L, 1, "info_list_array");
  lua_pushvalue(L, 1);
  lua_pushinteger(L, count);
  lua::push<legend_rows>(L, 2);
  p_ui::queue_next(L);
  return 0;
}

// show_data(self): the whole picture, once the canvas has its size.
int chart_show_data(lua_State* L) {
  // Every redraw comes through here: the first draw, a change of resolution, a legend click and
  // the show_index and add_data watchers. It starts from the canvas's present size and works
  // everything out anew, so it can be called again at any time.
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!push_live_canvas(L, 1)) return 0;
  lua_getfield(L, -1, "rect");
  // Puts the function below the canvas, so the canvas is its own argument. The four results land
  // at indices 2 to 5, with width at 4 and height at 5. If the first is not a number the canvas
  // has no place yet, and nothing is drawn.
  lua_insert(L, -2);
  lua_call(L, 1, 4);
  if (!lua_isnumber(L, 2)) return 0;
  const double width = lua_tonumber(L, 4);
  const double height = lua_tonumber(L, 5);
  lua_settop(L, 1);
  chart::Insets insets;
  insets.y_info_width = setting(L, 1, "y_info_width");
  insets.x_info_height = setting(L, 1, "x_info_height");
  insets.axis_x_right_margin = setting(L, 1, "axis_x_right_margin");
  insets.axis_y_top_margin = setting(L, 1, "axis_y_top_margin");
  insets.axis_arrow_size = setting(L, 1, "axis_arrow_size");
  const auto frame = chart::frame_of(width, height, insets);
  // The frame has to be stored before the steps below, because count_delta divides the axis
  // lengths into units and the drawing methods read all of it back through geometry_of.
  set_number(L, 1, "_origin_x", frame.origin_x);
  set_number(L, 1, "_origin_y", frame.origin_y);
  set_number(L, 1, "_axis_x_length", frame.x_length);
  set_number(L, 1, "_axis_y_length", frame.y_length);
  brush_call(L, 1, "clear", 0);
  // The order matters: count_delta sets the range and units the others use, and the axes come
  // after the lines so that they lie on top. The last three write their counts at once, but fill
  // in labels, tick marks and legend items from the queue.
  for (const char* step : {"count_delta", "draw_polyline", "draw_axis", "show_x_info", "show_y_info",
                           "show_info_list"}) {
    call_method(L, 1, step, 0);
  }
  return 0;
}

// A draw on the next-frame queue: upvalue 1 the instance.
int queued_draw(lua_State* L) {
  // Calls show_data by name on the instance. If the chart was removed while this waited, show_data
  // finds no live canvas and returns.
  lua_settop(L, 0);
  call_method(L, lua_upvalueindex(1), "show_data", 0);
  return 0;
}

// The handler for the resolution change that chart_init registers. It puts the redraw on the queue
// instead of drawing inside the event, and show_data then asks the canvas for its rectangle
// afresh.
int queue_draw(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua::push<queued_draw>(L, 1);
  p_ui::queue_next(L);
  return 0;
}

// Runs when the control tree exists: it finds the canvas, creates its brush, queues the first draw
// and registers for changes of resolution. The draw is queued because the canvas may not have its
// size yet.
int chart_init(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_ui");
  // Follows the path root, child 1 (the canvas row), child 2 (the canvas, after the y labels), as
  // built by push_chart_template. If the path does not hold, _canvas is not set here and
  // push_live_canvas finds nothing to draw on.
  if (lua_istable(L, -1) && lua_getfield(L, -1, "child") == LUA_TTABLE && lua_rawgeti(L, -1, 1) == LUA_TTABLE &&
      lua_getfield(L, -1, "child") == LUA_TTABLE && lua_rawgeti(L, -1, 2) == LUA_TTABLE) {
    lua_setfield(L, 1, "_canvas");
  }
  lua_settop(L, 1);
  ui::push_ref(L, ui::data(L).ui);
  lua_getfield(L, -1, "brush");
  lua_getfield(L, -1, "create");
  // The brush is made for the id that the canvas was given in the template, and both come from
  // this one field.
  lua_getfield(L, 1, "_canvas_id");
  lua_call(L, 1, 1);
  lua_setfield(L, 1, "_brush");
  lua_settop(L, 1);
  p_ui::push_method<queued_draw>(L, 1);
  p_ui::queue_next(L);
  p_ui::push_method<queue_draw>(L, 1);
  ui::on_game_event(L, "画面-分辨率变化");
  return 0;
}

// ---- watchers ---------------------------------------------------------------

// Stores the written list in the field upvalue 2 names.
int watch_store(lua_State* L) {
  // The written value is the last argument, so it is found at the top of the stack. The list is
  // kept by reference and nothing is redrawn: new names, colours or rows show at the next
  // show_data.
  const int value = lua_gettop(L);
  lua_pushvalue(L, value);
  lua_setfield(L, lua_upvalueindex(1), lua_tostring(L, lua_upvalueindex(2)));
  return 0;
}

// Unlike watch_store, this redraws at once. A value that is not a table is stored as it is and
// counts as an empty list, so no series is drawn.
int watch_show_index(lua_State* L) {
  const int value = lua_gettop(L);
  lua_pushvalue(L, value);
  lua_setfield(L, lua_upvalueindex(1), "_show_index");
  call_method(L, lua_upvalueindex(1), "show_data", 0);
  return 0;
}

// The caption is a label of its own beside the canvas, so writing its bound text is enough and the
// chart is not redrawn.
int watch_caption(lua_State* L) {
  const int value = lua_gettop(L);
  lua_pushvalue(L, value);
  write_impl(L, lua_upvalueindex(1), "caption_text");
  return 0;
}

// Expects a list of rows, not a single row, and appends them to the held list, which is the
// caller's own table if one was given. A value that is not a table is ignored without an error.
int watch_add_data(lua_State* L) {
  const int value = lua_gettop(L);
  const int self = lua_upvalueindex(1);
  if (!lua_istable(L, value)) return 0;
  if (lua_getfield(L, self, "_datas") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, self, "_datas");
  }
  const int rows = lua_gettop(L);
  const lua_Unsigned n = lua_rawlen(L, value);
  lua_Integer end = length_of(L, rows);
  // The new length is read without the cap of length_of, so too long a list is refused as a whole
  // instead of being cut short. With 9,990 rows held, 20 more exceed the 10 that are left and none
  // is added. `end` is at most kMaxRows, so the difference cannot be negative.
  if (n > static_cast<lua_Unsigned>(kMaxRows - end)) {
    luaL_error(L, "line chart: add_data would hold more than %I rows", kMaxRows);
  }
  // `n` was read before the loop, so the loop ends even if the held list itself is passed in; its
  // rows are then appended once more.
  for (lua_Integer i = 1; i <= static_cast<lua_Integer>(n); ++i) {
    lua_rawgeti(L, value, i);
    lua_rawseti(L, rows, ++end);
  }
  call_method(L, self, "show_data", 0);
  return 0;
}

// Three properties have watchers of their own. The other three share watch_store and differ only
// in the field name bound as upvalue 2, so they are added to the table afterwards.
int chart_watch(lua_State* L) {
  lua_settop(L, 1);
  p_ui::push_watch(L, 1,
                   {{"show_index", lua::fn<watch_show_index>},
                    {"caption", lua::fn<watch_caption>},
                    {"add_data", lua::fn<watch_add_data>}});
  for (const auto& [key, field] :
       {std::pair{"columns_name", "_columns_name"}, {"columns_color", "_columns_color"}, {"datas", "_datas"}}) {
    lua_pushvalue(L, 1);
    lua_pushstring(L, field);
    lua::push<watch_store>(L, 2);
    lua_setfield(L, -2, key);
  }
  return 1;
}

}  // namespace

// Methods that call_method runs on an instance by name, such as "show_data" or "count_delta", must
// be listed here under exactly that name. A new drawing step needs an entry here as well as one in
// chart_show_data.
int open_p_ui_line_chart(lua_State* L) {
  static const luaL_Reg members[] = {
      {"data", lua::fn<chart_data>},
      {"define", lua::fn<chart_define>},
      {"new_bind", lua::fn<p_ui::new_bind>},
      {"init", lua::fn<chart_init>},
      {"watch", lua::fn<chart_watch>},
      {"read_custom_properties", lua::fn<chart_read>},
      {"override_properties", lua::fn<chart_override>},
      {"show_data", lua::fn<chart_show_data>},
      {"count_delta", lua::fn<chart_count_delta>},
      {"draw_polyline", lua::fn<chart_draw_polyline>},
      {"draw_axis", lua::fn<chart_draw_axis>},
      {"show_x_info", lua::fn<chart_show_x_info>},
      {"show_y_info", lua::fn<chart_show_y_info>},
      {"show_info_list", lua::fn<chart_show_info_list>},
      {nullptr, nullptr},
  };
  lua_newtable(L);
  lua::set_functions(L, members);
  lua_newtable(L);
  lua_setfield(L, -2, "event");
  // These are the names a template or script may set as the chart's own properties; each has an
  // entry in the table that chart_watch builds. The size, font and colour settings are not among
  // them and are read from `_prop` when the chart is defined.
  p_ui::push_texts(L, {"columns_name", "columns_color", "datas", "show_index", "caption", "add_data"});
  lua_setfield(L, -2, "prop");
  // The copy is for register_control; the module table beneath it is what the function returns.
  lua_pushvalue(L, -1);
  p_ui::register_control(L, "line_chart");
  return 1;
}

}  // namespace framework
