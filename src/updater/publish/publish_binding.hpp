// Module "upload": publishes a package (a zip archive, or a folder zipped
// first) to the publish service with the upload token of the host's
// publish-token service, and hands the service's progress notices to the
// caller's progress function.
#pragma once

#include "lua/api.hpp"

namespace updater {

int open_publish(lua_State* L);

}  // namespace updater
