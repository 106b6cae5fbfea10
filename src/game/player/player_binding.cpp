/*
 * Keeps one Lua table per slot of the `player_setting` config and gives them all one class table,
 * which holds the methods and the default values. The players are built on first use and kept, and
 * lookups by slot, the iterator and the search for the local player all go through push_player.
 * Host callbacks write attribute, loading and online changes into the same tables; attribute and
 * online changes also raise events on the player. A new hero takes effect one frame later, through
 * a timer.
 */
#include "game/player/player_binding.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "game/support/object_events.hpp"
#include "game/table/table_binding.hpp"
#include "game/team/team_binding.hpp"
#include "game/unit/unit_binding.hpp"
#include "game/utility/utility_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

// The stack slots a callback may use at most, its calls out included.
constexpr int kStackRoom = 48;

// The name under which the class metatable is kept.
const char kClass[] = "player";
// Only the addresses of these three serve as keys, so their equal values do not clash. They must
// stay separate objects.
const char kPlayersKey = 0;  // slot -> player, once built
const char kNamesKey = 0;    // host attribute number -> name
const char kLocalKey = 0;    // the local player, once found

constexpr const char* kTypeNames[] = {"none", "user", "ai", "ob", "computer"};

// Declared early because push_new_player needs it, while its definition needs the method table
// further down.
void push_player_class(lua_State* L);

host::GameObjects* objects(lua_State* L) { return host::ScriptState::of(L).services().objects; }

// Codes outside 0 to 4 give "unknow", the same spelling as the class default of `_ptype`; scripts
// may see either, so the two must stay alike.
const char* type_name(lua_Integer code) {
  return code >= 0 && code <= 4 ? kTypeNames[code] : "unknow";
}

// Pushes the table "玩家属性" of the constant data (name -> host number),
// or nil.
void push_attribute_numbers(lua_State* L) {
  if (push_data_table(L, "constant") && lua_istable(L, -1)) {
    lua_getfield(L, -1, "玩家属性");
    lua_remove(L, -2);
    if (lua_istable(L, -1)) return;
  }
  // One pop serves both failures, so this relies on push_data_table leaving one value on the stack
  // even when it returns false.
  lua_pop(L, 1);
  lua_pushnil(L);
}

// Pushes the reverse map of "玩家属性" (host number -> name).
void push_names(lua_State* L) { push_constant_names(L, &kNamesKey, "玩家属性"); }

// ---- building ----------------------------------------------------------------

// The whole number at `index`, or nothing.
std::optional<lua_Integer> whole_at(lua_State* L, int index) {
  // The type test comes first because lua_tointegerx would also convert a string such as "3". A
  // float with a whole value is accepted: 3.0 gives 3, while 3.5 gives nothing.
  if (lua_type(L, index) != LUA_TNUMBER) return std::nullopt;
  int whole = 0;
  const lua_Integer value = lua_tointegerx(L, index, &whole);
  if (!whole) return std::nullopt;
  return value;
}

// Checks the setting {source, team} at -1 of slot key at -2.
PlayerSetting read_setting(lua_State* L) {
  const auto slot = whole_at(L, -2);
  const std::string where = lua::to_text(L, -2);
  // Slots count from 0 but teams from 1, so slot 0 is valid and team 0 is an error.
  if (!slot || *slot < 0) luaL_error(L, "player setting of slot %s: not a whole slot of at least 0", where.c_str());
  if (!lua_istable(L, -1)) luaL_error(L, "player setting of slot %s: not a {source, team} pair", where.c_str());
  PlayerSetting setting;
  setting.slot = *slot;
  lua_rawgeti(L, -1, 1);
  const std::string_view source = lua_type(L, -1) == LUA_TSTRING ? lua::to_view(L, -1) : "";
  if (source != "user" && source != "computer") {
    luaL_error(L, "player setting of slot %s: the source must be \"user\" or \"computer\"", where.c_str());
  }
  // Read before the pop, because `source` is a view into the Lua string that the pop releases.
  setting.computer = source == "computer";
  lua_pop(L, 1);
  lua_rawgeti(L, -1, 2);
  const auto team = whole_at(L, -1);
  if (!team || *team < 1) luaL_error(L, "player setting of slot %s: not a whole team number above 0", where.c_str());
  setting.team = *team;
  lua_pop(L, 1);
  return setting;
}

