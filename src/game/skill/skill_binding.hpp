// Module "base.skill" (also "Res/script/common/base/skill"): one script
// object per host skill id (made by the global `zu_skill`; `skill_map`
// holds it until the host removes it, `removed_skill_map` weakly after),
// the per-level skill data `skill` of `base`, the skills' attribute, removal,
// cooldown and casting callbacks, and their requests. Sets `skill` and
// `skill_info` of `base`; gives the skills' shared behaviour record.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_skill(lua_State* L);

// Pushes the per-level data of the skill name at `name` (made once per
// name from the skill data table through the LNI loader's `normalize`).
void push_skill_data(lua_State* L, int name);

// Pushes the skill name whose name hash is at `hash` (what
// `get_skill_name_by_hash` gives), or nil.
void push_skill_name_of_hash(lua_State* L, int hash);

}  // namespace game
