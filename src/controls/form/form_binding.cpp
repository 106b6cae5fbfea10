// The form's rows are the rows of its repeated root panel. Each row that
// has an editor has a handle in `item_handles` (the editor's root control
// and bind, its key and type, and the three functions its row type's start
// function returned); an editor stays while its row keeps its type. Own
// fields of the instance: `creaters` (the row types, per instance),
// `item_handles`, `values` (the value record), `hover_index`, `by_prop`
// (on while the form drives the editors) and `row_count`.
#include "controls/form/form_binding.hpp"

#include <algorithm>
#include <string>

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/text_pattern/pattern_check.hpp"
#include "controls/text_pattern/pattern_find.hpp"
#include "controls/theme/theme_binding.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "gui/ui/ui_tree.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::raw_flag;
using framework::raw_integer;
using framework::set_raw;

// The address identifies this module's handle in open_on_basic; the value is not read.
const char kHandle = 0;

int nothing(lua_State*) { return 0; }

std::string class_name(lua_State* L, int self) { return framework::field_text(L, self, "__cname"); }

// The value at `index` as log text ("nil" for nothing).
std::string text_of(lua_State* L, int index) {
  // luaL_tolstring pushes a converted copy and leaves the value at `index` as it was, so a number
  // used as a type or key stays a number. The size is passed on so that text with embedded zeros
  // is not cut.
  size_t size = 0;
  const char* text = luaL_tolstring(L, index, &size);
  std::string out(text, size);
  lua_pop(L, 1);
  return out;
}

// Pushes item[field] of the form item at `item` (nil for an item that is no record).
void push_item_field(lua_State* L, int item, const char* field) {
  if (lua_istable(L, item)) {
    lua_getfield(L, item, field);
  } else {
    lua_pushnil(L);
  }
}

void set_by_prop(lua_State* L, int self, bool on) {
  lua_pushboolean(L, on);
  set_raw(L, self, "by_prop");
}

// Calls the function below its `nargs` arguments on top, without results.
// An error turns `by_prop` off before it goes on to the writer.
void driven_call(lua_State* L, int self, int nargs) {
  // On success one value is left on the stack, nil if the function returned nothing: start_row
  // reads it as the start function's result, form_value_setter pops it. On failure the error value
  // is on top again after set_by_prop, so lua_error passes it on unchanged.
  self = lua_absindex(L, self);
  if (lua_pcall(L, nargs, 1, 0) != LUA_OK) {
    set_by_prop(L, self, false);
    lua_error(L);
  }
}

