// A select is its box: focus opens the list, a focus loss closes it, a
// click on the box turns it over. The list is made at the first focus in
// the root control the select lives in, and made again there when that
// root changes. The single select picks one option (`index`); the multi
// select toggles the `checked` flag of the caller's record (`index` as a
// command) and opens its list again after each row click.
#include "controls/select/select_binding.hpp"

#include <cmath>
#include <string>

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/select/cascade_list_binding.hpp"
#include "controls/select/option_list_binding.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::raw_flag;
using framework::set_raw;

// Only the addresses of these three are used, as distinct handles for open_on_basic, so they must
// stay separate objects.
const char kSelect = 0;
const char kMulti = 0;
const char kLayers = 0;

// is_multi is false for kCascade, so code that means both multi selects compares against kSingle
// instead, as box_focus and define do.
enum Kind : lua_Integer { kSingle = 0, kToggles = 1, kCascade = 2 };

lua_Integer kind_of(lua_State* L, int self) { return framework::raw_integer(L, self, "kind"); }
bool is_multi(lua_State* L, int self) { return kind_of(L, self) == kToggles; }
bool is_cascade(lua_State* L, int self) { return kind_of(L, self) == kCascade; }

using kit::prop_flag;

// list_bind[field] = the value on top (popped), when the list exists.
void write_list(lua_State* L, int self, const char* field) {
  // The value leaves the stack on both paths: without a list, the two pops drop the non-table and
  // the value, so setters may call this before the first focus.
  self = lua_absindex(L, self);
  if (push_raw(L, self, "list_bind") != LUA_TTABLE) {
    lua_pop(L, 2);
    return;
  }
  lua_insert(L, -2);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

// Pushes a new list of the same records as the list at `list`.
void push_same_records(lua_State* L, int list) {
  // Only the outer table is new; the records are shared by reference. For {a, b} the result is
  // another table holding the same a and b, so a `checked` flag flipped through one shows in both.
  // A non-table has length 0 here and gives an empty list.
  list = lua_absindex(L, list);
  const lua_Integer n = select::count(L, list);
  lua_createtable(L, static_cast<int>(n), 0);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, list, i);
    lua_rawseti(L, -2, i);
  }
}

// Pushes what the list shows: the single select's rows, the multi
// select's records.
void push_list_rows(lua_State* L, int self) {
  if (is_cascade(L, self)) {
    kit::push_prop(L, self, "options");
  } else if (is_multi(L, self)) {
    kit::push_prop(L, self, "options");
    push_same_records(L, -1);
    lua_remove(L, -2);
  } else {
    // These are the rows made by build_rows, not the caller's options; define stores an empty
    // table there first.
    push_raw(L, self, "options_data");
  }
}

// ---- the single select's rows and pick ---------------------------------------------

// Pushes the option's text (the option itself, or its record's field).
void push_option_field(lua_State* L, int option, const char* field) {
  if (lua_istable(L, option)) {
    lua_getfield(L, option, field);
  } else {
    lua_pushvalue(L, option);
  }
}

lua_Integer current_index(lua_State* L, int self) {
  kit::push_prop(L, self, "index");
  const lua_Integer index = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
  lua_pop(L, 1);
  return index;
}

