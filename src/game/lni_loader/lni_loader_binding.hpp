// Module "lni_loader" (also "Res/script/common/preload/lni_loader"): the
// LNI table loader, stored by the start-up as `lni` of the game facade.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_lni_loader(lua_State* L);

namespace lni_loader {
// format(text, unit, kv1, kv2) -> text: the loader's `format`, for the
// modules that format texts.
int format(lua_State* L);
// normalize(record) -> the per-level record.
int normalize(lua_State* L);
// Gives unit type ids to the unit records of the records table at `index`.
void give_unit_type_ids(lua_State* L, int index);
}  // namespace lni_loader

}  // namespace game
