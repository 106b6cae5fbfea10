// Module "Res/script/common/base/gui/selector": selectors designate a set
// of controls (the source, narrowed by "@" steps to the parts that carry a
// tag, through the owners' live part lists) and a property path on them.
// A selector is a record: its list elements are the path, `parts` the
// control set as a list of control lists.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_selector(lua_State* L);

namespace selector {
// Pushes the elements of a selector text, as a list.
void push_parsed(lua_State* L, int text);
// Pushes the selector built from the elements against the source control.
void build(lua_State* L, int elements, int source);
// Pushes the list of the selector's controls (only those that exist now,
// or all of them), in order.
void push_controls(lua_State* L, int selector, bool existing_only);
void push_targets(lua_State* L, int selector);
// Pushes the targets (empty path) or their present values; returns how many.
int get(lua_State* L, int selector);
// Sets the value at the path on every target, or replaces the targets.
void assign(lua_State* L, int selector, int value);
}  // namespace selector

}  // namespace framework