// Pushes self.item_handles (made when missing).
void push_handles(lua_State* L, int self) {
  if (push_raw(L, self, "item_handles") == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  // The second reference is consumed by set_raw; the first stays on the stack for the caller.
  lua_pushvalue(L, -1);
  set_raw(L, self, "item_handles");
}

// The number of rows (a script may have rewritten the field: kept in the
// repeated panel's range).
lua_Integer row_count(lua_State* L, int self) {
  push_raw(L, self, "row_count");
  // Anything but an integer counts as no rows, and a negative count is raised to 0, so the loops
  // from 1 to the result simply do not run.
  const lua_Integer n = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
  lua_pop(L, 1);
  return std::clamp<lua_Integer>(n, 0, framework::ui::kMaxRows);
}

void remove_control(lua_State* L, int control) {
  control = lua_absindex(L, control);
  if (!lua_istable(L, control)) return;
  lua_getfield(L, control, "remove");
  lua_pushvalue(L, control);
  lua_call(L, 1, 0);
}

// Removes the editor of the handle at `handle`, when it has one.
void remove_editor(lua_State* L, int handle) {
  handle = lua_absindex(L, handle);
  if (!lua_istable(L, handle)) return;
  push_raw(L, handle, "ui");
  remove_control(L, -1);
  lua_pop(L, 1);
}

// ---- label colours -----------------------------------------------------------

void set_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  // Without a bind there is nothing to write to yet; init paints the labels later, and form_setter
  // does so for added rows.
  if (push_raw(L, self, "bind") != LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  select::push_theme(L, "scroll_width");
  kit::write_change(L, self, "scroll_width");
  const lua_Integer n = row_count(L, self);
  const lua_Integer hover = raw_integer(L, self, "hover_index");
  for (lua_Integer i = 1; i <= n; ++i) {
    select::push_theme(L, "font_size_regular");
    kit::write_row(L, self, "label_size", i);
    // Rows count from 1, so a hover index of 0 matches none and every label gets the secondary
    // colour. Moving from row 2 to row 3 repaints all labels, which is how row 2 loses its
    // highlight.
    select::push_theme(L, i == hover ? "font_color_primary" : "font_color_secondary");
    kit::write_row(L, self, "label_color", i);
    select::push_theme(L, "font_line_height_regular");
    kit::write_row(L, self, "line_height", i);
  }
}

// Runs every row handle's `set_theme` with the current theme.
void theme_rows(lua_State* L, int self) {
  self = lua_absindex(L, self);
  push_handles(L, self);
  const int handles = lua_gettop(L);
  const lua_Integer n = row_count(L, self);
  for (lua_Integer i = 1; i <= n; ++i) {
    // A row of unknown type has no handle and is skipped. Where a handle exists, start_row has put
    // a function in `set_theme`, so it is called without a check.
    if (lua_rawgeti(L, handles, i) == LUA_TTABLE) {
      push_raw(L, -1, "set_theme");
      theme::push_current(L);
      lua_call(L, 1, 0);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

// ---- row handlers --------------------------------------------------------------

// (value). Upvalues: the form, the row's key, its item.
int set_value(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  if (push_raw(L, self, "props") != LUA_TTABLE) return 0;  // the form is gone
  lua_pop(L, 1);
  if (push_raw(L, self, "values") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw(L, self, "values");
  }
  const int values = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_rawget(L, values);
  const int old = lua_gettop(L);
  // An unchanged plain value ends here without an event. A table always goes on, since an editor
  // may have altered it in place and passed the same reference again.
  if (!lua_istable(L, 1) && lua_rawequal(L, 1, old)) return 0;
  // The record is updated before the event, so a handler reading form_value finds the new value
  // there and the replaced one in old_value.
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushvalue(L, 1);
  lua_rawset(L, values);
  select::push_ui_payload(L, self);
  lua_pushvalue(L, lua_upvalueindex(3));
  lua_setfield(L, -2, "item");
  lua_pushvalue(L, values);
  lua_setfield(L, -2, "form_value");
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_setfield(L, -2, "key");
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "value");
  lua_pushvalue(L, old);
  lua_setfield(L, -2, "old_value");
  // `by_prop` is on while build_row or form_value_setter drives the editors, so changes they cause
  // carry by_ui = false; a change made at any other time carries true.
  lua_pushboolean(L, !raw_flag(L, self, "by_prop"));
  lua_setfield(L, -2, "by_ui");
  select::raise(L, self, "on_change");
  return 0;
}

// From the next-frame queue. Upvalues: the form, the row number.
int row_click_later(lua_State* L) {
  const int self = lua_upvalueindex(1);
  push_handles(L, self);
  // The handle is looked up by row number only now, a frame after the click. If the list has
  // shrunk meanwhile the slot is empty and nothing runs; if the row was rebuilt, its current
  // editor gets the click.
  if (lua_rawgeti(L, -1, lua_tointeger(L, lua_upvalueindex(2))) == LUA_TTABLE) {
    push_raw(L, -1, "row_click");
    lua_call(L, 0, 0);
  }
  return 0;
}

// (button, x, y). Upvalues: the form, the row number, its item.
int row_click(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  select::push_ui_payload(L, self);
  lua_pushvalue(L, lua_upvalueindex(3));
  lua_setfield(L, -2, "item");
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "mouse");
  select::raise(L, self, "on_item_click");
  // The editor's own row_click is put off to the next frame, so on_item_click handlers finish
  // first and may even replace the form's rows.
  lua_getfield(L, self, "safe_next");
  lua_pushvalue(L, self);
  lua_pushvalue(L, self);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushcclosure(L, lua::fn<row_click_later>, 2);
  lua_call(L, 2, 0);
  return 0;
}

// Upvalues: the form, the row number (0 on leaving).
int row_hover(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_pushvalue(L, lua_upvalueindex(2));
  set_raw(L, self, "hover_index");
  set_theme(L, self);
  return 0;
}

// Builds a closure over the form, the row number and, if given, the value at `upvalue`. An
// `upvalue` of 0 means none, as 0 is no valid stack index. The order must match what the handlers
// read: row_click takes its item from upvalue 3.
void write_row_handler(lua_State* L, int self, const char* field, lua_Integer i, int upvalue, lua_CFunction f) {
  self = lua_absindex(L, self);
  upvalue = upvalue == 0 ? 0 : lua_absindex(L, upvalue);
  lua_pushvalue(L, self);
  lua_pushinteger(L, i);
  if (upvalue != 0) lua_pushvalue(L, upvalue);
  lua_pushcclosure(L, f, upvalue != 0 ? 3 : 2);
  kit::write_row(L, self, field, i);
}

// ---- building the rows -----------------------------------------------------------

// Pushes row i's editor holder control (nil before the row exists).
void push_holder(lua_State* L, int self, lua_Integer i) {
  const int top = lua_gettop(L);
  push_raw(L, self, "ui");
  if (!lua_istable(L, -1) || lua_getfield(L, -1, "child") != LUA_TTABLE || lua_geti(L, -1, i) != LUA_TTABLE ||
      lua_getfield(L, -1, "child") != LUA_TTABLE) {
    lua_settop(L, top);
    lua_pushnil(L);
    return;
  }
  const int children = lua_gettop(L);
  for (lua_Integer c = 1; lua_geti(L, children, c) == LUA_TTABLE; ++c) {
    // The holder is found by name rather than position, since the label part stands before it. The
    // name must stay the same as the one given in push_template.
    if (framework::field_text(L, -1, "name") == "form_editor") {
      // Moves the found control into the first slot this function used and cuts off the rest, so
      // exactly one value is left whatever the depth of the search.
      lua_replace(L, top + 1);
      lua_settop(L, top + 1);
      return;
    }
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  lua_pushnil(L);
}

// Pushes a new handle with the editor built from the row type at `type`
// into row i's holder.
void build_editor(lua_State* L, int self, lua_Integer i, int type) {
  type = lua_absindex(L, type);
  lua_createtable(L, 0, 8);
  const int handle = lua_gettop(L);
  lua_pushcfunction(L, lua::fn<framework::ui::ui_create>);
  push_raw(L, type, "template");
  // Of the two results the bind is on top and is stored first; the root stays on the stack to be
  // attached below.
  lua_call(L, 1, 2);  // root, bind
  lua_setfield(L, handle, "bind");
  lua_pushvalue(L, -1);
  lua_setfield(L, handle, "ui");
  push_holder(L, self, i);
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "add_child");
    lua_insert(L, -2);
    // The stack here is handle, root, add_child, holder, so -3 is the root and the call reads
    // holder:add_child(root).
    lua_pushvalue(L, -3);
    lua_call(L, 2, 0);
  } else {
    lua_pop(L, 1);
  }
  lua_settop(L, handle);
}

// The name a row type is registered under: the empty name for none.
void push_type_name(lua_State* L, int type) {
  if (lua_isnil(L, type)) {
    lua_pushstring(L, "");
  } else {
    lua_pushvalue(L, type);
  }
}

// Pushes the function handle[field] or one that does nothing.
void push_function(lua_State* L, int record, const char* field) {
  if (lua_istable(L, record) && lua_getfield(L, record, field) == LUA_TFUNCTION) return;
  if (lua_istable(L, record)) lua_pop(L, 1);
  lua_pushcfunction(L, lua::fn<nothing>);
}

// Row i's tip, label and handlers, for the item at `item`.
void label_row(lua_State* L, int self, int item, lua_Integer i) {
  const int top = lua_gettop(L);
  push_item_field(L, item, "tip");
  kit::write_row(L, self, "row_tip", i);
  push_item_field(L, item, "text");
  const int text = lua_gettop(L);
  // Only a missing text hides the label part; any other value is turned into text and shown.
  const bool has_text = !lua_isnil(L, text);
  if (has_text) {
    select::push_text(L, text);
  } else {
    lua_pushstring(L, "");
  }
  kit::write_row(L, self, "label_text", i);
  lua_pushboolean(L, has_text);
  kit::write_row(L, self, "label_show", i);
  // The handlers are made again for each new list, so the item they report is the one now in the
  // row and not that of the list before.
  write_row_handler(L, self, "row_click", i, item, lua::fn<row_click>);
  write_row_handler(L, self, "row_enter", i, 0, lua::fn<row_hover>);
  // write_row_handler uses one number both for the row written and for the upvalue. Here they
  // differ: the closure goes into row i but carries 0, so leaving clears the hover index.
  lua_pushvalue(L, self);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, lua::fn<row_hover>, 2);
  kit::write_row(L, self, "row_leave", i);
  lua_settop(L, top);
}

