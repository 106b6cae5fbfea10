// Template records for the settings dialog's builders, on the node on top
// of the stack.
#pragma once

#include <initializer_list>

#include "lua/api.hpp"

namespace startup::settings::nodes {

// Pushes a node of the builtin control `type`.
void node(lua_State* L, const char* type);
// node.layout[key] = value.
void layout(lua_State* L, const char* key, double value);
void layout(lua_State* L, const char* key, const char* value);
void layout_pair(lua_State* L, const char* key, double a, double b);
// node.layout.margin = {top, bottom, left, right}.
void margin(lua_State* L, double top, double bottom, double left, double right);
// Both sides grown to the parent's.
void fill(lua_State* L);
// A flow from the start: "row" or "col".
void flow(lua_State* L, const char* direction);
// Plain fields; whole numbers as integers.
void text(lua_State* L, const char* key, const char* value);
void number(lua_State* L, const char* key, double value);
void flag(lua_State* L, const char* key, bool on);
void pair(lua_State* L, const char* key, double a, double b);
// Fixed borders of the art as fractions: two of its height, two of its
// width; the host then ignores the art's own border.
void border_percent(lua_State* L, std::initializer_list<double> fractions);
void font_size(lua_State* L, double size);
// node.bind[path] = field.
void bind(lua_State* L, const char* path, const char* field);
// node.bind[path] = the text at `key`, or `placeholder` when it holds none.
void bind_or(lua_State* L, const char* path, int key, const char* placeholder);
// Extends node.layout with the record at `extra` (nothing when it is no
// table), one level deep.
void extend_layout(lua_State* L, int extra);
// Pops the node on top into the children of the node below.
void add(lua_State* L);
// Appends the templates of the list at `list` to the node on top, up to the
// list's first missing entry. A list that is no table adds nothing.
void add_all(lua_State* L, int list);

// The placeholder keys: bound where a caller gives no key, written by
// nothing, so the property keeps its template value.
inline constexpr const char* kShown = "_";
inline constexpr const char* kArt = "__";
inline constexpr const char* kNoClick = "___";

}  // namespace startup::settings::nodes