// Pushes the string field `value`, or leaves the record's default.
void set_text(lua_State* L, int player, const char* field, const std::string& value) {
  // Writes the field even when the value is empty; the player then has its own "" in place of the
  // class default.
  lua::push(L, value);
  lua_setfield(L, player, field);
}

// Makes the player of one setting and pushes it.
void push_new_player(lua_State* L, const PlayerSetting& setting) {
  auto* host = objects(L);
  host::PlayerInfo info = host ? host->player_info(setting.slot) : host::PlayerInfo{};
  // Without a user id the type is 1, which type_name turns into "user". The source in the setting
  // does not enter into it and only appears in the log line below.
  const lua_Integer type = info.user_id ? info.type : 1;
  lua_createtable(L, 0, 16);
  const int player = lua_gettop(L);
  lua_pushinteger(L, setting.slot);
  lua_setfield(L, player, "_id");
  // Left unset when the host knows no user, so that reading `_user_id` falls through to the class
  // default 0.
  if (info.user_id) {
    lua_pushinteger(L, *info.user_id);
    lua_setfield(L, player, "_user_id");
  }
  set_text(L, player, "_name", info.user_name);
  set_text(L, player, "_title", info.title);
  lua_pushboolean(L, info.online);
  lua_setfield(L, player, "_online");
  lua_pushinteger(L, type);
  lua_setfield(L, player, "_type");
  lua_pushstring(L, type_name(type));
  lua_setfield(L, player, "_ptype");
  lua_pushinteger(L, info.vip_level);
  lua_setfield(L, player, "_vip_level");
  set_text(L, player, "_user_border", info.border);
  lua::push_number(L, info.loading_progress);
  lua_setfield(L, player, "_loading_progress");
  set_text(L, player, "_user_icon", info.icon);
  lua_pushinteger(L, setting.team);
  lua_setfield(L, player, "_team");
  // The attribute table starts with 0 for every name in the constant data, so `get` answers 0 and
  // not nil for a known attribute that the host has not sent yet. Without the constant data it
  // starts empty.
  lua_newtable(L);
  push_attribute_numbers(L);
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      // Drops the host number and keeps the name, which lua_next needs as its key for the next
      // round. The copy pushed below is the one rawset consumes.
      lua_pop(L, 1);
      if (lua_type(L, -1) == LUA_TSTRING) {
        lua_pushvalue(L, -1);
        lua_pushinteger(L, 0);
        lua_rawset(L, -5);
      }
    }
  }
  lua_pop(L, 1);
  lua_setfield(L, player, "_attribute");
  push_player_class(L);
  lua_setmetatable(L, player);
  framework::log_line(L, host::Level::debug,
                      "初始化玩家[" + std::to_string(setting.slot) + "] user_id=" +
                          (info.user_id ? std::to_string(*info.user_id) : std::string("nil")) +
                          " source=" + (setting.computer ? "computer" : "user") +
                          " type=" + std::to_string(type) + " team=" + std::to_string(setting.team));
}

// Pushes the players by slot, building them on the first call.
void push_players(lua_State* L) {
  // Later calls end here, so settings changed after the first successful build are not read again.
  // A build that found no settings is kept as well, as an empty table.
  if (framework::push_kept(L, &kPlayersKey)) return;
  const auto settings = player_settings(L);  // raises before anything is made
  framework::log_line(L, host::Level::debug, "初始化玩家开始");
  lua_newtable(L);
  const int players = lua_gettop(L);
  for (const auto& setting : settings) {
    push_new_player(L, setting);
    lua_rawseti(L, players, setting.slot);
  }
  framework::log_line(L, host::Level::debug, "初始化玩家结束");
  // Kept only once every player is made: an error on the way leaves nothing behind, and the next
  // call builds from the start.
  framework::keep(L, &kPlayersKey);
}