// Turns `options` into rows {text, disabled, selected} and sets the box text. It reads `options`
// and `index` from the props, so both must be stored before the call. For {"a", "b"} with index 2
// the rows are {text "a", selected false} and {text "b", selected true}, and the box shows "b".
void build_rows(lua_State* L, int self) {
  self = lua_absindex(L, self);
  const int top = lua_gettop(L);
  // The placeholder goes in first and the picked option's text replaces it in the loop; with index
  // 0 or no options nothing matches i and the placeholder stays.
  kit::push_prop(L, self, "placeholder");
  kit::write_bind(L, self, "text");
  kit::push_prop(L, self, "options");
  const int options = lua_gettop(L);
  const lua_Integer n = select::count(L, options);
  const lua_Integer index = current_index(L, self);
  lua_createtable(L, static_cast<int>(n), 0);
  const int rows = lua_gettop(L);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, options, i);
    const int option = lua_gettop(L);
    lua_createtable(L, 0, 3);
    push_option_field(L, option, "text");
    lua_setfield(L, -2, "text");
    if (lua_istable(L, option)) {
      lua_getfield(L, option, "disabled");
      lua_setfield(L, -2, "disabled");
    }
    lua_pushboolean(L, i == index);
    lua_setfield(L, -2, "selected");
    lua_rawseti(L, rows, i);
    if (i == index) {
      push_option_field(L, option, "text");
      select::push_text(L, -1);
      kit::write_bind(L, self, "text");
      lua_pop(L, 1);
    }
    lua_settop(L, rows);
  }
  // Kept in a raw field for create_options, which reads it when the list is made later; a list
  // that exists already gets the same table at once.
  lua_pushvalue(L, rows);
  set_raw(L, self, "options_data");
  lua_pushvalue(L, rows);
  write_list(L, self, "options");
  lua_settop(L, top);
}

// Tells on_change about a pick. Index 0 leaves out option, text and value. For a plain string
// option "b" all three are "b", since push_option_field gives back a non-table unchanged.
void raise_pick(lua_State* L, int self, lua_Integer index) {
  self = lua_absindex(L, self);
  select::push_ui_payload(L, self);
  const int payload = lua_gettop(L);
  lua_pushinteger(L, index);
  lua_setfield(L, payload, "index");
  kit::push_prop(L, self, "options");
  if (index > 0 && lua_istable(L, -1)) {
    lua_rawgeti(L, -1, index);
    const int option = lua_gettop(L);
    lua_pushvalue(L, option);
    lua_setfield(L, payload, "option");
    push_option_field(L, option, "text");
    lua_setfield(L, payload, "text");
    push_option_field(L, option, "value");
    lua_setfield(L, payload, "value");
  }
  lua_settop(L, payload);
  lua_pushboolean(L, raw_flag(L, self, "by_ui"));
  lua_setfield(L, payload, "by_ui");
  select::raise(L, self, "on_change");
}

// The index as a whole number in 0..n: NaN counts as 0, a fraction is
// rounded down.
lua_Integer clamp_index(double value, lua_Integer n) {
  // The NaN test comes first, as NaN fails every ordered comparison and would reach the cast. The
  // two bounds keep the cast in range, infinity included. With n = 3, -1 gives 0, 2.7 gives 2 and
  // 9 gives 3.
  if (std::isnan(value) || value <= 0) return 0;
  if (value >= static_cast<double>(n)) return n;
  return static_cast<lua_Integer>(std::floor(value));
}

// (value, previous, default, raw_set)
int index_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 4);
  if (lua_isnil(L, 1)) {
    lua_pushinteger(L, 0);
    return 1;
  }
  const double value = luaL_checknumber(L, 1);
  if (value == 0 && lua_isnil(L, 2)) return 0;
  kit::push_prop(L, self, "options");
  const lua_Integer n = select::count(L, -1);
  const int options = lua_gettop(L);
  const lua_Integer i = clamp_index(value, n);
  if (!is_multi(L, self)) {
    const lua_Integer before = lua_isinteger(L, 2) ? lua_tointeger(L, 2) : 0;
    // The clamped index is stored through raw_set before build_rows, which reads the prop back; in
    // the other order the rows would mark the former pick. An index equal to the previous one
    // rebuilds nothing and raises nothing.
    lua_pushvalue(L, 4);
    lua_pushinteger(L, i);
    lua_call(L, 1, 0);
    if (i != before) {
      build_rows(L, self);
      raise_pick(L, self, i);
    }
    lua_pushinteger(L, i);
    return 1;
  }
  if (i == 0) return 0;
  bool checked = false;
  lua_rawgeti(L, options, i);
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "checked");
    // This is the new state, the opposite of the stored flag: a record without `checked` becomes
    // true, and the next call makes it false. An option that is not a table has no flag to hold
    // and reports false.
    checked = lua_toboolean(L, -1) == 0;
    lua_pop(L, 1);
    lua_pushboolean(L, checked);
    lua_setfield(L, -2, "checked");
  }
  lua_pop(L, 1);
  framework::log_line(L, host::Level::info,
                      " in multi select index " + std::to_string(i) + " " + (checked ? "true" : "false"));
  lua_pushvalue(L, options);
  kit::set_prop(L, self, "options");
  lua_createtable(L, 0, 2);
  lua_pushinteger(L, i);
  lua_setfield(L, -2, "index");
  lua_pushboolean(L, checked);
  lua_setfield(L, -2, "checked");
  select::raise(L, self, "on_change");
  lua_pushinteger(L, i);
  return 1;
}

