#include "framework/game/game_binding.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/base_table.hpp"
#include "framework/game/keyboard.hpp"
#include "framework/json/json.hpp"
#include "framework/point/point_binding.hpp"
#include "framework/support/guarded.hpp"
#include "framework/support/publish.hpp"
#include "framework/wx/bridge_values.hpp"
#include "host/msgpack_codec.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// The facade's state, one per script state. Lua values it keeps (the
// selection, the winner, the hot-key cache) are held by registry refs.
struct Facade {
  game::Keyboard keyboard;
  double loading_deadline_ms = 0;  // on the host's monotonic clock
  bool game_state = false;         // input goes to the map server
  int selection = LUA_NOREF;
  int winner = LUA_NOREF;
  int hot_keys = LUA_NOREF;
  bool listening = false;  // the focus handlers are registered (once a state)
};

Facade& facade(lua_State* L) { return host::ScriptState::of(L).data<Facade>(); }
const host::Services& services(lua_State* L) { return host::ScriptState::of(L).services(); }

void drop(lua_State* L, int& ref) {
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  ref = LUA_NOREF;
}

// Holds the value at `index` in `ref` (nil clears it).
void hold(lua_State* L, int& ref, int index) {
  index = lua_absindex(L, index);
  drop(L, ref);
  if (!lua_isnil(L, index)) {
    lua_pushvalue(L, index);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
}

void push_held(lua_State* L, int ref) {
  if (ref == LUA_NOREF) {
    lua_pushnil(L);
  } else {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  }
}

void push_game(lua_State* L) {
  push_base_member(L, "game");
  if (!lua_istable(L, -1)) throw lua::Error("`base.game` is missing");
}

// ---- raising events ----------------------------------------------------

// Raises `name` on the facade with the `count` values on top (popped).
void notify(lua_State* L, const char* name, int count) {
  const int first = lua_gettop(L) - count + 1;
  push_base_member(L, "event_notify");
  push_game(L);
  lua_pushstring(L, name);
  lua_rotate(L, first, 3);
  lua_call(L, count + 2, 0);
}

// Raises `name` on the facade with the host callback's arguments first..last.
void notify_args(lua_State* L, const char* name, int first, int last) {
  for (int i = first; i <= last; ++i) lua_pushvalue(L, i);
  notify(L, name, std::max(0, last - first + 1));
}

// unit:event_notify(name, unit): on the unit, its owner, then the facade.
void notify_unit(lua_State* L, int unit, const char* name) {
  unit = lua_absindex(L, unit);
  lua_getfield(L, unit, "event_notify");
  lua_pushvalue(L, unit);
  lua_pushstring(L, name);
  lua_pushvalue(L, unit);
  lua_call(L, 3, 0);
}

// ---- the map server ----------------------------------------------------

// Packs {type = type, args = the value at `args`} and hands it to the pipe.
void send_to_map_server(lua_State* L, std::string_view type, int args) {
  args = lua_absindex(L, args);
  lua_createtable(L, 0, 2);
  lua::push(L, type);
  lua_setfield(L, -2, "type");
  lua_pushvalue(L, args);
  lua_setfield(L, -2, "args");
  const std::string bytes = host::msgpack_codec::pack(L, -1);
  lua_pop(L, 1);
  services(L).map_server.send(bytes);
}

// In a game state: sends `type` {player_id = the local player's slot,
// `field` = the value at `value`}. Until the game objects are loaded there
// is no local player (no `local_player`, or it finds none), and nothing is
// sent; the caller's own steps go on all the same.
void forward_input(lua_State* L, const char* type, const char* field, int value) {
  if (!facade(L).game_state) return;
  value = lua_absindex(L, value);
  const int top = lua_gettop(L);
  push_base_member(L, "local_player");
  if (lua_isnil(L, -1)) {
    lua_settop(L, top);
    return;
  }
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    lua_settop(L, top);
    return;
  }
  lua_createtable(L, 0, 2);
  const int record = lua_gettop(L);
  lua_getfield(L, record - 1, "_id");
  lua_setfield(L, record, "player_id");
  lua_pushvalue(L, value);
  lua_setfield(L, record, field);
  send_to_map_server(L, type, record);
  lua_settop(L, top);
}