// Pushes the row's key: the item's key, else its text, else the row number.
void push_key(lua_State* L, int item, lua_Integer i) {
  push_item_field(L, item, "key");
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  push_item_field(L, item, "text");
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  lua_pushinteger(L, i);
}

// Runs the start function of the row type at `type` for the row's editor
// (the handle at `handle`) and fills the handle from its result.
void start_row(lua_State* L, int self, int handle, int type, int item, int type_value, lua_Integer i) {
  const int top = lua_gettop(L);
  push_key(L, item, i);
  const int key = lua_gettop(L);
  push_raw(L, type, "init");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    lua_pushcfunction(L, lua::fn<nothing>);
  }
  push_raw(L, handle, "bind");
  lua_pushvalue(L, item);
  lua_pushvalue(L, self);
  lua_pushvalue(L, key);
  lua_pushvalue(L, item);
  lua_pushcclosure(L, lua::fn<set_value>, 3);
  push_raw(L, handle, "ui");
  driven_call(L, self, 4);
  const int result = lua_gettop(L);
  lua_pushvalue(L, key);
  set_raw(L, handle, "key");
  lua_pushvalue(L, type_value);
  set_raw(L, handle, "type");
  // Each field gets a function, a do-nothing one where the result has none, so the other methods
  // can call them unchecked. A type whose init returns nothing therefore still works.
  for (const char* field : {"setter", "row_click", "set_theme"}) {
    push_function(L, result, field);
    set_raw(L, handle, field);
  }
  lua_settop(L, top);
}