// (value, previous, default, raw_set)
int options_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 4);
  // nil falls back to the default, stored through raw_set because build_rows reads the prop and
  // not this stack slot.
  if (lua_isnil(L, 1)) {
    lua_pushvalue(L, 3);
    lua_replace(L, 1);
    lua_pushvalue(L, 4);
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
  }
  if (is_cascade(L, self)) {
    // The cascading list is hidden before its options are replaced, and it gets the caller's own
    // table; the multi list gets a new outer table with the same records.
    lua_pushboolean(L, 0);
    write_list(L, self, "show");
    lua_pushvalue(L, 1);
    write_list(L, self, "options");
  } else if (is_multi(L, self)) {
    push_same_records(L, 1);
    write_list(L, self, "options");
  } else {
    build_rows(L, self);
  }
  lua_settop(L, 1);
  return 1;
}

// ---- the list ------------------------------------------------------------------------

void remove_options(lua_State* L, int self) { select::remove_tree(L, self, "list_ui", "list_bind"); }

int multi_reopen(lua_State* L) {
  lua_pushboolean(L, 1);
  kit::set_prop(L, lua_upvalueindex(1), "open");
  return 0;
}

// The list's on_click {ui, mouse, index}. Upvalue: the select.
int list_clicked(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (is_multi(L, self)) {
    select::next_frame(L, self, lua::fn<multi_reopen>);
    framework::log_line(L, host::Level::info, "options on click set focus true");
    lua_getfield(L, 1, "index");
    kit::set_prop(L, self, "index");
    return 0;
  }
  // by_ui must stay set across the index write, because raise_pick copies it into the payload from
  // within that write. It is cleared afterwards so that an index set from a script reports false.
  // `open` is set to false before on_change goes out.
  lua_pushboolean(L, 1);
  set_raw(L, self, "by_ui");
  lua_pushboolean(L, 0);
  kit::set_prop(L, self, "open");
  lua_getfield(L, 1, "index");
  kit::set_prop(L, self, "index");
  lua_pushboolean(L, 0);
  set_raw(L, self, "by_ui");
  return 0;
}

