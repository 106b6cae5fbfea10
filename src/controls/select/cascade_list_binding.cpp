// A cascading check list: rows with a check mark, a text and, for a row
// with sub-options, a triangle; entering such a row opens one sub list of
// the same kind beside it. A click toggles the row's record and gives all
// its descendants the same state, and reports the row's path from the top
// list (each sub list puts its parent's row in front). No repositioning
// loop: a list is placed when shown, once more while its width is fitted,
// and whenever its parent list is placed.
#include "controls/select/cascade_list_binding.hpp"

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/select/list_placement.hpp"
#include "controls/select/option_list_binding.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::raw_integer;
using framework::set_raw;
using framework::set_raw_integer;

const char kHandle = 0;

bool field_flag(lua_State* L, int record, const char* key) {
  if (!lua_istable(L, record)) return false;
  lua_getfield(L, record, key);
  const bool on = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return on;
}

// Pushes rows[i].
void push_row(lua_State* L, int self, lua_Integer i) {
  push_raw(L, self, "rows");
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, i);
  } else {
    lua_pushnil(L);
  }
  lua_remove(L, -2);
}

// Whether the record at `record` opens a sub list.
bool has_sub_options(lua_State* L, int record) {
  if (!lua_istable(L, record) || field_flag(L, record, "disabled")) return false;
  lua_getfield(L, record, "sub_options");
  const bool has = select::count(L, -1) > 0;
  lua_pop(L, 1);
  return has;
}

double row_h(lua_State* L) {
  select::push_theme(L, "font_line_height_regular");
  const double line = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return select::row_height(line);
}

// sub_bind[field] = the value on top (popped), when a sub list is open.
void write_sub(lua_State* L, int self, const char* field) {
  self = lua_absindex(L, self);
  if (push_raw(L, self, "sub_bind") != LUA_TTABLE) {
    lua_pop(L, 2);
    return;
  }
  lua_insert(L, -2);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

// ---- placement ---------------------------------------------------------------------

int place_later(lua_State* L);

void set_options_rect(lua_State* L, int self) {
  self = lua_absindex(L, self);
  kit::Rect target, root;
  std::optional<double> own_w;
  if (!select::placement_boxes(L, self, target, root, own_w)) return;
  push_raw(L, self, "rows");
  const double rows = static_cast<double>(select::count(L, -1));
  lua_pop(L, 1);
  const double r = row_h(L);
  const double wanted = rows * r + select::kListPadding;
  kit::push_prop(L, self, "sub_options_index");
  const bool sub = lua_isnumber(L, -1) != 0;
  const double k = lua_tonumber(L, -1);
  lua_pop(L, 1);
  const select::Box box{target.x, target.y, target.w, target.h};
  const auto spot = sub ? select::place_sub_list(box, root.w, root.h, wanted, k, r)
                        : select::place_list(box, root.w, root.h, wanted, own_w);
  select::apply_spot(L, self, spot, target.w, lua::fn<place_later>);
  lua_pushboolean(L, 1);
  write_sub(L, self, "set_options_rect");
}

int place_later(lua_State* L) {
  set_options_rect(L, lua_upvalueindex(1));
  return 0;
}

// ---- sub lists -----------------------------------------------------------------------

void remove_sub_options(lua_State* L, int self) {
  self = lua_absindex(L, self);
  lua_pushboolean(L, 0);
  write_sub(L, self, "show");
  select::remove_tree(L, self, "sub_ui", "sub_bind");
}

// A sub list's click: its parent's entered row goes in front of the path.
// Upvalue: the parent list. (record)
int sub_clicked(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (lua_getfield(L, 1, "index_list") == LUA_TTABLE) {
    const lua_Integer n = select::count(L, 2);
    for (lua_Integer i = n; i >= 1; --i) {
      lua_rawgeti(L, 2, i);
      lua_rawseti(L, 2, i + 1);
    }
    lua_pushinteger(L, raw_integer(L, self, "hover_index"));
    lua_rawseti(L, 2, 1);
  }
  lua_settop(L, 1);
  select::raise(L, self, "on_click_getter");
  return 0;
}

void create_sub_options(lua_State* L, int self, lua_Integer row) {
  self = lua_absindex(L, self);
  const int top = lua_gettop(L);
  open_cascade_list(L);
  lua_createtable(L, 0, 10);
  push_row(L, self, row);
  lua_getfield(L, -1, "sub_options");
  lua_setfield(L, -3, "options");
  lua_pop(L, 1);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "show");
  for (const char* name : {"width_type", "style", "background_opacity"}) {
    kit::push_prop(L, self, name);
    lua_setfield(L, -2, name);
  }
  push_raw(L, self, "ui");
  lua_setfield(L, -2, "target_ui");
  lua_pushinteger(L, row);
  lua_setfield(L, -2, "sub_options_index");
  lua_pushvalue(L, self);
  lua_pushcclosure(L, lua::fn<sub_clicked>, 1);
  lua_setfield(L, -2, "on_click_getter");
  lua_createtable(L, 0, 7);
  for (const char* name : {"options", "show", "width_type", "style", "background_opacity", "set_options_rect",
                           "sub_options_index"}) {
    lua_pushstring(L, name);
    lua_setfield(L, -2, name);
  }
  lua_setfield(L, -2, "bind");
  lua_call(L, 1, 1);
  select::create_tree(L, self, "sub_ui", "sub_bind", "root_ui");
  lua_settop(L, top);
}

