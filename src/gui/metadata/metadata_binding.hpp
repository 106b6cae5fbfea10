// Module "Res/script/common/base/gui/metadata": the key `kSelf` under which
// editor metadata describes a control's own field.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_metadata(lua_State* L);

namespace metadata {
// Pushes `kSelf`, one empty record per state.
void push_self_key(lua_State* L);
}  // namespace metadata

}  // namespace framework
