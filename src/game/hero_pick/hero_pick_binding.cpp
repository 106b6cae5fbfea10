/*
 * Connects the host's hero pick with scripts. The start callback decodes a JSON record, builds the
 * hero list, sets the deadline and the random flag, and only then raises events, so handlers
 * already see the new state. Later callbacks turn clicks and picks into player events or move the
 * deadline. In the other direction, the functions of `select_hero` turn a hero name into a unit
 * type id for the host, or read the kept list and PickState.
 */
#include "game/hero_pick/hero_pick_binding.hpp"

#include <optional>
#include <string>

#include "framework/base_table.hpp"
#include "framework/json/json.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "game/array/array_binding.hpp"
#include "game/player/player_binding.hpp"
#include "game/support/object_events.hpp"
#include "game/table/table_binding.hpp"
#include "game/utility/utility_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

// The stack slots a callback may use at most, its calls out included.
constexpr int kStackRoom = 48;

// Its address is the key under which the list is kept; the value is not used.
const char kListKey = 0;  // the hero list

// The pick's timer and random choice, one per state.
struct PickState {
  // An absolute time, empty until the first start or confirmation sets it.
  std::optional<double> target_ms;  // on the framework clock
  bool show_random = false;
};

PickState& pick(lua_State* L) { return host::ScriptState::of(L).data<PickState>(); }

host::GameObjects* objects(lua_State* L) { return host::ScriptState::of(L).services().objects; }

// Accepts numbers with a whole value only: 3 and 3.0 give 3, while 3.5 and the text "3" give
// nothing.
std::optional<lua_Integer> whole_at(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TNUMBER) return std::nullopt;
  int whole = 0;
  const lua_Integer value = lua_tointegerx(L, index, &whole);
  if (!whole) return std::nullopt;
  return value;
}

// Pushes the hero list, an array whose default is the empty text.
void push_list(lua_State* L) {
  // The list is made on first use, so scripts get an empty array before any pick has started.
  if (framework::push_kept(L, &kListKey)) return;
  lua_pushliteral(L, "");
  push_new_array(L, -1);
  lua_remove(L, -2);
  framework::keep(L, &kListKey);
}

// Pushes the hero name of the type id at `type_id`, or the empty text.
void push_hero_name(lua_State* L, int type_id) {
  push_unit_name(L, type_id);
  if (lua_type(L, -1) != LUA_TSTRING) {
    lua_pop(L, 1);
    lua_pushliteral(L, "");
  }
}

// The UnitTypeID of the unit data row named by the value at `name`.
std::optional<lua_Integer> type_id_of(lua_State* L, int name) {
  name = lua_absindex(L, name);
  const int top = lua_gettop(L);
  std::optional<lua_Integer> id;
  // Anything but text is refused before the lookup. A missing row or a row without a whole
  // UnitTypeID also gives nothing.
  if (lua_type(L, name) == LUA_TSTRING && push_data_table(L, "unit") && lua_istable(L, -1)) {
    lua_pushvalue(L, name);
    if (lua_gettable(L, -2) == LUA_TTABLE) {
      lua_getfield(L, -1, "UnitTypeID");
      id = whole_at(L, -1);
    }
  }
  // Drops whatever the lookups left, so callers find the stack as it was on each path.
  lua_settop(L, top);
  return id;
}

// Raises `event` (player of the slot at `slot`, the name of the type id at
// `type_id`) on the player; nothing without a player.
void raise_on_player(lua_State* L, int slot, int type_id, const char* event, bool log) {
  // Both indices may be relative to the top, so they are fixed before anything is pushed.
  slot = lua_absindex(L, slot);
  type_id = lua_absindex(L, type_id);
  const auto number = whole_at(L, slot);
  if (!number) return;
  push_player(L, *number);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  const int player = lua_gettop(L);
  push_hero_name(L, type_id);
  if (log) {
    framework::log_line(L, host::Level::info,
                        std::string(event) + "\t" + lua::to_text(L, player) + "\t" +
                            std::string(lua::to_view(L, -1)));
  }
  // The event takes the player and the hero name as its two arguments. A copy of the player goes
  // below the name, and the first one stays in its slot as the target.
  lua_pushvalue(L, player);
  lua_insert(L, -2);
  raise_on(L, false, player, event, 2);
  lua_pop(L, 1);
}

