// The bind store (`bind` of `base`): the bind interface scripts write, the
// value tree with the watcher list of each key, the row path of repeated
// controls and an optional enclosing store.
//
// Shapes (all Lua tables, so scripts and the control tree share them):
//   store      {api, value, array, outer, watch, current} + the operations
//   value      a level: {[1] values by key, [2] watcher lists by key,
//              [3] the interface of this level}; a key's value is the stored
//              value, or the sub-level of an intermediate key
//   interface  reads fall through to the level's values; a write of a key
//              the interface does not hold itself runs the key's watchers
//              in order and then stores. Sub-interfaces of intermediate keys
//              are held by the interface itself, so assigning a record there
//              replaces the sub-interface and calls no watcher. A key
//              watched as indexed reads as an indexer instead of its value:
//              `name[j] = v` and `name[j][k] = v` run its watchers with the
//              indices before the value and store nothing.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_bind(lua_State* L);

namespace binds {

// Pushes a new store; `outer` is the stack index of the enclosing store, or
// 0 for none.
void push_store(lua_State* L, int outer);

// The store operations, on the store at `store`.
void load(lua_State* L, int store, int node);
// As load, for walks that load many nodes: `key` is the stack index of the
// field name that push_load_key pushed.
void load(lua_State* L, int store, int node, int key);
void push_load_key(lua_State* L);
void push_row(lua_State* L, int store);
void pop_row(lua_State* L, int store);
void set_row(lua_State* L, int store, lua_Integer index);

// get_state: pushes a copy of the row path and of the enclosing store's
// (nil without one).
void push_state(lua_State* L, int store);
// switch_state: puts the paths at `path` and `outer_path` in place of the
// store's and the enclosing store's; pushes the two it replaced.
void switch_state(lua_State* L, int store, int path, int outer_path);

// Registers the function on top of the stack for property `key` of the
// current node, as an assignment to `watch` does; pops the function. With
// `indexed` the bound name reads as an indexer: `name[j] = v` and
// `name[j][k] = v` call the watchers with the indices before the value.
void watch(lua_State* L, int store, const char* key, bool indexed = false);

}  // namespace binds

}  // namespace framework