// ---- rows ----------------------------------------------------------------------------

void refresh_mark(lua_State* L, int self, lua_Integer i) {
  push_row(L, self, i);
  const bool shown = !select::row_disabled(L, self, i) && field_flag(L, -1, "checked");
  lua_pop(L, 1);
  lua_pushboolean(L, shown);
  kit::write_row(L, self, "show_checked", i);
}

// Upvalues: the list, the row.
int row_enter(lua_State* L) {
  const int self = lua_upvalueindex(1);
  const lua_Integer i = lua_tointeger(L, lua_upvalueindex(2));
  const lua_Integer before = raw_integer(L, self, "hover_index");
  set_raw_integer(L, self, "hover_index", i);
  select::list_set_option_theme(L, self, before);
  select::list_set_option_theme(L, self, i);
  push_raw(L, self, "ui");
  select::push_top_parent(L, -1);
  set_raw(L, self, "root_ui");
  lua_pop(L, 1);
  remove_sub_options(L, self);
  push_row(L, self, i);
  const bool opens = has_sub_options(L, -1);
  lua_pop(L, 1);
  if (opens) {
    create_sub_options(L, self, i);
    lua_pushboolean(L, 1);
    write_sub(L, self, "show");
  }
  return 0;
}

int row_leave(lua_State* L) {
  const int self = lua_upvalueindex(1);
  select::list_set_option_theme(L, self, raw_integer(L, self, "hover_index"));
  return 0;
}

int row_click(lua_State* L) {
  const int self = lua_upvalueindex(1);
  const lua_Integer i = lua_tointeger(L, lua_upvalueindex(2));
  if (select::row_disabled(L, self, i)) return 0;
  push_row(L, self, i);
  const int record = lua_gettop(L);
  if (!lua_istable(L, record)) return 0;
  const bool checked = !field_flag(L, record, "checked");
  lua_pushboolean(L, checked);
  lua_setfield(L, record, "checked");
  refresh_mark(L, self, i);
  lua_createtable(L, 0, 2);
  lua_createtable(L, 1, 0);
  lua_pushinteger(L, i);
  lua_rawseti(L, -2, 1);
  lua_setfield(L, -2, "index_list");
  lua_pushboolean(L, checked);
  lua_setfield(L, -2, "checked");
  select::raise(L, self, "on_click_getter");
  lua_getfield(L, record, "sub_options");
  select::walk_descendants(L, -1, [L, checked](const std::vector<lua_Integer>&, int descendant) {
    if (!lua_istable(L, descendant)) return;
    lua_pushboolean(L, checked);
    lua_setfield(L, descendant, "checked");
  });
  write_sub(L, self, "options");  // the same records again: the open sub list's marks follow
  return 0;
}

int options_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  if (!lua_istable(L, 1)) {
    lua_newtable(L);
    lua_replace(L, 1);
  }
  const lua_Integer n = select::set_rows(L, self, 1, false);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, 1, i);
    const int record = lua_gettop(L);
    refresh_mark(L, self, i);
    select::set_row(L, self, i, record, lua::fn<row_enter>, lua::fn<row_leave>, lua::fn<row_click>);
    lua_pushboolean(L, has_sub_options(L, record));
    kit::write_row(L, self, "show_sub_contents", i);
    lua_settop(L, record - 1);
  }
  select::list_set_theme(L, self);
  return 0;
}

// ---- showing ---------------------------------------------------------------------------

int reveal(lua_State* L) {
  lua_pushboolean(L, 1);
  kit::write_bind(L, lua_upvalueindex(1), "visible");
  return 0;
}

int show_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  if (!lua_toboolean(L, 1)) {
    lua_pushboolean(L, 0);
    write_sub(L, self, "show");
    lua_pushboolean(L, 0);
    kit::write_bind(L, self, "visible");
    return 0;
  }
  basic::push_root_ui(L, self);
  set_raw(L, self, "target_root");
  lua_getfield(L, self, "get_z_index");
  lua_pushvalue(L, self);
  lua_call(L, 1, 1);
  kit::write_bind(L, self, "z_index");
  lua_pushinteger(L, 1);
  kit::write_bind(L, self, "opacity");
  set_options_rect(L, self);
  select::next_frame(L, self, lua::fn<reveal>);
  return 0;
}

int place_setter(lua_State* L) {
  set_options_rect(L, kit::setter_self());
  return 0;
}