// Raises `event` for each entry {slot_id, hero_id} of the list `field` of
// the record at `record`.
void replay(lua_State* L, int record, const char* field, const char* event) {
  const int top = lua_gettop(L);
  if (lua_getfield(L, record, field) == LUA_TTABLE) {
    const int list = top + 1;
    const lua_Unsigned length = lua_rawlen(L, list);
    for (lua_Unsigned i = 1; i <= length; ++i) {
      // Clears the previous entry and its fields, so a long list does not grow the stack; this
      // also covers entries skipped by `continue`.
      lua_settop(L, list);
      if (lua_rawgeti(L, list, static_cast<lua_Integer>(i)) != LUA_TTABLE) continue;
      lua_getfield(L, -1, "slot_id");
      lua_getfield(L, -2, "hero_id");
      raise_on_player(L, -2, -1, event, false);
    }
  }
  lua_settop(L, top);
}

// ---- host callbacks ----------------------------------------------------------

// (JSON text of the start record)
int on_pick_start(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  framework::json::decode(L, lua::check_view(L, 1));
  // Leaves the text at 1 and the decoded record at 2, where the steps below and both replays read
  // it.
  lua_settop(L, 2);
  luaL_checktype(L, 2, LUA_TTABLE);
  const int record = 2;
  // A new list, so no name of an earlier start stays.
  lua_pushliteral(L, "");
  push_new_array(L, -1);
  const int list = lua_gettop(L);
  lua_Integer count = 0;
  if (lua_getfield(L, record, "available_hero_list") == LUA_TTABLE) {
    const int heroes = lua_gettop(L);
    const lua_Unsigned length = lua_rawlen(L, heroes);
    for (lua_Unsigned i = 1; i <= length; ++i) {
      // Entries count even when they are malformed or have no unit name, so positions match the
      // host's list. With three heroes and no name for the second, 1 and 3 are set and 2 reads as
      // the empty text.
      ++count;
      if (lua_rawgeti(L, heroes, static_cast<lua_Integer>(i)) == LUA_TTABLE) {
        lua_getfield(L, -1, "hero_id");
        push_unit_name(L, -1);
        if (lua_type(L, -1) == LUA_TSTRING) {
          lua_pushvalue(L, -1);
          lua_seti(L, list, count);
        }
        lua_pop(L, 2);
      }
      lua_pop(L, 1);
    }
  }
  lua_settop(L, list);
  // The length is set explicitly because unnamed heroes at the end of the list were never stored.
  lua_pushinteger(L, count);
  framework::call_method(L, list, "set_len", 1);
  // The list is kept only once complete; an error before this point leaves the previous one in
  // place.
  framework::keep(L, &kListKey);
  lua_pop(L, 1);

  auto& state = pick(L);
  lua_getfield(L, record, "pick_time");
  const double seconds = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
  // The seconds become a deadline in milliseconds: with the clock at 5000 and a pick_time of 30,
  // the target is 35000. A missing pick_time counts as 0 and ends the timer at once.
  state.target_ms = seconds * 1000 + static_cast<double>(framework::timers::now(L));
  lua_getfield(L, record, "random_type");
  state.show_random = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == 1;
  lua_settop(L, record);
  raise_on_facade(L, "游戏-选择英雄", 0);
  // Clicks and picks already in the record are raised after the start event, so its handlers can
  // prepare for them.
  replay(L, record, "click_hero_notify", "选择英雄-点击");
  replay(L, record, "pick_hero_notify", "选择英雄-选择");
  return 0;
}

