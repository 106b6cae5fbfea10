// The launcher's package update: the package list built at load (with the
// texture variant each platform loads), the update run (the first-run
// extractor, the updater tried until it succeeds, then the follow-up: files
// flushed, "更新完毕", logs checked, the login choice), and the developer's
// re-download, which only this state's console (or editor debugging) may
// ask for and which never runs beside a running update.
#pragma once

#include "lua/api.hpp"

namespace startup::update {

// The package list, from LOBBY_MAP, TO_START_GAME_MAP, TO_DOWNLOAD_LIST
// and the launch argument `game`.
void build_package_list(lua_State* L);

// The update run, for a coroutine (call it with a continuation): returns
// when the update has succeeded and the follow-up steps are done.
int run(lua_State* L);

// The broadcasts "删除缓存重新更新" and "启动页更新完毕".
void register_redownload(lua_State* L);
void register_startup_updated(lua_State* L);

}  // namespace startup::update