// Row i of the list at `items`: label, handlers, editor and start.
void build_row(lua_State* L, int self, int handles, int items, lua_Integer i) {
  const int top = lua_gettop(L);
  lua_rawgeti(L, items, i);
  const int item = lua_gettop(L);
  label_row(L, self, item, i);
  push_item_field(L, item, "type");
  const int type_value = lua_gettop(L);
  push_type_name(L, type_value);
  const int name = lua_gettop(L);
  if (push_raw(L, self, "creaters") == LUA_TTABLE) {
    lua_pushvalue(L, name);
    lua_rawget(L, -2);
  } else {
    lua_pushnil(L);
  }
  const bool known = lua_istable(L, -1);
  const int type = lua_gettop(L);
  lua_rawgeti(L, handles, i);
  const int old = lua_gettop(L);
  // The row keeps its label and click handlers but has no editor: the former one is removed and
  // the slot cleared, so later loops pass over it.
  if (!known) {
    framework::log_line(L, host::Level::error,
                        class_name(L, self) + " not have type [" + text_of(L, type_value) + "]");
    remove_editor(L, old);
    lua_pushnil(L);
    lua_rawseti(L, handles, i);
    lua_settop(L, top);
    return;
  }
  // From here until the end of the row, values the editor reports count as set by the form and not
  // by the user.
  set_by_prop(L, self, true);
  bool same = false;
  if (lua_istable(L, old)) {
    push_raw(L, old, "type");
    // The handle stores the type as the item gave it, so it is brought to its registered name
    // before comparing; otherwise nil and the empty name would look like a change and rebuild the
    // editor.
    push_type_name(L, -1);
    same = lua_rawequal(L, -1, name) != 0;
    lua_pop(L, 2);
    if (!same) remove_editor(L, old);
  }
  // With an unchanged type the control on screen stays and only its start function runs again; a
  // changed type gets a new editor in a new handle.
  if (same) {
    lua_pushvalue(L, old);
  } else {
    build_editor(L, self, i, type);
  }
  const int handle = lua_gettop(L);
  start_row(L, self, handle, type, item, type_value, i);
  // The handle is stored before its set_theme runs, so if that call fails the list already refers
  // to the editor that is in the row.
  lua_pushvalue(L, handle);
  lua_rawseti(L, handles, i);
  push_raw(L, handle, "set_theme");
  theme::push_current(L);
  driven_call(L, self, 1);
  set_by_prop(L, self, false);
  lua_settop(L, top);
}