int on_click_notify(lua_State* L) {
  // Missing arguments become nil, and without a whole slot number no event is raised.
  lua_settop(L, 2);
  raise_on_player(L, 1, 2, "选择英雄-点击", false);
  return 0;
}

int on_pick_notify(lua_State* L) {
  lua_settop(L, 2);
  raise_on_player(L, 1, 2, "选择英雄-选择", true);
  return 0;
}

int on_all_confirmed(lua_State* L) {
  const double seconds = luaL_checknumber(L, 1);
  // The confirmation replaces the pick deadline with a new one, counted from now; the hero list
  // and the random flag stay.
  pick(L).target_ms = seconds * 1000 + static_cast<double>(framework::timers::now(L));
  raise_on_facade(L, "游戏-选择英雄完成", 0);
  return 0;
}

const luaL_Reg kCallbacks[] = {
    {"on_hero_pick_start_notify", lua::fn<on_pick_start>},
    {"on_select_hero_click_hero_notify", lua::fn<on_click_notify>},
    {"on_select_hero_pick_notify", lua::fn<on_pick_notify>},
    {"on_select_hero_pick_all_confirmed_notify", lua::fn<on_all_confirmed>},
    {nullptr, nullptr},
};

// ---- the functions of select_hero (1: the member itself) --------------------

int hero_list(lua_State* L) {
  // Returns the kept array itself, not a copy. The next start keeps a new array, so a script that
  // holds on to this one would see old heroes.
  push_list(L);
  return 1;
}

int select_hero(lua_State* L) {
  lua_settop(L, 2);
  const auto id = type_id_of(L, 2);
  // An unknown name is ignored without an error, and so is the call when the state has no game
  // objects service.
  if (!id) return 0;
  if (auto* host = objects(L)) host->pick_hero(*id, false);
  return 0;
}

int click_hero(lua_State* L) {
  lua_settop(L, 2);
  const auto id = type_id_of(L, 2);
  if (!id) return 0;
  if (auto* host = objects(L)) host->click_hero(*id, 0);
  return 0;
}

int click_random_hero(lua_State* L) {
  // No name is looked up; -1 goes to the host in place of a type id.
  if (auto* host = objects(L)) host->click_hero(-1, 0);
  return 0;
}

int show_timer(lua_State* L) {
  const auto& state = pick(L);
  if (!state.target_ms) {
    lua_pushnumber(L, 0.0);
    return 1;
  }
  // The time left is worked out on each call and never falls below zero. With a target of 35000
  // and the clock at 12500, the result is 22.5 seconds.
  const double left = *state.target_ms - static_cast<double>(framework::timers::now(L));
  lua_pushnumber(L, left > 0 ? left / 1000 : 0.0);
  return 1;
}

int show_hero(lua_State* L) {
  lua_settop(L, 2);
  type_id_of(L, 2);  // looked up; a preview is the host's
  return 0;
}

int show_random(lua_State* L) {
  lua_pushboolean(L, pick(L).show_random);
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"hero_list", lua::fn<hero_list>},
    {"select_hero", lua::fn<select_hero>},
    {"click_hero", lua::fn<click_hero>},
    {"click_random_hero", lua::fn<click_random_hero>},
    {"show_timer", lua::fn<show_timer>},
    {"show_hero", lua::fn<show_hero>},
    {"show_random", lua::fn<show_random>},
    {nullptr, nullptr},
};

}  // namespace

int open_hero_pick(lua_State* L) {
  // Makes the list while the module loads, before the callbacks are registered.
  push_list(L);
  lua_pop(L, 1);
  framework::set_game_callbacks(L, kCallbacks);
  lua_createtable(L, 0, 7);
  lua::set_functions(L, kFunctions);
  framework::set_base_member(L, "select_hero");
  return 1;
}

}  // namespace game
