// Module "base.actor" (also "Res/script/common/base/actor"): the client's
// presentation objects, one script object per host actor, found by host id
// (`actor_map`, held weakly) and by the map server's id (`sid_map`, held
// strongly), and their child actors made and destroyed on the host's
// animation events. Sets `actor` and `actor_info` of `base`.
#pragma once

#include <cstdint>

#include "lua/api.hpp"

namespace game {

int open_actor(lua_State* L);

// Makes an actor as `actor` of `base` does: the name at `name`, the server
// id at `server_id` (0 for none), birth skipped when `skip_birth`. Pushes
// the actor, or nil when there is none to make.
void push_new_actor(lua_State* L, int name, int server_id, bool skip_birth);

// Pushes the actor the map server's id at `server_id` names, or nil.
void push_server_actor(lua_State* L, int server_id);

// Attaches the presentation of host object `id` to the target at `target`
// (a unit or actor object, or a host id), at the socket at `socket` when it
// is a text; logs and does nothing for a target it cannot use.
void attach_to(lua_State* L, std::int64_t id, int target, int socket);

}  // namespace game
