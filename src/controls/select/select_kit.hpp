// What the select family's components share: theme colours by key or by
// the instance's accent, margins and padding of template nodes, payloads
// with the instance's root control, and the instance's private fields.
#pragma once

#include <functional>
#include <vector>

#include "lua/api.hpp"

namespace controls::select {

// Pushes theme[key] of the current theme.
void push_theme(lua_State* L, const char* key);
// Pushes the theme colour that the instance's `style` prop names (the
// current theme's "color_primary" when it names none).
void push_accent(lua_State* L, int self);
// A `style` setter: nothing keeps the previous style, else "color_primary";
// calls `apply` on the instance after storing a new value. Upvalue 1: the
// instance.
int style_value(lua_State* L, void (*apply)(lua_State*, int));

// node.layout.<key> = {top, bottom, left, right} on the node on top.
void set_sides(lua_State* L, const char* key, double top, double bottom, double left, double right);
// node.static = true on the node on top.
void set_static(lua_State* L);
// node[key] = the C closure over the instance at `self` on the node on top,
// inside the record `record` when given ("event").
void set_handler(lua_State* L, int self, const char* record, const char* key, lua_CFunction handler);

// Pushes {ui = the instance's root control}.
void push_ui_payload(lua_State* L, int self);
// Raises the event prop `name` with the record on top (popped).
void raise(lua_State* L, int self, const char* name);
// Calls `timer:operation()` for the timer in the private field `field`,
// when there is one.
void timer_call(lua_State* L, int self, const char* field, const char* operation);
// Hands the value on top (popped) to the instance's `auto_remove`.
void auto_remove(lua_State* L, int self);
// Queues the C closure over the instance at `self` with `safe_next`.
void next_frame(lua_State* L, int self, lua_CFunction callback);
// The number of entries of the list at `list` (0 for anything else).
lua_Integer count(lua_State* L, int list);
// The value at `index` as display text (luaL_tolstring); pushes it.
void push_text(lua_State* L, int index);
// The top-most parent of the control at `control` (itself without one),
// by the parent links only; pushes it.
void push_top_parent(lua_State* L, int control);

// Builds the template node on top (popped) as a tree of its own, keeps its
// root control and bind interface in the private fields `ui_field` and
// `bind_field`, and puts it under the control in the private field
// `root_field` (when there is one).
void create_tree(lua_State* L, int self, const char* ui_field, const char* bind_field, const char* root_field);
// Removes the tree kept in `ui_field` and forgets it and its bind.
void remove_tree(lua_State* L, int self, const char* ui_field, const char* bind_field);

// Walks the records below the option list at `list` through their
// `sub_options`, depth first, each before its own: `visit` gets the path
// of indexes below `list` and the record's stack index. A loop, bounded:
// a list met again below itself, or nesting past kDeepestOptions, raises.
inline constexpr int kDeepestOptions = 200;
void walk_descendants(lua_State* L, int list,
                      const std::function<void(const std::vector<lua_Integer>& path, int record)>& visit);

}  // namespace controls::select