// ---- methods -------------------------------------------------------------------

// Appends the value at `index` as string.format's %q writes it.
void append_quoted(lua_State* L, int index, std::string& text) {
  if (lua_type(L, index) != LUA_TSTRING) {
    text += lua::to_text(L, index);
    return;
  }
  text += '"';
  for (const char c : lua::to_view(L, index)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (c == '\n') {
      // A line break becomes a backslash followed by a real line break, which Lua reads back as a
      // newline inside a quoted string.
      text += "\\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\0') {
      text += "\\0";
    } else if (byte < 32 || byte == 127) {
      char code[8];
      std::snprintf(code, sizeof code, "\\%d", byte);
      text += code;
    } else {
      text += c;
    }
  }
  text += '"';
}

// Slots 2 to 6 are fixed, which holds because tostring passes the player alone. Slot 1, type
// "user", team 2, name "abc" and user id 7 give {player|1-user-2|"abc"|7}; a computer ends after
// the team, as in {player|3-computer-2}.
int player_tostring(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "_id");
  lua_getfield(L, 1, "_ptype");
  lua_getfield(L, 1, "_team");
  std::string text = "{player|";
  append_quoted(L, 2, text);
  text += "-" + lua::to_text(L, 3) + "-" + lua::to_text(L, 4);
  if (lua_type(L, 3) != LUA_TSTRING || lua::to_view(L, 3) != "computer") {
    lua_getfield(L, 1, "_name");
    lua_getfield(L, 1, "_user_id");
    text += "|";
    append_quoted(L, 5, text);
    text += "|";
    append_quoted(L, 6, text);
  }
  text += "}";
  lua::push(L, text);
  return 1;
}

// The field name is a template argument, so it has to be an array with static storage like those
// below, not a string literal. The read honours the metatable: a field the player lacks gives the
// class default, or nil where the class has none, as for `_hero`.
template <const char* Field>
int get_field(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, Field);
  return 1;
}
constexpr char kTeam[] = "_team";
constexpr char kHero[] = "_hero";
constexpr char kHeroName[] = "_hero_name";
constexpr char kName[] = "_name";
constexpr char kTitle[] = "_title";
constexpr char kSlot[] = "_id";
constexpr char kProgress[] = "_loading_progress";

int player_get_team(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "_team");
  push_team(L, -1);
  return 1;
}

