// Building template records from native code for the control tree's
// `create`, which the framework's own panels reach through the module
// `base.ui` by name.
#pragma once

#include <string_view>

#include "lua/api.hpp"

namespace framework::templates {

// Fields of the record on top.
void set_number(lua_State* L, const char* key, double value);
void set_text(lua_State* L, const char* key, const char* value);
void set_flag(lua_State* L, const char* key, bool value);
void set_pair(lua_State* L, const char* key, double a, double b);
// Sets the function on top (popped) as the handler `event` in the `event`
// record of the record below it.
void set_handler(lua_State* L, const char* event);

// Replaces the record on top by the template `ui[type](record)`; the
// module `base.ui` at `ui`.
void construct(lua_State* L, int ui, const char* type);

// ui.create(the template on top, name (none when empty), nil, the control at `parent` or
// none): replaces the template by the root control, added as the parent's
// last child when there is one, and pushes the bind interface above it.
void create(lua_State* L, int ui, std::string_view name, int parent);

}  // namespace framework::templates
