#pragma once
#include <string_view>
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/base/platform": the platform and channel
// predicates, each answer kept for the life of the state.
int open_platform(lua_State* L);
// The kept answer of a boolean predicate (by its script name), computing
// and keeping it on first use.
bool platform_is(lua_State* L, std::string_view predicate);
}  // namespace framework