// The hero's unit id, or nothing without a hero.
std::optional<lua_Integer> hero_id(lua_State* L) {
  lua_getfield(L, 1, "_hero");
  std::optional<lua_Integer> id;
  if (is_unit(L, -1)) {
    // The raw read takes the unit's own `_id` only, nothing inherited through a metatable.
    lua_pushliteral(L, "_id");
    lua_rawget(L, -2);
    id = whole_at(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return id;
}

int player_set_hero_upper_body_facing(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const auto hero = hero_id(L);
  // The hero is tested before the facing argument, so without a hero the call logs and returns
  // even if that argument is bad; with one, a bad argument raises.
  if (!hero) {
    framework::log_line(L, host::Level::error, "设置上半身朝向失败，没有英雄");
    return 0;
  }
  const double facing = luaL_checknumber(L, 2);
  if (auto* host = objects(L)) host->set_hero_upper_body_facing(*hero, facing, lua_toboolean(L, 3));
  return 0;
}

int player_cancel_hero_upper_body_facing(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const auto hero = hero_id(L);
  if (!hero) {
    framework::log_line(L, host::Level::error, "取消上半身朝向失败，没有英雄");
    return 0;
  }
  // A missing time counts as 0.
  const double time = luaL_optnumber(L, 2, 0);
  if (auto* host = objects(L)) host->cancel_hero_upper_body_facing(*hero, time);
  return 0;
}

// Pushes the player's attribute `name`, or nil.
void push_attribute(lua_State* L, int player, const char* name) {
  lua_getfield(L, player, "_attribute");
  // A value that is not a table stays on top as it is, which is why the caller tests the result
  // for a number before using it.
  if (!lua_istable(L, -1)) return;
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

// Returns the time left and the whole time. The revival attribute is a moment on the framework's
// timer clock, not a duration: with revival at 12000, a whole time of 5000 and the clock at 9000,
// the results are 3000 and 5000. A moment already past gives 0 for the first.
int player_get_hero_reborn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  push_attribute(L, 1, "复活时间上限");
  const double whole_time = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
  // Written as a negated comparison so that NaN also ends here, with 0 and 0.
  if (!(whole_time > 0)) {
    lua_pushinteger(L, 0);
    lua_pushinteger(L, 0);
    return 2;
  }
  push_attribute(L, 1, "复活时间");
  const double revival = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
  const double remaining = revival - static_cast<double>(framework::timers::now(L));
  lua::push_number(L, remaining > 0 ? remaining : 0);
  // Index 2 is the whole time pushed first, provided the method was called with the player alone.
  lua_pushvalue(L, 2);
  return 2;
}

// Pushes prefix + the field's text + ".png".
template <const char* Field, const char* Prefix>
int image_of(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, Field);
  // An icon field "a1" gives "image/LoadingHead/a1.png".
  lua::push(L, std::string(Prefix) + lua::to_text(L, -1) + ".png");
  return 1;
}
constexpr char kIcon[] = "_user_icon";
constexpr char kBorder[] = "_user_border";
constexpr char kIconFolder[] = "image/LoadingHead/";
constexpr char kBorderFolder[] = "image/LoadingHeadBox/";

int player_get(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Makes sure index 2 exists: a call without a name looks up nil, which a raw read answers with
  // nil and no error.
  lua_settop(L, 2);
  lua_getfield(L, 1, "_attribute");
  if (!lua_istable(L, -1)) return 0;
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  return 1;
}

// By type name: "user" is a human, "ai" and "computer" are themselves,
// anything else none.
const char* controller_of(lua_State* L) {
  lua_getfield(L, 1, "_ptype");
  const std::string_view type = lua_type(L, -1) == LUA_TSTRING ? lua::to_view(L, -1) : "";
  // The results are string literals, so the pointer stays valid after the type string is popped.
  // "ob" and "unknow" both end up as "none".
  const char* controller = type == "user"       ? "human"
                           : type == "ai"       ? "ai"
                           : type == "computer" ? "computer"
                                                : "none";
  lua_pop(L, 1);
  return controller;
}

int player_controller(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushstring(L, controller_of(L));
  return 1;
}

int player_game_state(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Wrapped in a view to compare the text; comparing the two pointers would not be reliable. An
  // observer gets "none" here even while online.
  if (std::string_view(controller_of(L)) == "none") {
    lua_pushliteral(L, "none");
    return 1;
  }
  lua_getfield(L, 1, "_online");
  lua_pushstring(L, lua_toboolean(L, -1) ? "online" : "offline");
  return 1;
}

int player_event(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Brings the call to exactly three values, the player and two more, before event_register reads
  // the same stack.
  lua_settop(L, 3);
  return framework::events::event_register(L);
}

// Holds `__tostring` beside the plain methods because the class table is both the metatable of the
// players and their `__index`.
const luaL_Reg kMethods[] = {
    {"__tostring", lua::fn<player_tostring>},
    {"get_team_id", lua::fn<get_field<kTeam>>},
    {"get_team", lua::fn<player_get_team>},
    {"get_hero", lua::fn<get_field<kHero>>},
    {"set_hero_upper_body_facing", lua::fn<player_set_hero_upper_body_facing>},
    {"cancel_hero_upper_body_facing", lua::fn<player_cancel_hero_upper_body_facing>},
    {"get_hero_name", lua::fn<get_field<kHeroName>>},
    {"get_hero_reborn", lua::fn<player_get_hero_reborn>},
    {"user_name", lua::fn<get_field<kName>>},
    {"user_title", lua::fn<get_field<kTitle>>},
    {"user_icon", lua::fn<image_of<kIcon, kIconFolder>>},
    {"user_border", lua::fn<image_of<kBorder, kBorderFolder>>},
    {"get", lua::fn<player_get>},
    {"get_slot_id", lua::fn<get_field<kSlot>>},
    {"controller", lua::fn<player_controller>},
    {"game_state", lua::fn<player_game_state>},
    {"loading_progress", lua::fn<get_field<kProgress>>},
    {"event_notify", lua::fn<notify_on_object>},
    {"event", lua::fn<player_event>},
    {nullptr, nullptr},
};

// ---- host callbacks ------------------------------------------------------------

void notify(lua_State* L, int player, const char* name, int nargs) {
  // `player` may be a stack index or, as in take_hero, an upvalue index. The `nargs` values on top
  // are the event's arguments.
  raise_on(L, false, player, name, nargs);
}

// The hero step, a frame after "英雄ID", when the host has given the hero
// unit's data. Upvalues: 1 the player, 2 the hero's unit id. The hero name
// is the hero unit's own name, or without one the unit data name whose
// type id is the value.
int take_hero(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  const int player = lua_upvalueindex(1);
  // An id that is not a whole number leads to a nil hero: the fields are still overwritten and the
  // event is still raised.
  const auto id = whole_at(L, lua_upvalueindex(2));
  if (id) push_unit(L, *id);
  else lua_pushnil(L);
  const int hero = lua_gettop(L);
  if (lua_istable(L, hero)) {
    lua_pushliteral(L, "_name");
    lua_rawget(L, hero);
  } else {
    lua_pushnil(L);
  }
  if (lua_type(L, -1) != LUA_TSTRING) {
    lua_pop(L, 1);
    push_unit_name(L, lua_upvalueindex(2));
  }
  // Both fields are written before the event, so a handler that calls get_hero or get_hero_name
  // sees the new hero.
  lua_setfield(L, player, "_hero_name");
  lua_pushvalue(L, hero);
  lua_setfield(L, player, "_hero");
  lua_pushvalue(L, player);
  lua_pushvalue(L, hero);
  notify(L, player, "玩家-改变英雄", 2);
  return 0;
}

// Stores one changed attribute (name at `name`, value at `value`) of the
// player at `player` and raises its event.
void attribute_changed(lua_State* L, int player, int name, int value) {
  // The view stays valid through the event calls because the name remains on the stack at `name`.
  const std::string_view attribute = lua::to_view(L, name);
  if (attribute == "英雄ID") {
    framework::log_line(L, host::Level::info, "sync player hero id:\t" + lua::to_text(L, value));
    // Hands take_hero to the timer with the player and this value as upvalues. Two changes in
    // quick succession therefore make two closures, each with its own id.
    lua_pushcfunction(L, lua::fn<framework::timers::next>);
    lua_pushvalue(L, player);
    lua_pushvalue(L, value);
    lua_pushcclosure(L, lua::fn<take_hero>, 2);
    lua_call(L, 1, 0);
  } else if (attribute == "英雄类型" || attribute == "复活时间") {
  } else if (attribute == "队伍") {
    // The team is held twice, in `_attribute` and in `_team`. The getters read `_team`, so it must
    // be updated before the event goes out.
    lua_pushvalue(L, value);
    lua_setfield(L, player, "_team");
    lua_pushvalue(L, player);
    push_team(L, value);
    notify(L, player, "玩家-改变队伍", 2);
  } else if (attribute == "复活时间上限") {
    lua_pushvalue(L, player);
    // The upper limit of the revival time doubles as the life signal: 0 means the hero is alive
    // again, any other value that it died. The revival time itself raises no event and is only
    // stored.
    const bool alive = lua_type(L, value) == LUA_TNUMBER && lua_tonumber(L, value) == 0;
    notify(L, player, alive ? "玩家-英雄复活" : "玩家-英雄死亡", 1);
  } else {
    lua_pushvalue(L, player);
    lua_pushvalue(L, name);
    lua_pushvalue(L, value);
    notify(L, player, "玩家-属性变化", 3);
  }
}

// Updates the player at `player` from the map at `map` (number -> value),
// in ascending number order.
void update_player(lua_State* L, int player, int map) {
  const int top = lua_gettop(L);
  push_names(L);
  const int names = top + 1;
  std::vector<std::pair<double, int>> numbers;  // number, its position in `keys`
  lua_newtable(L);
  const int keys = top + 2;
  lua_pushnil(L);
  // The keys are copied out first because the handlers called further down may change tables, and
  // lua_next does not allow new keys in the table being walked.
  while (lua_next(L, map) != 0) {
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TNUMBER) {
      // The double serves for sorting only. The original key is kept in `keys`, so the later
      // lookups use the exact Lua value.
      numbers.emplace_back(lua_tonumber(L, -1), static_cast<int>(numbers.size() + 1));
      lua_pushvalue(L, -1);
      lua_rawseti(L, keys, numbers.back().second);
    }
  }
  std::stable_sort(numbers.begin(), numbers.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [number, position] : numbers) {
    // Clears what the previous round left, which is what lets the `continue` lines below leave
    // values on the stack and keeps the fixed positions right.
    lua_settop(L, keys);
    lua_rawgeti(L, keys, position);
    const int key = keys + 1;
    lua_pushvalue(L, key);
    // Numbers without a name in the constant data are skipped without a trace.
    if (lua_rawget(L, names) != LUA_TSTRING) continue;
    const int name = keys + 2;
    lua_pushvalue(L, key);
    lua_rawget(L, map);
    const int value = keys + 3;
    // Fetched anew in each round, since a handler of the previous change may have replaced the
    // table.
    lua_getfield(L, player, "_attribute");
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setfield(L, player, "_attribute");
    }
    const int attributes = keys + 4;
    lua_pushvalue(L, name);
    // An attribute with no value yet counts as 0, so a first value of 0 is no change. With {[7]=3,
    // [2]=0} on a fresh player, number 2 comes first and raises nothing, then 7 is stored and
    // announced.
    if (lua_rawget(L, attributes) == LUA_TNIL) {
      lua_pop(L, 1);
      lua_pushinteger(L, 0);
    }
    if (lua_rawequal(L, -1, value)) continue;
    lua_pushvalue(L, name);
    lua_pushvalue(L, value);
    // Stored before attribute_changed runs, so handlers already read the new value through `get`.
    lua_rawset(L, attributes);
    attribute_changed(L, player, name, value);
  }
  lua_settop(L, top);
}

