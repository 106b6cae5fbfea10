#pragma once
#include <optional>
#include <string>
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/web": the page's address, its portal SDK,
// login provider type and login token. Nothing is cached.
int open_web(lua_State* L);
// The address of the page that embeds the browser build.
std::string page_address(lua_State* L);
// The portal SDK name (`get_sdk`), logging the address it reads.
std::optional<std::string> page_sdk(lua_State* L);
}  // namespace framework
