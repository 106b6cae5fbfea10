#pragma once

#include "lua/api.hpp"

namespace startup {

// Module "entrance.extractor": a constructor of first-run extractors. On a
// phone's first start against an address, `run` copies the version file
// and the packed packages of that address out of the app's "Res.pak" into
// the update folder and unpacks each where the updater keeps it; the
// version file takes its place only once every package is unpacked, and
// the tag file then marks the work as done.
int open_extractor(lua_State* L);

}  // namespace startup
