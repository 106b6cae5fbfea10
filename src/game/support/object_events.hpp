// The event notification of the game objects: an object's handlers, then
// (for units) its owner player's, then the game facade's, each stage one
// notification of the event hub, so a failing handler stops neither the
// others nor the later stages.
#pragma once

#include "lua/api.hpp"

namespace game {

// object:event_notify(name, values...) on the object, its `_owner` (when
// it has one) and the game facade (units).
int notify_with_owner(lua_State* L);
// object:event_notify(name, values...) on the object and the game facade
// (players).
int notify_on_object(lua_State* L);

// Raises `name` on the object at `object` (and its owner with
// `with_owner`), then the game facade, with the `nargs` values on top
// (popped).
void raise_on(lua_State* L, bool with_owner, int object, const char* name, int nargs);

// Raises `name` on the game facade only, with the `nargs` values on top
// (popped).
void raise_on_facade(lua_State* L, const char* name, int nargs);

}  // namespace game
