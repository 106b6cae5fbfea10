// Class-based components: `component` of `ui`, `BaseComponent` (module
// "Res/script/common/base/ui/component/base") and `FocusComponent`
// ("Res/script/common/base/ui/component/focus").
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_component_base(lua_State* L);
int open_component_focus(lua_State* L);

namespace components {
// component(name, base) -> the type handle.
int ui_component(lua_State* L);
}  // namespace components

}  // namespace framework
