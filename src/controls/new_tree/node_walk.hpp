// The virtualised tree's walks over the caller's node tables, in place and
// without an allocation per node: each walk is a loop that keeps the
// tables of the path it is on on the Lua stack. A node is visible when its
// `show` holds and every table up its `parent` links has `show` and
// `real_expand`; display order is pre-order over the array parts.
#pragma once

#include "lua/api.hpp"

namespace controls::new_tree {

// Nesting a walk follows, and parent links it climbs, before it raises.
inline constexpr int kDeepest = 10000;

// Loading the data: the root table at `root` gets level -1, `show` and
// `real_expand`; every node below gets `show` where unset, `parent` (the
// table holding it) and `node_level`.
void prepare(lua_State* L, int root);

// The window of the view: the visible nodes numbered `top` + 1 to `top` +
// `capacity` go into the list at `out` (its later entries cleared).
// `source` is the root table, or with `is_list` the list of a search.
// Answers the number of visible nodes in all.
lua_Integer take_window(lua_State* L, int source, bool is_list, lua_Integer top, lua_Integer capacity, int out);

// Whether the node at `node` is visible.
bool visible(lua_State* L, int node);

// A search from the root table at `root`: the matches and their ancestors
// (shown ones only) go into the empty list at `out` in display order; each
// closed ancestor is opened and recorded (node = true) in the table at
// `opened`. A match is `find(text, pattern)` with the function at `find`
// and the pattern at `pattern`, or, with `pattern` 0, a true result of the
// predicate at `find` called with the node. Either is called guarded: an
// error stops the walk, leaves its error value on top and answers false.
bool search(lua_State* L, int root, int find, int pattern, int out, int opened);

// Removes the first entry that is the node at `node`, searched from the
// root table at `root` in display order; later siblings move up. Answers
// whether it was found.
bool remove(lua_State* L, int root, int node);

}  // namespace controls::new_tree
