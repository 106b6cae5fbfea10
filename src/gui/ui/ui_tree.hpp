// Template trees into controls and controls out again. Both walks keep
// their frames on the Lua stack, so create functions and `on_remove`
// callbacks may yield.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "gui/ui/ui_state.hpp"
#include "lua/api.hpp"

namespace framework::ui {

// Most rows a repeated control or an array part holds: every row is a set of
// controls, so a script's count of 1e300 or NaN is refused, not built.
inline constexpr lua_Integer kMaxRows = 10'000;

// watch(control, template, store, key, format)
int ui_watch(lua_State* L);
// The same from native code: stack indices, `format` 0 for none.
void watch(lua_State* L, int control, int node, int store, int key, int format);
// The same for each of a fixed list of names, in order (the name at
// `format_at` through `format`); one walk over the records' keys when they
// have no metatables.
void watch_properties(lua_State* L, int control, int node, int store, const PropertyNames& names,
                      size_t format_at = static_cast<size_t>(-1), int format = 0);
// The names of `names` as Lua texts, made once per state.
PropertyNames property_names(lua_State* L, std::span<const std::string_view> names);
// create(template, name, store, parent) -> root, bind interface, slot
int ui_create(lua_State* L);
// set_array(control, count, template, store)
int ui_set_array(lua_State* L);
// control:remove() -> true, or false when it was already removed
int control_remove(lua_State* L);
// The reload's start handler: removes the root's children, numbering anew.
int remove_main_children(lua_State* L);
// Removes every control of the list at `roots` with its subtree; returns
// no results (the stack above `roots` is dropped).
int remove_list(lua_State* L, int roots);

}  // namespace framework::ui
