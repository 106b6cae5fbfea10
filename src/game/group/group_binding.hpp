// Module "base.group" (also "Res/script/common/base/group"): sets of game
// objects that hold their members weakly and keep them in insertion order.
// Sets `group` of `base`.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_group(lua_State* L);

// Pushes a new group of the list at `list` (none: an empty group).
void push_new_group(lua_State* L, int list);

// The group methods, for the forces that forward to their group: each
// takes the group at 1.
namespace group {
int insert(lua_State* L);
int remove(lua_State* L);
int has(lua_State* L);
int len(lua_State* L);
int random(lua_State* L);
int ipairs(lua_State* L);
int clear(lua_State* L);
}  // namespace group

}  // namespace game
