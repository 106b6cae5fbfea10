// The launcher's start: the evaluation of the start state, the rejoin
// offer, the start touch and its quick start, the lobby's "开始游戏"
// answer, and the map-loading screens (the host's loading events and the
// state messages with which a map takes part in its own loading screen).
#pragma once

#include <string_view>

#include "lua/api.hpp"

namespace startup::start {

// The state message "map_to_enter" and the game event "退出游戏返回大厅".
void register_map_messages(lua_State* L);
// "加载地图", "加载地图进度", "加载地图完成", "卸载地图" and the state
// message "map_prepare_to_enter".
void register_map_loading(lua_State* L);
// The broadcast "请求开始游戏".
void register_start_request(lua_State* L);
// The lobby event "开始游戏".
void register_lobby_handlers(lua_State* L);

// The start (`start_game`): the guards, then the quick start.
int start_game(lua_State* L);

// Whether a rejoined map is played in portrait.
bool portrait_map(std::string_view map);
// The loading panel's text for a stage key.
const char* stage_text(std::string_view stage);

}  // namespace startup::start
