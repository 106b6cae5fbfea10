#pragma once

#include "lua/api.hpp"

namespace startup {

// Module "entrance/register": the phone registration dialog "register_ui",
// made hidden once, and the global `show_register` (show), its only way in
// and out. The dialog talks to the host's login service through the
// request proxy and does not log the user in.
int open_register(lua_State* L);

}  // namespace startup