// (list, previous, default, raw_set)
int form_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  if (!lua_istable(L, 1)) {
    lua_pop(L, 1);
    lua_newtable(L);
  }
  const int items = 1;
  const lua_Integer n = select::count(L, items);
  if (n > framework::ui::kMaxRows) return luaL_error(L, "form: more than %d rows", int(framework::ui::kMaxRows));
  push_handles(L, self);
  const int handles = lua_gettop(L);
  const lua_Integer before = row_count(L, self);
  // Editors of surplus rows go before the panel shrinks. Going from 5 rows to 3 removes the
  // editors of rows 5 and 4 and clears their slots.
  for (lua_Integer i = before; i > n; --i) {
    lua_rawgeti(L, handles, i);
    remove_editor(L, -1);
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_rawseti(L, handles, i);
  }
  // The panel's array and `row_count` are set before any row is built, since build_row writes into
  // the row's binds and looks for its holder among the panel's children.
  lua_pushinteger(L, n);
  kit::write_bind(L, self, "array");
  lua_pushinteger(L, n);
  set_raw(L, self, "row_count");
  // A C function is only promised 20 free stack slots. build_row and its helpers are plain C++
  // calls that share this one stack, so more room is reserved for their nested use.
  luaL_checkstack(L, 40, "form rows");
  for (lua_Integer i = 1; i <= n; ++i) build_row(L, self, handles, items, i);
  // Added rows have received neither widths, alignment, filter result nor label colours from
  // build_row. Setting the props to their current values again, after `row_count` has grown,
  // spreads them over the new rows too.
  if (n > before) {
    for (const char* prop : {"text_width", "filter", "text_row_self", "text_col_self"}) {
      kit::push_prop(L, self, prop);
      kit::set_prop(L, self, prop);
    }
    set_theme(L, self);
  }
  return 0;
}

// (record, previous, default, raw_set)
int form_value_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  const bool made = !lua_istable(L, 1);
  if (made) {
    lua_pop(L, 1);
    lua_newtable(L);
  }
  // The record is in place before the editors hear of it. If the record holds 5 and an editor
  // answers its setter by reporting 5, set_value finds the same value and raises no event.
  lua_pushvalue(L, 1);
  set_raw(L, self, "values");
  push_handles(L, self);
  const int handles = lua_gettop(L);
  const lua_Integer n = row_count(L, self);
  set_by_prop(L, self, true);
  for (lua_Integer i = 1; i <= n; ++i) {
    if (lua_rawgeti(L, handles, i) == LUA_TTABLE) {
      push_raw(L, -1, "setter");
      // The setter gets record[key], which is nil for a key the record lacks, so each editor hears
      // about its row even when it has no value.
      push_raw(L, -2, "key");
      lua_rawget(L, 1);
      driven_call(L, self, 1);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  set_by_prop(L, self, false);
  // A record made here is handed back, so that the prop and `values` can refer to the same table;
  // a record given by the script is already both.
  if (!made) return 0;
  lua_pushvalue(L, 1);
  return 1;
}

// ---- the filter -----------------------------------------------------------------

// Pushes whether each row's item matches the filter at `filter`, as a list.
// (filter, items); a pattern was checked before.
int match_rows(lua_State* L) {
  const int filter = 1, items = 2;
  const lua_Integer n = lua_tointeger(L, 3);
  const bool pattern = lua_type(L, filter) == LUA_TSTRING;
  lua_createtable(L, static_cast<int>(n), 0);
  const int shown = lua_gettop(L);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, items, i);
    const int item = lua_gettop(L);
    if (pattern) {
      text_pattern::push_find(L);
      push_item_field(L, item, "text");
      // A missing text is matched as empty text, and a text that is no string is converted first,
      // so the find function always gets a string.
      if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, "");
      } else if (lua_type(L, -1) != LUA_TSTRING) {
        select::push_text(L, -1);
        lua_remove(L, -2);
      }
      lua_pushvalue(L, filter);
      lua_call(L, 2, 1);
    } else {
      // A filter function gets the whole item, not just its text; any result but false and nil
      // shows the row.
      lua_pushvalue(L, filter);
      lua_pushvalue(L, item);
      lua_call(L, 1, 1);
    }
    lua_pushboolean(L, lua_toboolean(L, -1));
    lua_rawseti(L, shown, i);
    lua_settop(L, shown);
  }
  return 1;
}