// The cascading list's report {index_list, checked}: the row, then every
// descendant, depth first. Upvalue: the select.
int cascade_clicked(lua_State* L) {
  const int self = lua_upvalueindex(1);
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  select::next_frame(L, self, lua::fn<multi_reopen>);
  framework::log_line(L, host::Level::info, "options on click set focus true");
  if (lua_getfield(L, 1, "index_list") != LUA_TTABLE) return 0;
  const int path = 2;
  lua_getfield(L, 1, "checked");
  const int checked = 3;
  lua_pushvalue(L, 1);
  select::raise(L, self, "on_change");
  // The clicked row's record, down the path from the top-level options.
  kit::push_prop(L, self, "options");
  // The nil is a filler for the first pop in the loop: at the head of each pass the list of that
  // level lies just under one such filler. For {2, 1} the walk takes options[2], then its
  // sub_options, then item 1 of those. A step that finds no table turns into nil, and the rest of
  // the path stays nil.
  lua_pushnil(L);
  const lua_Integer depth = select::count(L, path);
  for (lua_Integer d = 1; d <= depth; ++d) {
    lua_pop(L, 1);
    lua_rawgeti(L, path, d);
    const lua_Integer i = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
    lua_pop(L, 1);
    if (lua_istable(L, -1)) {
      lua_rawgeti(L, -1, i);
    } else {
      lua_pushnil(L);
    }
    lua_remove(L, -2);
    if (d < depth) {
      if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "sub_options");
      } else {
        lua_pushnil(L);
      }
      lua_remove(L, -2);
      lua_pushnil(L);
    }
  }
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "sub_options");
    // Each event gets its own table with the full path from the top: the clicked row {2, 1} and a
    // descendant at {3} below it give {2, 1, 3}. `checked` is the clicked row's value, not one
    // read from the descendant's record.
    select::walk_descendants(L, -1, [=](const std::vector<lua_Integer>& below, int) {
      lua_createtable(L, 0, 2);
      lua_createtable(L, static_cast<int>(depth + static_cast<lua_Integer>(below.size())), 0);
      for (lua_Integer d = 1; d <= depth; ++d) {
        lua_rawgeti(L, path, d);
        lua_rawseti(L, -2, d);
      }
      for (size_t k = 0; k < below.size(); ++k) {
        lua_pushinteger(L, below[k]);
        lua_rawseti(L, -2, depth + static_cast<lua_Integer>(k) + 1);
      }
      lua_setfield(L, -2, "index_list");
      lua_pushvalue(L, checked);
      lua_setfield(L, -2, "checked");
      select::raise(L, self, "on_change");
    });
  }
  // Makes box_focus_lose ignore one focus loss, so that loss does not set `open` to false.
  lua_pushboolean(L, 1);
  set_raw(L, self, "stop_open_change");
  return 0;
}

// Builds the list for this kind and adds it to root_ui, which must be set by then. An earlier list
// is not removed here, so box_focus calls remove_options first. The list begins hidden;
// open_setter shows it.
void create_options(lua_State* L, int self) {
  self = lua_absindex(L, self);
  const int top = lua_gettop(L);
  const lua_Integer kind = kind_of(L, self);
  if (kind == kCascade) {
    open_cascade_list(L);
  } else if (kind == kToggles) {
    open_check_options(L);
  } else {
    open_select_options(L);
  }
  lua_createtable(L, 0, 8);
  push_list_rows(L, self);
  lua_setfield(L, -2, "options");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "show");
  kit::push_prop(L, self, "options_width");
  lua_setfield(L, -2, "width_type");
  push_raw(L, self, "ui");
  lua_setfield(L, -2, "target_ui");
  for (const char* name : {"style", "background_opacity"}) {
    kit::push_prop(L, self, name);
    lua_setfield(L, -2, name);
  }
  lua_pushvalue(L, self);
  lua_pushcclosure(L, kind == kCascade ? lua::fn<cascade_clicked> : lua::fn<list_clicked>, 1);
  lua_setfield(L, -2, kind == kCascade ? "on_click_getter" : "on_click");
  // Binds each field under its own name, the names write_list uses later to change the list.
  lua_createtable(L, 0, 5);
  for (const char* name : {"options", "show", "width_type", "style", "background_opacity"}) {
    lua_pushstring(L, name);
    lua_setfield(L, -2, name);
  }
  lua_setfield(L, -2, "bind");
  lua_call(L, 1, 1);
  select::create_tree(L, self, "list_ui", "list_bind", "root_ui");
  lua_settop(L, top);
}

// ---- opening -------------------------------------------------------------------------

// Upvalues: the select, the value.
int show_later(lua_State* L) {
  // The list is looked up when this runs, not when it was queued, so nothing is written if the
  // list was removed in between.
  lua_pushvalue(L, lua_upvalueindex(2));
  write_list(L, lua_upvalueindex(1), "show");
  return 0;
}