// The sender `server` gives: sender(args).
int server_sender(lua_State* L) {
  lua_settop(L, 1);
  send_to_map_server(L, lua::to_view(L, lua_upvalueindex(1)), 1);
  return 0;
}

// server(type) -> sender
int game_server(lua_State* L) {
  luaL_checkstring(L, 1);
  lua_settop(L, 1);
  lua::push<server_sender>(L, 1);
  return 1;
}

// ---- keys ----------------------------------------------------------------

void report_keys(lua_State* L, const std::vector<game::KeyStep>& steps) {
  for (const auto& step : steps) {
    lua::push(L, step.key);
    const int key = lua_gettop(L);
    lua_pushvalue(L, key);
    notify(L, step.down ? "按键-按下" : "按键-松开", 1);
    forward_input(L, step.down ? "__client_key_down" : "__client_key_up", "key", key);
    lua_pop(L, 1);
  }
}

int on_key_down(lua_State* L) {
  report_keys(L, facade(L).keyboard.press(lua::to_text(L, 1)));
  return 0;
}

int on_key_up(lua_State* L) {
  report_keys(L, facade(L).keyboard.release(lua::to_text(L, 1)));
  return 0;
}

// Handlers of the input box's focus events: (trigger, box).
int on_focus_gained(lua_State* L) {
  facade(L).keyboard.set_focus(!lua_isnoneornil(L, 2));
  return 0;
}

int on_focus_lost(lua_State* L) {
  facade(L).keyboard.set_focus(false);
  return 0;
}

// ---- mouse and wheel ---------------------------------------------------

template <const char* Event, const char* Message, const char* Field>
int forwarded_input(lua_State* L) {
  lua_settop(L, 1);
  notify_args(L, Event, 1, 1);
  forward_input(L, Message, Field, 1);
  return 0;
}

constexpr char kMouseDown[] = "鼠标-按下";
constexpr char kMouseUp[] = "鼠标-松开";
constexpr char kWheel[] = "滚轮-移动";
constexpr char kClientMouseDown[] = "__client_mouse_down";
constexpr char kClientMouseUp[] = "__client_mouse_up";
constexpr char kClientWheel[] = "__client_wheel_move";
constexpr char kKeyField[] = "key";
constexpr char kWheelField[] = "delta_wheel";

// ---- callbacks that raise an event with their arguments ------------------

// Raises Event with the first Count arguments, unchanged.
template <const char* Event, int Count>
int raise_args(lua_State* L) {
  lua_settop(L, Count);
  notify_args(L, Event, 1, Count);
  return 0;
}

constexpr char kSpellMessage[] = "消息-技能";
constexpr char kErrorMessage[] = "消息-错误";
constexpr char kAnnouncement[] = "消息-公告";
constexpr char kChatMessage[] = "消息-聊天";
constexpr char kAssistControl[] = "技能指示器-控制";
constexpr char kAssistUpdate[] = "技能指示器-更新";
constexpr char kMouseMove[] = "鼠标-移动";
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
  switch (lua_tointeger(L, 2)) {
    case 1: event = kAnnouncement; break;
    case 2: event = kChatMessage; break;
    case 3: event = kErrorMessage; break;
    default: return 0;
  }
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 3);
  lua_pushinteger(L, 1000);
  lua_arith(L, LUA_OPDIV);
  notify(L, event, 2);
  return 0;
}

int on_game_setting_changed(lua_State* L) {
  drop(L, facade(L).hot_keys);
  notify(L, "游戏-设置变化", 0);
  return 0;
}

int on_start_loading(lua_State* L) {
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
  if (lua_type(L, 3) == LUA_TSTRING && lua_rawlen(L, 3) == 0) {
    notify_args(L, "表现-音效事件", 1, 2);
  } else {
    notify_args(L, "表现-动画事件", 1, 3);
  }
  return 0;
}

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
  push_held(L, state.selection);
  if (!lua_isnil(L, -1)) notify_unit(L, -1, "单位-取消选中");
  lua_pop(L, 1);
  hold(L, state.selection, unit);
  if (!lua_isnil(L, unit)) notify_unit(L, unit, "单位-选中");
  return 0;
}