// (filter, previous, default, raw_set)
int filter_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 4);
  const bool text = lua_type(L, 1) == LUA_TSTRING;
  if (!text && !lua_isfunction(L, 1)) {  // keeps the previous filter
    // The fourth argument stores a prop value directly; with it the previous filter is put back,
    // and the rows keep their visibility.
    lua_pushvalue(L, 4);
    lua_pushvalue(L, 2);
    lua_call(L, 1, 0);
    return 0;
  }
  std::string error;
  if (text) {
    size_t size = 0;
    const char* pattern = lua_tolstring(L, 1, &size);
    if (auto broken = text_pattern::pattern_error({pattern, size})) error = *broken;
  }
  kit::push_prop(L, self, "form");
  const int items = lua_gettop(L);
  // Works in two steps: match everything, then write. A broken pattern, or a filter function that
  // fails on, say, row 4, restores the previous filter and raises the error before any row_show is
  // written.
  if (error.empty()) {
    lua_pushcfunction(L, lua::fn<match_rows>);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, items);
    // The smaller count is used, so neither an item without a row nor a row without an item is
    // asked for.
    lua_pushinteger(L, std::min(row_count(L, self), select::count(L, items)));
    if (lua_pcall(L, 3, 1, 0) != LUA_OK) error = lua::error_text(L, -1);
  }
  if (!error.empty()) {  // nothing changes
    lua_pushvalue(L, 4);
    lua_pushvalue(L, 2);
    lua_call(L, 1, 0);
    lua::raise(L, error);
  }
  const int shown = lua_gettop(L);
  const lua_Integer n = select::count(L, shown);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, shown, i);
    kit::write_row(L, self, "row_show", i);
  }
  return 0;
}

// ---- label placement ---------------------------------------------------------------

// Writes the value at `value` into every row's `field`.
void write_rows(lua_State* L, int self, const char* field, int value) {
  value = lua_absindex(L, value);
  const lua_Integer n = row_count(L, self);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_pushvalue(L, value);
    kit::write_row(L, self, field, i);
  }
}

// Makes one setter per row field; it copies the prop's value unchanged into that field of every
// row.
template <const char* Field>
int rows_setter(lua_State* L) {
  lua_settop(L, 1);
  write_rows(L, kit::setter_self(), Field, 1);
  return 0;
}

// A string literal cannot be a template argument, so the field names are arrays with static
// storage.
constexpr char kTextWidth[] = "text_width";
constexpr char kTextColSelf[] = "text_col_self";

int text_row_self_setter(lua_State* L) {
  lua_settop(L, 1);
  const std::string place = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "";
  if (place == "start") {
    lua_pushstring(L, "left");
  } else if (place == "center") {
    lua_pushstring(L, "center");
  } else if (place == "end") {
    lua_pushstring(L, "right");
  } else {
    lua_pushnil(L);
  }
  write_rows(L, kit::setter_self(), "text_align", -1);
  return 0;
}

