// The library's framed dialog: the component `appui_common_dialog` lays out
// and colours the frame and passes button clicks on; the class
// `CommonDialog` opens one as a tree of its own and closes it after a
// button unless the caller's function refuses.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The module's value: {common_dialog, CommonDialog, ClosePositionEnum,
// ConfirmPositionEnum}.
int open_common_dialog(lua_State* L);

}  // namespace controls
