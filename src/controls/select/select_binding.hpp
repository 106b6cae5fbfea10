// The single select `appui_select` and the multi select
// `appui_multi_select`: a select box that opens a floating list in its
// root control.
#pragma once

#include "lua/api.hpp"

namespace controls {

int open_select(lua_State* L);
int open_multi_select(lua_State* L);
// `appui_multi_select_multi_layers`: the multi select over a tree of
// options, with a cascading list.
int open_multi_select_multi_layers(lua_State* L);

}  // namespace controls