// (style, previous, default, raw_set): nothing keeps the previous style; a
// change re-themes the rows' editors.
int style_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 4);
  if (lua_isnil(L, 1)) {
    // The fallback goes from the previous style to the default and then to the fixed name. The
    // choice is stored through raw_set and takes the place of argument 1, so the code below sees a
    // real style.
    lua_pushvalue(L, lua_isnil(L, 2) ? 3 : 2);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_pushstring(L, "color_primary");
    }
    lua_replace(L, 1);
    lua_pushvalue(L, 4);
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
  }
  // A nil that fell back to the previous style compares equal here, so the editors are not themed
  // again for nothing.
  if (!lua_rawequal(L, 1, 2)) theme_rows(L, self);
  lua_settop(L, 1);
  return 1;
}

int theme_changed(lua_State* L) {
  set_theme(L, lua_upvalueindex(1));
  return 0;
}

// ---- the template ------------------------------------------------------------------

void name_node(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_setfield(L, -2, "name");
}

// Each name bound here must equal the field that the row writers use, such as "label_text" in
// label_row or "text_align" in text_row_self_setter; a renamed one would no longer reach its
// control. add_child closes the node on top into the one below, so its calls run from the
// innermost node outwards.
void push_template(lua_State* L) {
  kit::node(L, "panel");  // the root, repeated once per item
  kit::set_in(L, "layout", "width", 300);
  kit::set_text_in(L, "layout", "direction", "col");
  kit::set_text_in(L, "layout", "col_content", "start");
  select::set_sides(L, "padding", 6, 6, 0, 0);
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "enable_scroll");
  kit::bind_to(L, "scroll_width", "scroll_width");
  // The panel starts without rows until form_setter writes the real number into the bound array.
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "array");
  kit::bind_to(L, "array", "array");

  kit::node(L, "panel");  // a row
  name_node(L, "form_row");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", -1);
  kit::set_text_in(L, "layout", "direction", "row");
  kit::bind_to(L, "show", "row_show");
  kit::bind_to(L, "event.on_click", "row_click");
  kit::bind_to(L, "event.on_mouse_enter", "row_enter");
  kit::bind_to(L, "event.on_mouse_leave", "row_leave");

  kit::library_node(L, module_names::tooltip);  // the label part
  name_node(L, "form_label_tip");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "auto");
  lua_pushstring(L, "left");
  lua_setfield(L, -2, "place");
  kit::set_in(L, "layout", "width", -1);
  kit::set_in(L, "layout", "grow_height", 1);
  select::set_sides(L, "padding", 6, 6, 18, 0);
  kit::bind_props(L, {{"tip", "row_tip"}, {"show", "label_show"}});
  kit::node(L, "label");
  name_node(L, "form_label");
  select::set_static(L);
  select::set_sides(L, "margin", 3, 3, 0, 0);
  kit::set_text_in(L, "font", "overflow", "ellipsis");
  kit::bind_to(L, "text", "label_text");
  kit::bind_to(L, "layout.width", "text_width");
  kit::bind_to(L, "layout.height", "line_height");
  kit::bind_to(L, "layout.col_self", "text_col_self");
  kit::bind_to(L, "font.size", "label_size");
  kit::bind_to(L, "font.color", "label_color");
  kit::bind_to(L, "font.align", "text_align");
  kit::add_child(L);
  kit::add_child(L);  // the label part

  kit::node(L, "panel");  // the editor holder
  name_node(L, "form_editor");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "height", -1);
  select::set_sides(L, "padding", 6, 6, 18, 18);
  // This panel shares the label's line height and its upper and lower margins, so the holder stays
  // as tall as a label line even with a smaller editor or none.
  kit::node(L, "panel");
  name_node(L, "min_height");
  select::set_static(L);
  kit::set_in(L, "layout", "grow_width", 1);
  select::set_sides(L, "margin", 3, 3, 0, 0);
  kit::bind_to(L, "layout.height", "line_height");
  kit::add_child(L);
  kit::add_child(L);  // the holder
  kit::add_child(L);  // the row
}

int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  set_theme(L, 1);
  kit::follow_theme(L, 1, lua::fn<theme_changed>);
  return 0;
}

int set_theme_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_theme(L, 1);
  return 0;
}

