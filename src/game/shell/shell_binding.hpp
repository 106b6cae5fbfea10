// Module "base.shell" (also "Res/script/common/base/shell"): the map
// server's script-text message "__shell", added to `proto` of `base`. The
// text is compiled as text only, as the developer console compiles a typed
// line, in the state's globals (in a game state the map's sandboxed ones),
// and its first result goes back to the server.
#pragma once

#include "lua/api.hpp"

namespace game {

int open_shell(lua_State* L);

}  // namespace game