// style, background_opacity: the colours again, and the open sub list's.
// Upvalue 2: the prop's name.
int passed_colours(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  select::list_set_theme(L, self);
  write_sub(L, self, lua_tostring(L, kit::setter_name()));
  return 0;
}

void apply_style(lua_State* L, int self) {
  self = lua_absindex(L, self);
  select::list_set_theme(L, self);
  kit::push_prop(L, self, "style");
  write_sub(L, self, "style");
}

int style_setter(lua_State* L) { return select::style_value(L, apply_style); }

int theme_changed(lua_State* L) {
  select::list_set_theme(L, lua_upvalueindex(1));
  return 0;
}

// ---- template --------------------------------------------------------------------------

// A column of full-width rows, each holding one static image.
void push_image_column(lua_State* L, const char* name, const char* image, double w, double h, bool at_end,
                       const char* shown) {
  select::push_row_column(L, name, true);
  kit::node(L, "panel");
  select::set_static(L);
  kit::set_in(L, "layout", "grow_width", 1);
  kit::bind_to(L, "layout.height", "row_height");
  kit::node(L, "panel");
  select::set_static(L);
  kit::set_in(L, "layout", "width", w);
  kit::set_in(L, "layout", "height", h);
  kit::set_text_in(L, "layout", "row_self", at_end ? "end" : "start");
  select::set_sides(L, "margin", 0, 0, 8, 8);
  lua_pushstring(L, image);
  lua_setfield(L, -2, "image");
  if (at_end) {
    lua_pushinteger(L, 270);
    lua_setfield(L, -2, "rotate");
  }
  kit::bind_to(L, "show", shown);
  kit::bind_to(L, "color", "text_color");
  kit::add_child(L);
  kit::add_child(L);
  kit::add_child(L);
}

void push_template(lua_State* L) {
  select::push_list_frame(L, false);
  push_image_column(L, "options_nike_image", "image/icon/check.png", 14, 14, false, "show_checked");
  push_image_column(L, "options_triangle_image", "image/下拉三角.png", 11, 5, true, "show_sub_contents");

  select::push_row_column(L, "options_label", false);
  kit::node(L, "label");
  select::set_static(L);
  kit::set_in(L, "layout", "width", -1);
  // Room for the mark before the text and the triangle after it.
  select::set_sides(L, "padding", 0, 0, 30, 27);
  kit::set_text_in(L, "font", "align", "left");
  kit::bind_to(L, "layout.height", "label_height");
  kit::bind_to(L, "text", "row_text");
  kit::bind_to(L, "font.size", "font_size");
  kit::bind_to(L, "font.color", "text_color");
  kit::add_child(L);
  kit::add_child(L);

  kit::add_child(L);
  kit::add_child(L);
}

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  set_raw_integer(L, 1, "hover_index", 0);
  lua_createtable(L, 0, 9);
  const int props = lua_gettop(L);
  lua_newtable(L);
  kit::add_prop(L, 1, props, "options", lua::fn<options_setter>);
  lua_pushboolean(L, 0);
  kit::add_prop(L, 1, props, "show", lua::fn<show_setter>);
  for (const char* name : {"width_type", "target_ui", "sub_options_index"}) {
    lua_pushnil(L);
    kit::add_prop(L, 1, props, name, nullptr);
  }
  basic::push_event_prop(L);
  lua_setfield(L, props, "on_click_getter");
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "set_options_rect", lua::fn<place_setter>);
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "background_opacity", lua::fn<passed_colours>);
  lua_setfield(L, 1, "props");
  push_template(L);
  lua_setfield(L, 1, "template");
  return 0;
}

int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  select::list_set_theme(L, 1);
  kit::follow_theme(L, 1, lua::fn<theme_changed>);
  return 0;
}

template <void (*Op)(lua_State*, int)>
int method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  Op(L, 1);
  return 0;
}

void set_theme_of(lua_State* L, int self) { select::list_set_theme(L, self); }

int set_option_theme_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (lua_isinteger(L, 2)) select::list_set_option_theme(L, 1, lua_tointeger(L, 2));
  return 0;
}

int create_sub_options_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  create_sub_options(L, 1, raw_integer(L, 1, "hover_index"));
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"init", lua::fn<init>},
    {"set_theme", lua::fn<method<set_theme_of>>},
    {"set_option_theme", lua::fn<set_option_theme_method>},
    {"set_options_rect", lua::fn<method<set_options_rect>>},
    {"create_sub_options", lua::fn<create_sub_options_method>},
    {"remove_sub_options", lua::fn<method<remove_sub_options>>},
    {"on_remove", lua::fn<method<remove_sub_options>>},
    {nullptr, nullptr},
};

}  // namespace

int open_cascade_list(lua_State* L) {
  return kit::open_on_basic(L, &kHandle, "appui_select_options", kOperations);
}

}  // namespace controls
