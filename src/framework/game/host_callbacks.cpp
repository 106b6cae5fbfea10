// The host's game callbacks other than input: messages, loading and the
// map's life, settings, attributes, actors, unit clicks and the game
// result, each raised as a game event on the facade.
#include <string>

#include "framework/game/facade.hpp"
#include "framework/base_table.hpp"
#include "framework/json/json.hpp"
#include "framework/support/logging.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::game {

namespace {

// These names are arrays and not literals in the table below because a template argument of type
// const char* cannot point to a string literal.
constexpr char kSpellMessage[] = "消息-技能";
constexpr char kErrorMessage[] = "消息-错误";
constexpr char kAnnouncement[] = "消息-公告";
// Raised by two callbacks with different arguments: on_notify_chat_message passes its first four,
// on_system_message passes the message and a time in seconds.
constexpr char kChatMessage[] = "消息-聊天";
constexpr char kAssistControl[] = "技能指示器-控制";
constexpr char kAssistUpdate[] = "技能指示器-更新";
constexpr char kGameStart[] = "游戏-开始";
constexpr char kSceneLoaded[] = "场景-加载完成";
constexpr char kMapLoad[] = "加载地图";
constexpr char kMapLoading[] = "加载地图进度";
constexpr char kMapLoaded[] = "加载地图完成";
constexpr char kMapUnload[] = "卸载地图";
constexpr char kUrlLaunch[] = "url启动游戏";
constexpr char kFileChanged[] = "file_changed";

// (message, kind, time in ms): kinds 1-3 raise (message, time in seconds).
int on_system_message(lua_State* L) {
  lua_settop(L, 3);
  const char* event = nullptr;
  // A kind outside 1 to 3 raises nothing; one that does not convert to an integer reads as 0 and
  // is dropped too.
  switch (lua_tointeger(L, 2)) {
    case 1: event = kAnnouncement; break;
    case 2: event = kChatMessage; break;
    case 3: event = kErrorMessage; break;
    default: return 0;
  }
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 3);
  lua_pushinteger(L, 1000);
  // Float division keeps fractions: 1500 ms becomes 1.5.
  lua_arith(L, LUA_OPDIV);
  notify(L, event, 2);
  return 0;
}

int on_game_setting_changed(lua_State* L) {
  // The cached hot keys are dropped before the event, so a handler that calls hotkey gets a
  // freshly built table.
  lua_pushnil(L);
  hold(L, facade(L).hot_keys, -1);
  lua_pop(L, 1);
  notify(L, "游戏-设置变化", 0);
  return 0;
}

int on_start_loading(lua_State* L) {
  // The argument is in seconds; a missing or non-numeric one raises an error and leaves the old
  // deadline in place.
  facade(L).loading_deadline_ms =
      services(L).clock.monotonic_ms() + luaL_checknumber(L, 1) * 1000.0;
  return 0;
}

int on_sync_custom_game_attribute(lua_State* L) {
  lua_settop(L, 2);
  log_line(L, host::Level::info, "test\t" + lua::to_text(L, 1) + "\t" + lua::to_text(L, 2));
  notify_args(L, "游戏-属性变化", 1, 2);
  return 0;
}

// (actor id, message, animation)
int on_actor_event(lua_State* L) {
  lua_settop(L, 3);
  // The type test matters: lua_rawlen also gives 0 for nil, so without it a missing animation
  // would be raised as a sound event.
  if (lua_type(L, 3) == LUA_TSTRING && lua_rawlen(L, 3) == 0) {
    notify_args(L, "表现-音效事件", 1, 2);
  } else {
    notify_args(L, "表现-动画事件", 1, 3);
  }
  return 0;
}

