// The host's file library, the global `io` of every script state (Lua's
// standard io library is not opened). Its operations go to the host's file
// service; the game-state sandbox later confines them in game states.
#pragma once

#include "lua/api.hpp"

namespace host {

// Sets the global `io` and its entry in the table of loaded modules.
void install_file_library(lua_State* L);

// Operations of the library that native modules call directly (the
// sandbox may confine or remove the library's entries; these stay the
// host's own). Answers of the background ones come later, on the frame
// loop, and only while the state lives; each takes its completion last.
int io_write(lua_State* L);          // (path, content, flagged) -> code
int io_read(lua_State* L);           // (path, flagged) -> 0, content | code
int io_read_cache(lua_State* L);     // (name) -> 0, content | code
int io_md5(lua_State* L);            // (path) -> digest | nothing
int io_serialize(lua_State* L);      // (done): done(code)
int io_is_serializing(lua_State* L); // () -> boolean
int io_unzip(lua_State* L);          // (archive, folder, [progress,] done): done(code, message)
int io_apply_patch(lua_State* L);    // (old, patch, new, done): done(code, message)

}  // namespace host