// Pushes the player of the slot at `slot`, or nil.
void push_player_at(lua_State* L, int slot) {
  // Anything but a whole number, such as nil or "1", gives nil without a lookup.
  const auto number = whole_at(L, slot);
  if (number) push_player(L, *number);
  else lua_pushnil(L);
}

int on_player_attributes_changed(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_newtable(L);  // the slots, taken first
  lua_Integer count = 0;
  lua_pushnil(L);
  // Takes a copy of the slots for the same reason as update_player: event handlers run in the loop
  // below. The slots are handled in table order, which is not sorted.
  while (lua_next(L, 1) != 0) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_rawseti(L, 2, ++count);
  }
  for (lua_Integer i = 1; i <= count; ++i) {
    // Resets the stack so that 3 is always the slot, 4 the player and 5 its map of changes. Slots
    // without a player, or without a table of changes, are passed over.
    lua_settop(L, 2);
    lua_rawgeti(L, 2, i);
    push_player_at(L, 3);
    if (lua_isnil(L, 4)) continue;
    lua_pushvalue(L, 3);
    if (lua_rawget(L, 1) != LUA_TTABLE) continue;
    update_player(L, 4, 5);
  }
  return 0;
}

// (slot, progress in percent)
int on_loading_progress_notify(lua_State* L) {
  lua_settop(L, 2);
  const double progress = luaL_checknumber(L, 2);
  push_player_at(L, 1);
  if (lua_isnil(L, -1)) return 0;
  // Stored as a fraction: 50 percent becomes 0.5. No event is raised for it.
  lua_pushnumber(L, progress / 100);
  lua_setfield(L, -2, "_loading_progress");
  return 0;
}