// The box's focus is written even when no list exists yet; only the list part is skipped then.
int open_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  const bool open = lua_toboolean(L, 1) != 0;
  lua_pushboolean(L, open);
  kit::write_bind(L, self, "focus");
  if (push_raw(L, self, "list_bind") != LUA_TTABLE) return 0;
  if (is_cascade(L, self)) {
    lua_getfield(L, -1, "show");
    const bool shown = lua_toboolean(L, -1) != 0;
    lua_pop(L, 2);
    if (shown != open) {
      lua_pushboolean(L, open);
      write_list(L, self, "show");
    }
    return 0;
  }
  lua_pop(L, 1);
  if (is_multi(L, self)) {
    lua_pushboolean(L, open);
    write_list(L, self, "show");
    return 0;
  }
  // Only the single select puts the change off through safe_next, with the wanted value held in
  // the closure.
  lua_getfield(L, self, "safe_next");
  lua_pushvalue(L, self);
  lua_pushvalue(L, self);
  lua_pushboolean(L, open);
  lua_pushcclosure(L, lua::fn<show_later>, 2);
  lua_call(L, 2, 0);
  return 0;
}

// The box's events. Upvalue: the select.
int box_focus(lua_State* L) {
  const int self = lua_upvalueindex(1);
  if (prop_flag(L, self, "disabled")) return 0;
  // The multi lists hang under the topmost parent of the box, the single list under what
  // push_root_ui gives. On the first focus root_ui is not yet set, so the root found here differs
  // and the list is made.
  if (kind_of(L, self) != kSingle) {
    push_raw(L, self, "ui");
    select::push_top_parent(L, -1);
    lua_remove(L, -2);
  } else {
    basic::push_root_ui(L, self);
  }
  push_raw(L, self, "root_ui");
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 1);
  if (!same) {
    // root_ui is stored first, as create_options attaches the list to it. The old list is removed
    // while list_ui still points to it; otherwise it would remain under the former root.
    set_raw(L, self, "root_ui");
    remove_options(L, self);
    create_options(L, self);
  } else {
    lua_pop(L, 1);
  }
  lua_pushboolean(L, 1);
  kit::set_prop(L, self, "open");
  return 0;
}

int box_focus_lose(lua_State* L) {
  if (framework::raw_flag(L, lua_upvalueindex(1), "stop_open_change")) {
    lua_pushboolean(L, 0);
    set_raw(L, lua_upvalueindex(1), "stop_open_change");
    return 0;
  }
  lua_pushboolean(L, 0);
  kit::set_prop(L, lua_upvalueindex(1), "open");
  return 0;
}

int box_click(lua_State* L) {
  const int self = lua_upvalueindex(1);
  if (prop_flag(L, self, "disabled")) return 0;
  lua_pushboolean(L, !prop_flag(L, self, "open"));
  kit::set_prop(L, self, "open");
  return 0;
}

// ---- passing on ----------------------------------------------------------------------

int width_setter(lua_State* L) {
  lua_settop(L, 1);
  write_list(L, kit::setter_self(), "width_type");
  return 0;
}

// To the box and the list. Upvalue 2: the prop's name.
int pass_setter(lua_State* L) {
  const int self = kit::setter_self();
  const char* name = lua_tostring(L, kit::setter_name());
  lua_settop(L, 1);
  lua_pushvalue(L, 1);
  kit::write_bind(L, self, name);
  write_list(L, self, name);
  return 0;
}

