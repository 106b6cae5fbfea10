// Module "Res/script/common/base/request": `create_request`, proxies for
// the host's request services (host/request_services.hpp), and the global
// `dispatch_request_event` that the host answers through.
#pragma once

#include "lua/api.hpp"

namespace lobby {

int open_request(lua_State* L);

// create_request(service) -> a proxy for the service, for native callers.
int create_request(lua_State* L);

}  // namespace lobby
