// Module "base.eff" (also "Res/script/common/base/eff"): the editor object
// data cache, `eff` of `base`: the map hands over one record of object data
// and user data, in which units, actors and models find their data by link
// ("$$" namespace "." name).
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "lua/api.hpp"

namespace game {

int open_eff(lua_State* L);

// The namespace (with its leading "$$") and the name of a link, or nothing
// when the link has not that form.
std::optional<std::pair<std::string_view, std::string_view>> split_link(std::string_view link);

// Pushes the object data of the link at `link` (nil when the cache has
// none, or before the module has loaded).
void push_cached(lua_State* L, int link);

}  // namespace game