// (value, previous, default): nothing keeps the previous style; an
// unchanged one does nothing.
int style_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 3);
  // With previous "x", nil becomes "x", equals the previous value and ends at the next test. With
  // no previous value, nil becomes the default and is written to the box and the list.
  if (lua_isnil(L, 1)) {
    lua_pushvalue(L, lua_isnil(L, 2) ? 3 : 2);
    lua_replace(L, 1);
  }
  if (lua_rawequal(L, 1, 2)) {
    lua_settop(L, 1);
    return 1;
  }
  lua_pushvalue(L, 1);
  kit::write_bind(L, self, "style");
  lua_pushvalue(L, 1);
  write_list(L, self, "style");
  lua_settop(L, 1);
  return 1;
}

// ---- the component ---------------------------------------------------------------------

template <Kind K>
int define(lua_State* L) {
  constexpr bool Multi = K != kSingle;
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  framework::set_raw_integer(L, 1, "kind", K);
  lua_newtable(L);
  set_raw(L, 1, "options_data");
  lua_createtable(L, 0, 10);
  const int props = lua_gettop(L);
  lua_newtable(L);
  kit::add_prop(L, 1, props, "options", lua::fn<options_setter>);
  // The cascade has no `index`: its rows are named by a path, which cascade_clicked handles.
  if (K != kCascade) {
    lua_pushnil(L);
    kit::add_prop(L, 1, props, "index", lua::fn<index_setter>);
  }
  // In the multi selects `text` is a prop for callers to set; in the single select build_rows
  // writes the box text, so a placeholder is offered instead.
  if (Multi) {
    lua_pushstring(L, "请选择");
    kit::add_prop(L, 1, props, "text", lua::fn<kit::bind_setter>);
  } else {
    lua_pushstring(L, "请选择");
    kit::add_prop(L, 1, props, "placeholder", lua::fn<kit::bind_setter>);
  }
  lua_pushboolean(L, 0);
  kit::add_prop(L, 1, props, "disabled", lua::fn<kit::bind_setter>);
  lua_pushstring(L, "auto");
  kit::add_prop(L, 1, props, "options_width", lua::fn<width_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "open", lua::fn<open_setter>, 2);
  basic::push_event_prop(L);
  lua_setfield(L, props, "on_change");
  lua_pushstring(L, "color_primary");
  kit::add_prop(L, 1, props, "style", lua::fn<style_setter>);
  lua_pushinteger(L, 1);
  kit::add_prop(L, 1, props, "background_opacity", lua::fn<pass_setter>);
  lua_setfield(L, 1, "props");

  kit::library_node(L, module_names::select_button);
  kit::bind_props(L, {{"text", "text"},
                      {"placeholder", "placeholder"},
                      {"disabled", "disabled"},
                      {"focus", "focus"},
                      {"style", "style"},
                      {"background_opacity", "background_opacity"}});
  select::set_handler(L, 1, nullptr, "on_focus", lua::fn<box_focus>);
  select::set_handler(L, 1, nullptr, "on_focus_lose", lua::fn<box_focus_lose>);
  select::set_handler(L, 1, "event", "on_click", lua::fn<box_click>);
  lua_setfield(L, 1, "template");
  return 0;
}

template <void (*Op)(lua_State*, int)>
int method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  Op(L, 1);
  return 0;
}

// on_remove shares remove_options because the list is attached to the root control and not to the
// select, so it has to be removed separately.
template <Kind K>
const luaL_Reg kOperations[] = {
    {"define", lua::fn<define<K>>},
    {"create_options", lua::fn<method<create_options>>},
    {"remove_options", lua::fn<method<remove_options>>},
    {"on_remove", lua::fn<method<remove_options>>},
    {nullptr, nullptr},
};

}  // namespace

int open_select(lua_State* L) { return kit::open_on_basic(L, &kSelect, "appui_select", kOperations<kSingle>); }

int open_multi_select(lua_State* L) {
  return kit::open_on_basic(L, &kMulti, "appui_multi_select", kOperations<kToggles>);
}

int open_multi_select_multi_layers(lua_State* L) {
  return kit::open_on_basic(L, &kLayers, "appui_multi_select_multi_layers", kOperations<kCascade>);
}

}  // namespace controls