// ---- methods -------------------------------------------------------------

int game_hotkey(lua_State* L) {
  auto& state = facade(L);
  if (state.hot_keys == LUA_NOREF) {
    const auto groups = services(L).session.hot_keys();
    lua_createtable(L, 0, static_cast<int>(groups.size()));
    for (const auto& group : groups) {
      lua_createtable(L, 0, static_cast<int>(group.keys.size()));
      for (const auto& [action, key] : group.keys) {
        lua::push(L, game::framework_key_name(key));
        lua_setfield(L, -2, action.c_str());
      }
      lua_setfield(L, -2, group.name.c_str());
    }
    hold(L, state.hot_keys, -1);
    return 1;
  }
  push_held(L, state.hot_keys);
  return 1;
}

int game_key_state(lua_State* L) {
  lua_pushboolean(L, lua_type(L, 2) == LUA_TSTRING &&
                         facade(L).keyboard.is_down(lua::to_view(L, 2)));
  return 1;
}

int game_selected_unit(lua_State* L) {
  push_held(L, facade(L).selection);
  return 1;
}

int game_chat(lua_State* L) {
  const std::string kind = lua::to_text(L, 2);
  int channel;
  if (kind == "全体") {
    channel = 0;
  } else if (kind == "队伍") {
    channel = 1;
  } else {
    throw lua::Error("错误的消息对象[" + kind + "]");
  }
  services(L).session.send_chat(lua::to_text(L, 3), channel);
  return 0;
}

int game_show_timer(lua_State* L) {
  lua_pushinteger(L, services(L).session.show_time());
  return 1;
}

int game_set_game_scene(lua_State* L) {
  std::vector<std::string> values;
  for (int i = 2; i <= lua_gettop(L); ++i) values.push_back(lua::to_text(L, i));
  lua_pushboolean(L, services(L).session.set_game_scene(values));
  return 1;
}

int game_lock_camera(lua_State* L) {
  services(L).session.lock_camera_move(true);
  return 0;
}

int game_unlock_camera(lua_State* L) {
  services(L).session.lock_camera_move(false);
  return 0;
}

int game_input_mouse(lua_State* L) {
  const auto ground = services(L).session.cursor_ground();
  push_point(L, ground.x, ground.y, ground.z);
  return 1;
}

int game_loading_left(lua_State* L) {
  const double left_ms = facade(L).loading_deadline_ms - services(L).clock.monotonic_ms();
  lua_pushnumber(L, std::max(0.0, left_ms) / 1000.0);
  return 1;
}

// Stack: 1 facade, 2 the unit, 3 the answer of unit:is_visible().
int select_visible(lua_State* L, int, lua_KContext) {
  if (lua_toboolean(L, 3)) {
    lua_getfield(L, 2, "_id");
    services(L).session.touch_unit(lua_tointeger(L, -1));
  }
  return 0;
}

int game_select_unit(lua_State* L) {
  lua_settop(L, 2);
  if (lua_isnil(L, 2)) return 0;
  lua_getfield(L, 2, "is_visible");
  lua_pushvalue(L, 2);
  return lua::call<select_visible>(L, 1, 1, 0);
}

// ---- unit searches -------------------------------------------------------

// The planar x and y of a point (positions 1 and 2; 0 when absent).
struct Planar {
  double x = 0;
  double y = 0;
};

Planar planar(lua_State* L, int index) {
  Planar p;
  if (!lua_istable(L, index)) return p;
  lua_rawgeti(L, index, 1);
  lua_rawgeti(L, index, 2);
  p.x = lua_tonumber(L, -2);
  p.y = lua_tonumber(L, -1);
  lua_pop(L, 2);
  return p;
}

