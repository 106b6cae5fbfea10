// Template trees into controls and controls out again. Both walks keep
// their frames on the Lua stack, so create functions and `on_remove`
// callbacks may yield.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
// A built-in type's own names followed by the common names, made once per
// state; `own` is set to the count of its own. Its positions
// (`builtin_positions`) also know the walk's keys (`kWalkKeys`, past the
// names' positions). Empty (size 0) when a name stands in two of these
// lists or is longer than a short text.
PropertyNames builtin_names(lua_State* L, std::span<const std::string_view> names, size_t& own);
// Which names of the list a template gives, found in one walk of its keys.
struct GivenNames {
  static constexpr size_t kMost = 64;
  std::array<bool, kMost> given{};
  std::uint32_t walk_keys = 0;  // which of `kWalkKeys` it holds
};
// For a template without a metatable and without a `bind` record (so no
// watcher follows any name): marks the names of a list made by
// `builtin_names` (`names`: its positions, `size` its length) and the
// walk's keys it holds and returns true; returns false for any other
// template.
bool mark_given(lua_State* L, int node, const TextPositions& names, size_t size, GivenNames& marks);
// The positions of the list `builtin_names` made for `names`, or null when
// it made none.
const TextPositions* builtin_positions(lua_State* L, std::span<const std::string_view> names);
// Writes the marked names at positions [from, to) of the list (`keys`: the
// stack index of the list's `keys` table, `to` at most its length) from the
// template to the record, in list order: what `watch_properties` does for
// them on a record that holds none of the list's names.
void write_given(lua_State* L, int control, int node, int keys, const GivenNames& marks, size_t from, size_t to);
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