// (slot, user id, user name, a fourth value, online flag)
int on_slot_state_change(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 5);
  const bool online = lua_toboolean(L, 5);
  push_player_at(L, 1);
  if (lua_isnil(L, -1)) return 0;
  const int player = lua_gettop(L);
  lua_getfield(L, player, "_online");
  const bool was = lua_toboolean(L, -1);
  lua_pop(L, 1);
  // Only a real change goes on, so a repeated message raises no second event. A missing flag
  // counts as offline.
  if (was == online) return 0;
  lua_pushboolean(L, online);
  lua_setfield(L, player, "_online");
  lua_pushvalue(L, player);
  notify(L, player, online ? "玩家-重连" : "玩家-断线", 1);
  return 0;
}

const luaL_Reg kCallbacks[] = {
    {"on_player_attributes_changed", lua::fn<on_player_attributes_changed>},
    {"on_loading_progress_notify", lua::fn<on_loading_progress_notify>},
    {"on_slot_state_change", lua::fn<on_slot_state_change>},
    {nullptr, nullptr},
};

// ---- members of base ---------------------------------------------------------

int base_player(lua_State* L) {
  lua_settop(L, 1);
  push_player_at(L, 1);
  return 1;
}

// The iterator of each_player. Upvalues: 1 the type name or nil, 2 the
// next slot.
int each_player_step(lua_State* L) {
  // Starts at the slot kept in upvalue 2 and ends at the first slot without a player. With slots
  // 0, 1 and 3 it yields 0 and 1, so a gap ends the walk; players of another type are merely
  // stepped over.
  for (lua_Integer slot = lua_tointeger(L, lua_upvalueindex(2));; ++slot) {
    push_player(L, slot);
    if (lua_isnil(L, -1)) return 1;
    bool wanted = true;
    if (!lua_isnil(L, lua_upvalueindex(1))) {
      lua_getfield(L, -1, "_ptype");
      wanted = lua_rawequal(L, -1, lua_upvalueindex(1));
      lua_pop(L, 1);
    }
    if (wanted) {
      // Remembers the slot after this one, since the loop's own counter is lost when the function
      // returns.
      lua_pushinteger(L, slot + 1);
      lua_replace(L, lua_upvalueindex(2));
      return 1;
    }
    lua_pop(L, 1);
  }
}