// A text is a list of that one tag; a list is taken whole; anything else
// gives no tags.
std::vector<std::string> search_tags(lua_State* L, int index) {
  std::vector<std::string> tags;
  if (lua_type(L, index) == LUA_TSTRING) {
    tags.emplace_back(lua::to_view(L, index));
  } else if (lua_istable(L, index)) {
    const lua_Integer count = luaL_len(L, index);
    for (lua_Integer i = 1; i <= count; ++i) {
      lua_geti(L, index, i);
      tags.push_back(lua::to_text(L, -1));
      lua_pop(L, 1);
    }
  }
  return tags;
}

// Stack while the ids become units: 1 the ids, 2 the result list, 3 the
// unit just made for the id at position `done`. A loop, not a chain of
// finishing calls, so many ids cost no native stack; after a resume Lua
// enters here again as the continuation.
int units_step(lua_State* L, int, lua_KContext done) {
  const auto count = static_cast<lua_KContext>(lua_rawlen(L, 1));
  for (;;) {
    if (done > 0) {
      lua_settop(L, 3);
      if (!lua_isnil(L, 3)) lua_rawseti(L, 2, static_cast<lua_Integer>(lua_rawlen(L, 2)) + 1);
    }
    lua_settop(L, 2);
    if (done >= count) return 1;
    ++done;
    push_base_member(L, "unit");
    lua_rawgeti(L, 1, static_cast<lua_Integer>(done));
    lua_callk(L, 1, 1, done, &lua::continuation<units_step>);
  }
}

// Replaces the stack by the ids of every tag's search, in tag order, and
// makes them into units.
template <class Search>
int search_units(lua_State* L, const std::vector<std::string>& tags, Search search) {
  std::vector<std::int64_t> ids;
  for (const auto& tag : tags) {
    const auto found = search(tag);
    ids.insert(ids.end(), found.begin(), found.end());
  }
  lua_settop(L, 0);
  lua_createtable(L, static_cast<int>(ids.size()), 0);
  for (size_t i = 0; i < ids.size(); ++i) {
    lua_pushinteger(L, ids[i]);
    lua_rawseti(L, 1, static_cast<lua_Integer>(i + 1));
  }
  lua_createtable(L, static_cast<int>(ids.size()), 0);
  return units_step(L, LUA_OK, 0);
}

// circle_selector(position, radius, tags)
int game_circle_selector(lua_State* L) {
  const Planar at = planar(L, 2);
  const double radius = luaL_checknumber(L, 3);
  auto& session = services(L).session;
  return search_units(L, search_tags(L, 4), [&](const std::string& tag) {
    return session.circle_units(at.x, at.y, radius, tag);
  });
}

// line_selector(position, length, width, facing, tags)
int game_line_selector(lua_State* L) {
  const Planar at = planar(L, 2);
  const double length = luaL_checknumber(L, 3);
  const double width = luaL_checknumber(L, 4);
  const Planar facing = planar(L, 5);
  auto& session = services(L).session;
  return search_units(L, search_tags(L, 6), [&](const std::string& tag) {
    return session.line_units(at.x, at.y, length, width, facing.x, facing.y, tag);
  });
}

// sector_selector(position, radius, degree, facing, tags)
int game_sector_selector(lua_State* L) {
  const Planar at = planar(L, 2);
  const double radius = luaL_checknumber(L, 3);
  const double degree = luaL_checknumber(L, 4);
  const Planar facing = planar(L, 5);
  auto& session = services(L).session;
  return search_units(L, search_tags(L, 6), [&](const std::string& tag) {
    return session.sector_units(at.x, at.y, radius, degree, facing.x, facing.y, tag);
  });
}

// ---- the game result -----------------------------------------------------

int game_get_winner(lua_State* L) {
  push_held(L, facade(L).winner);
  return 1;
}

// base.team(base.player(winner):get_team_id()), one call per step; `done`
// counts the calls made so far, whose result is on top.
int winner_team_step(lua_State* L, int, lua_KContext done) {
  switch (done) {
    case 0:
      push_base_member(L, "player");
      push_held(L, facade(L).winner);
      return lua::call<winner_team_step>(L, 1, 1, 1);
    case 1: {
      const int player = lua_gettop(L);
      lua_getfield(L, player, "get_team_id");
      lua_pushvalue(L, player);
      return lua::call<winner_team_step>(L, 1, 1, 2);
    }
    case 2:
      push_base_member(L, "team");
      lua_insert(L, -2);
      return lua::call<winner_team_step>(L, 1, 1, 3);
    default: return 1;
  }
}

