// Module "Res/script/common/base/gui/component": declarative component
// classes and their instances. A class is its definition record completed
// in place; an instance is a record whose unknown names go to its methods,
// then to its base level's methods, then to its props; props that a level
// does not declare pass down the chain to the root control. Records that
// scripts read and change (classes, templates, instances, props) are Lua
// tables; the module works on them in place.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_declarative_component(lua_State* L);

namespace declarative {
// Pushes a server method caller for the response id at `id`.
void push_server_method_caller(lua_State* L, int id);
// Pushes the module's one-way bind marker.
void push_bind_marker(lua_State* L);
}  // namespace declarative

}  // namespace framework