// (self, type, template, init)
int add_type_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 4);
  const std::string name = lua_isnil(L, 2) ? std::string() : text_of(L, 2);
  // The text for the log is taken first; then the type itself is replaced by its registered name,
  // as nil cannot be a table key.
  push_type_name(L, 2);
  lua_replace(L, 2);
  // Without a template nothing is registered, and a type already known under that name stays in
  // force.
  if (!lua_istable(L, 3)) {
    framework::log_line(L, host::Level::error, class_name(L, 1) + " add type [" + name + "], but have no template");
    return 0;
  }
  if (push_raw(L, 1, "creaters") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw(L, 1, "creaters");
  }
  const int creaters = lua_gettop(L);
  lua_pushvalue(L, 2);
  // Overwriting takes effect when rows are next built. Rows of that type keep their present
  // editor, as the name is unchanged, but run the new init; the new template serves editors built
  // from then on.
  if (lua_rawget(L, creaters) != LUA_TNIL) {
    framework::log_line(L, host::Level::warn, class_name(L, 1) + " will over write the type[" + name + "]");
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, 3);
  lua_setfield(L, -2, "template");
  if (lua_isfunction(L, 4)) {
    lua_pushvalue(L, 4);
  } else {
    lua_pushcfunction(L, lua::fn<nothing>);
  }
  lua_setfield(L, -2, "init");
  lua_rawset(L, creaters);
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<form::define>},
    {"init", lua::fn<init>},
    {"set_theme", lua::fn<set_theme_method>},
    {"add_type", lua::fn<add_type_method>},
    {nullptr, nullptr},
};

}  // namespace

namespace form {

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 10);
  const int props = lua_gettop(L);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "form", lua::fn<form_setter>, -1);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "form_value", lua::fn<form_value_setter>);
  lua_pushstring(L, "");
  kit::add_prop(L, 1, props, "filter", lua::fn<filter_setter>);
  lua_pushinteger(L, 80);
  kit::add_prop(L, 1, props, "text_width", lua::fn<rows_setter<kTextWidth>>);
  lua_pushstring(L, "start");
  kit::add_prop(L, 1, props, "text_row_self", lua::fn<text_row_self_setter>);
  lua_pushstring(L, "center");
  kit::add_prop(L, 1, props, "text_col_self", lua::fn<rows_setter<kTextColSelf>>);
  for (const char* name : {"on_change", "on_item_click"}) {
    basic::push_event_prop(L);
    lua_setfield(L, props, name);
  }
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  lua_setfield(L, 1, "props");
  push_template(L);
  lua_setfield(L, 1, "template");
  // Gives this table its own row types, handles and values, written as raw fields, along with zero
  // counters that make the row loops do nothing until a list is set.
  for (const char* field : {"creaters", "item_handles", "values"}) {
    lua_newtable(L);
    set_raw(L, 1, field);
  }
  framework::set_raw_integer(L, 1, "hover_index", 0);
  framework::set_raw_integer(L, 1, "row_count", 0);
  set_by_prop(L, 1, false);
  return 0;
}

void add_type(lua_State* L, int self, const char* name, int tmpl, int init) {
  // All three indices are made absolute before the first push, which would shift relative ones.
  self = lua_absindex(L, self);
  tmpl = lua_absindex(L, tmpl);
  init = lua_absindex(L, init);
  // Goes through lua_call so that add_type_method gets a stack of its own: it reads its arguments
  // at fixed indices 1 to 4 and cuts the stack with lua_settop, which would upset the caller's
  // values.
  lua_pushcfunction(L, lua::fn<add_type_method>);
  lua_pushvalue(L, self);
  lua_pushstring(L, name);
  lua_pushvalue(L, tmpl);
  lua_pushvalue(L, init);
  lua_call(L, 4, 0);
}

void push_style(lua_State* L, int self) {
  kit::push_prop(L, self, "style");
  // Leaves exactly one string on the stack in every case, so a row type can use the result as a
  // style name unchecked.
  if (lua_type(L, -1) != LUA_TSTRING) {
    lua_pop(L, 1);
    lua_pushstring(L, "color_primary");
  }
}

}  // namespace form

int open_form(lua_State* L) {
  return kit::open_on_basic(L, &kHandle, "appui_form", kOperations);
}

}  // namespace controls