// Finds the actor as base.actor_info().actor_map[id] and calls actor:destroy(true); an id the map
// does not hold is ignored.
int on_actor_destroy(lua_State* L) {
  lua_settop(L, 1);
  push_base_member(L, "actor_info");
  lua_call(L, 0, 1);
  lua_getfield(L, -1, "actor_map");
  lua_pushvalue(L, 1);
  lua_gettable(L, -2);
  if (lua_isnil(L, -1)) return 0;
  const int actor = lua_gettop(L);
  lua_getfield(L, actor, "destroy");
  lua_pushvalue(L, actor);
  lua_pushboolean(L, 1);
  lua_call(L, 2, 0);
  return 0;
}

// ---- selection -----------------------------------------------------------

int on_unit_clicked(lua_State* L) {
  lua_settop(L, 1);
  if (!lua_isnil(L, 1)) {
    push_base_member(L, "unit");
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
  } else {
    lua_pushnil(L);
  }
  const int unit = lua_gettop(L);
  // Without a unit for the id the click counts as one on empty ground.
  auto& state = facade(L);
  // With unit 3 selected and 7 clicked, 3 gets its deselect event while it is still the held
  // selection, then 7 is held, then 7 gets its select event. Clicking the selected unit again
  // raises both events on it.
  push_held(L, state.selection);
  if (!lua_isnil(L, -1)) notify_unit(L, -1, "单位-取消选中");
  lua_pop(L, 1);
  hold(L, state.selection, unit);
  if (!lua_isnil(L, unit)) notify_unit(L, unit, "单位-选中");
  return 0;
}

// ---- the game result -----------------------------------------------------

// (JSON text): the winner is GameData.Winner; then "游戏-结束".
int on_game_result(lua_State* L) {
  json::decode(L, lua::check_view(L, 1));
  // The table test runs first because lua_getfield on another type of value can raise an error of
  // its own.
  if (!lua_istable(L, -1) || lua_getfield(L, -1, "GameData") != LUA_TTABLE) {
    lua::raise(L, "a game result without GameData");
  }
  lua_getfield(L, -1, "Winner");
  // Held before the event, so handlers can already call get_winner; a result without Winner
  // empties the slot.
  hold(L, facade(L).winner, -1);
  notify(L, "游戏-结束", 0);
  return 0;
}

}  // namespace

// raise_args fixes the argument count, so a missing argument reaches the handlers as nil and an
// extra one is dropped.
const luaL_Reg kHostCallbacks[] = {
    {"on_spell_cast_result", lua::fn<raise_args<kSpellMessage, 1>>},
    {"on_error_tip", lua::fn<raise_args<kErrorMessage, 2>>},
    {"on_system_message", lua::fn<on_system_message>},
    {"on_notify_chat_message", lua::fn<raise_args<kChatMessage, 4>>},
    {"on_unit_clicked", lua::fn<on_unit_clicked>},
    {"on_control_spell_assist", lua::fn<raise_args<kAssistControl, 7>>},
    {"on_spell_assist_update", lua::fn<raise_args<kAssistUpdate, 2>>},
    {"on_start_loading", lua::fn<on_start_loading>},
    {"on_enter_game", lua::fn<raise_args<kGameStart, 0>>},
    {"on_game_result", lua::fn<on_game_result>},
    {"on_load_scene_over", lua::fn<raise_args<kSceneLoaded, 1>>},
    {"on_game_setting_changed", lua::fn<on_game_setting_changed>},
    {"on_game_start", lua::fn<raise_args<kMapLoad, 1>>},
    {"on_game_loading", lua::fn<raise_args<kMapLoading, 2>>},
    {"on_game_started", lua::fn<raise_args<kMapLoaded, 1>>},
    {"on_game_exit", lua::fn<raise_args<kMapUnload, 1>>},
    {"on_url_launch", lua::fn<raise_args<kUrlLaunch, 1>>},
    {"on_file_changed", lua::fn<raise_args<kFileChanged, 3>>},
    {"on_sync_custom_game_attribute", lua::fn<on_sync_custom_game_attribute>},
    {"on_actor_event", lua::fn<on_actor_event>},
    {"on_actor_destroy", lua::fn<on_actor_destroy>},
    {nullptr, nullptr},
};

}  // namespace framework::game