int base_each_player(lua_State* L) {
  lua_settop(L, 1);
  // Building here makes a bad player setting raise at the each_player call and not at the first
  // step of the loop.
  push_players(L);  // built on the first call
  lua_pop(L, 1);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, lua::fn<each_player_step>, 2);
  return 1;
}

// The local user's player: every player of the settings of type "user"
// is searched, in slot order, so a gap in the slots hides none.
int base_local_player(lua_State* L) {
  push_local_player(L);
  // With no local player the caller gets no value at all, where push_local_player leaves nil.
  return lua_isnil(L, -1) ? 0 : 1;
}

}  // namespace

void push_local_player(lua_State* L) {
  const int top = lua_gettop(L);
  if (framework::push_kept(L, &kLocalKey)) {
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
  }
  auto* host = objects(L);
  const auto own = host ? host->own_player_info() : std::nullopt;
  // This nil is not kept, so a later call asks the host again and can succeed once the user is
  // known.
  if (!own || !own->user_id) {
    lua_pushnil(L);
    return;
  }
  for (const auto& setting : player_settings(L)) {
    push_player(L, setting.slot);
    const int player = lua_gettop(L);
    lua_getfield(L, player, "_ptype");
    lua_getfield(L, player, "_user_id");
    // The id alone is not enough: a player whose type is not "user" is passed over even if the ids
    // match.
    const bool user = lua_type(L, -2) == LUA_TSTRING && lua::to_view(L, -2) == "user";
    const auto id = whole_at(L, -1);
    lua_settop(L, player);
    if (user && id && *id == *own->user_id) {
      framework::keep(L, &kLocalKey);  // the player stays on top, at top + 1
      return;
    }
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  lua_pushnil(L);
}

namespace {

void push_player_class(lua_State* L) {
  // False means the class was filled earlier and is already on top, so the defaults are set just
  // once.
  if (!framework::push_kept_metatable(L, kClass)) return;
  luaL_setfuncs(L, kMethods, 0);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  // What a player reads where it has no value of its own.
  lua_pushliteral(L, "player");
  lua_setfield(L, -2, "type");
  lua_pushinteger(L, -1);
  // These defaults are reached through `__index`; a raw read on a player does not see them.
  lua_setfield(L, -2, "_id");
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "_user_id");
  lua_pushliteral(L, "unknow");
  lua_setfield(L, -2, "_ptype");
  for (const char* text : {"_name", "_title", "_user_icon", "_user_border", "_hero_name"}) {
    lua_pushliteral(L, "");
    lua_setfield(L, -2, text);
  }
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "_online");
  for (const char* number : {"_loading_progress", "_vip_level"}) {
    lua_pushinteger(L, 0);
    lua_setfield(L, -2, number);
  }
}

}  // namespace

