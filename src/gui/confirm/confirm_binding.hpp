// Module "Res/script/common/base/confirm": the state's confirm dialog.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_confirm(lua_State* L);

// The dialog's operations, for native callers once the module is loaded:
// show (text) without buttons, hide (), set_title (text).
namespace confirm {
int show(lua_State* L);
int hide(lua_State* L);
int set_title(lua_State* L);
}  // namespace confirm

}  // namespace framework