int game_get_winner_team(lua_State* L) {
  lua_settop(L, 0);
  return winner_team_step(L, LUA_OK, 0);
}

int game_camera_focus(lua_State* L) {
  std::int64_t id = 0;
  if (!lua_isnoneornil(L, 2)) {
    lua_getfield(L, 2, "_id");
    id = lua_tointeger(L, -1);
  }
  services(L).session.camera_focus(id);
  return 0;
}

// ---- broadcasts and the game result ---------------------------------------

// send_broadcast(values...): the empty text without values, otherwise the
// JSON array of the values (an absent value in the middle keeps its place).
int game_send_broadcast(lua_State* L) {
  const int count = lua_gettop(L) - 1;
  std::string text;
  if (count > 0) {
    push_json_array(L, count);
    text = lua::to_view(L, -1);
  }
  services(L).app.broadcast(text);
  return 0;
}

// (text): "广播" with the elements of the JSON array, the name first.
int on_broadcast(lua_State* L) {
  const std::string_view text = lua::check_view(L, 1);
  lua_settop(L, 1);
  if (text.empty()) {
    notify(L, "广播", 0);
    return 0;
  }
  json::decode(L, text);
  if (!lua_istable(L, 2)) {
    throw lua::Error("a broadcast that is not a JSON array: " + std::string(text));
  }
  const int count = push_elements(L, 2);
  notify(L, "广播", count);
  return 0;
}

// (JSON text): the winner is GameData.Winner; then "游戏-结束".
int on_game_result(lua_State* L) {
  json::decode(L, lua::check_view(L, 1));
  if (!lua_istable(L, -1) || lua_getfield(L, -1, "GameData") != LUA_TTABLE) {
    throw lua::Error("a game result without GameData");
  }
  lua_getfield(L, -1, "Winner");
  hold(L, facade(L).winner, -1);
  notify(L, "游戏-结束", 0);
  return 0;
}

// ---- the replay end ------------------------------------------------------

int exit_app(lua_State* L) {
  services(L).app.exit();
  return 0;
}

int on_replay_stopped(lua_State* L) {
  log_line(L, host::Level::info, "on_replay_stopped");
  lua_settop(L, 0);
  lua_getglobal(L, "require");
  if (services(L).args.has("sendlogwhenreplaystopped")) {
    log_line(L, host::Level::info, "will upload log");
    lua_pushstring(L, "base.upload_log");
    lua_call(L, 1, 1);
    log_line(L, host::Level::info, "will call upload log");
    lua_pushstring(L, "replaylog");
    lua::push<exit_app>(L);
    lua_call(L, 2, 0);
  } else {
    lua_pushstring(L, "base.lobby");
    lua_call(L, 1, 1);
    lua_getfield(L, -1, "send_luastate_broadcast");
    lua_pushstring(L, "退出");
    lua_newtable(L);
    lua_call(L, 2, 0);
  }
  return 0;
}

// ---- the module ----------------------------------------------------------

const luaL_Reg kMethods[] = {
    {"hotkey", lua::fn<game_hotkey>},
    {"key_state", lua::fn<game_key_state>},
    {"selected_unit", lua::fn<game_selected_unit>},
    {"chat", lua::fn<game_chat>},
    {"show_timer", lua::fn<game_show_timer>},
    {"set_game_scene", lua::fn<game_set_game_scene>},
    {"lock_camera", lua::fn<game_lock_camera>},
    {"unlock_camera", lua::fn<game_unlock_camera>},
    {"input_mouse", lua::fn<game_input_mouse>},
    {"loading_left", lua::fn<game_loading_left>},
    {"select_unit", lua::fn<game_select_unit>},
    {"circle_selector", lua::fn<game_circle_selector>},
    {"line_selector", lua::fn<game_line_selector>},
    {"sector_selector", lua::fn<game_sector_selector>},
    {"get_winner", lua::fn<game_get_winner>},
    {"get_winner_team", lua::fn<game_get_winner_team>},
    {"send_broadcast", lua::fn<game_send_broadcast>},
    {"camera_focus", lua::fn<game_camera_focus>},
    {"server", lua::fn<game_server>},
    {nullptr, nullptr},
};