std::vector<PlayerSetting> player_settings(lua_State* L) {
  std::vector<PlayerSetting> settings;
  const int top = lua_gettop(L);
  // Any missing step leaves the list empty without an error, while a malformed entry raises in
  // read_setting. The settop below cleans up for every way out of this test.
  if (push_data_table(L, "config") && lua_istable(L, -1) &&
      lua_getfield(L, -1, "player_setting") == LUA_TTABLE) {
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
      settings.push_back(read_setting(L));
      lua_pop(L, 1);
    }
  }
  lua_settop(L, top);
  // lua_next gives no fixed order, so the sort is what makes building and the local-player search
  // run by slot.
  std::sort(settings.begin(), settings.end(),
            [](const PlayerSetting& a, const PlayerSetting& b) { return a.slot < b.slot; });
  return settings;
}

void build_players(lua_State* L) {
  // Builds ahead of the first lookup; the config data has to be available by then.
  push_players(L);
  lua_pop(L, 1);
}

void push_player(lua_State* L, lua_Integer slot) {
  push_players(L);
  // A slot without a player gives nil; the remove then drops the table of players from beneath the
  // result.
  lua_rawgeti(L, -1, slot);
  lua_remove(L, -2);
}

int open_player(lua_State* L) {
  lua_pushcfunction(L, lua::fn<base_player>);
  // set_base_member leaves the function on the stack, hence the pop after each one.
  framework::set_base_member(L, "player");
  lua_pop(L, 1);
  lua_pushcfunction(L, lua::fn<base_each_player>);
  framework::set_base_member(L, "each_player");
  lua_pop(L, 1);
  lua_pushcfunction(L, lua::fn<base_local_player>);
  framework::set_base_member(L, "local_player");
  lua_pop(L, 1);
  framework::set_game_callbacks(L, kCallbacks);
  // The module's value is the class table itself. No player is built at this point.
  push_player_class(L);
  return 1;
}

}  // namespace game
