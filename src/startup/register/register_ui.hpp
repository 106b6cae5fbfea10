// The registration dialog's template: a darkened layer over the whole
// screen at z 1001, the dialog's panel in its middle with the title band
// and its close cross, the four form rows, the status line and the
// register button. It holds no logic: the module writes its values and
// stores the handlers under its keys.
#pragma once

#include "lua/api.hpp"

namespace startup::registration {

// Pushes the template.
void push_dialog_template(lua_State* L);

}  // namespace startup::registration
