#pragma once
#include <string>
#include <string_view>
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/path": returns the path constructor.
int open_path(lua_State* L);
// Pushes a path value of `text`.
void push_path_value(lua_State* L, std::string_view text);
// The text of a path value or of a text at `index`; raises for anything else.
std::string path_or_text(lua_State* L, int index);
}  // namespace framework