const luaL_Reg kCallbacks[] = {
    {"on_spell_cast_result", lua::fn<raise_args<kSpellMessage, 1>>},
    {"on_error_tip", lua::fn<raise_args<kErrorMessage, 2>>},
    {"on_system_message", lua::fn<on_system_message>},
    {"on_notify_chat_message", lua::fn<raise_args<kChatMessage, 4>>},
    {"on_unit_clicked", lua::fn<on_unit_clicked>},
    {"on_control_spell_assist", lua::fn<raise_args<kAssistControl, 7>>},
    {"on_spell_assist_update", lua::fn<raise_args<kAssistUpdate, 2>>},
    {"on_key_down", lua::fn<on_key_down>},
    {"on_key_up", lua::fn<on_key_up>},
    {"on_mouse_down", lua::fn<forwarded_input<kMouseDown, kClientMouseDown, kKeyField>>},
    {"on_mouse_up", lua::fn<forwarded_input<kMouseUp, kClientMouseUp, kKeyField>>},
    {"on_mouse_move", lua::fn<raise_args<kMouseMove, 0>>},
    {"on_wheel_move", lua::fn<forwarded_input<kWheel, kClientWheel, kWheelField>>},
    {"on_start_loading", lua::fn<on_start_loading>},
    {"on_enter_game", lua::fn<raise_args<kGameStart, 0>>},
    {"on_replay_stopped", lua::fn<on_replay_stopped>},
    {"on_game_result", lua::fn<on_game_result>},
    {"on_load_scene_over", lua::fn<raise_args<kSceneLoaded, 1>>},
    {"on_game_setting_changed", lua::fn<on_game_setting_changed>},
    {"on_game_start", lua::fn<raise_args<kMapLoad, 1>>},
    {"on_game_loading", lua::fn<raise_args<kMapLoading, 2>>},
    {"on_game_started", lua::fn<raise_args<kMapLoaded, 1>>},
    {"on_game_exit", lua::fn<raise_args<kMapUnload, 1>>},
    {"on_url_launch", lua::fn<raise_args<kUrlLaunch, 1>>},
    {"on_file_changed", lua::fn<raise_args<kFileChanged, 3>>},
    {"on_broadcast", lua::fn<on_broadcast>},
    {"on_sync_custom_game_attribute", lua::fn<on_sync_custom_game_attribute>},
    {"on_actor_event", lua::fn<on_actor_event>},
    {"on_actor_destroy", lua::fn<on_actor_destroy>},
    {nullptr, nullptr},
};

// game:event(name, handler) for one of the facade's own handlers.
void listen(lua_State* L, int game, const char* name, lua_CFunction handler) {
  lua_getfield(L, game, "event");
  lua_pushvalue(L, game);
  lua_pushstring(L, name);
  lua_pushcfunction(L, handler);
  lua_call(L, 3, 0);
}

}  // namespace

int open_game(lua_State* L) {
  facade(L).game_state = host::ScriptState::of(L).info().kind == host::StateKind::game;
  push_game(L);
  const int game = lua_gettop(L);
  lua::set_functions(L, kMethods);

  // Stored one by one, so the guarded table wraps each new name.
  if (lua_getglobal(L, "game_events") != LUA_TTABLE) throw lua::Error("`game_events` is missing");
  const int callbacks = lua_gettop(L);
  for (const luaL_Reg* entry = kCallbacks; entry->name; ++entry) {
    lua_pushcfunction(L, entry->func);
    lua_setfield(L, callbacks, entry->name);
  }
  lua_pop(L, 1);

  // The module runs again on every reload; the facade keeps its handlers.
  if (!facade(L).listening) {
    listen(L, game, "输入框-获得焦点", lua::fn<on_focus_gained>);
    listen(L, game, "输入框-失去焦点", lua::fn<on_focus_lost>);
    facade(L).listening = true;
  }
  lua_settop(L, game);
  return 1;
}

}  // namespace framework
