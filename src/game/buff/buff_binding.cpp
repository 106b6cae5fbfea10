/*
 * Turns the host's attach, update and detach callbacks for statuses into script objects and
 * events. The callbacks and the global `zu_buff` all go through push_buff, which maps the name
 * hash to a name and finds or makes the one object at unit.buff[name][index], so they share its
 * state. Attach and update write times and stack into that object before raising events, so
 * handlers read current values. The times are kept in milliseconds and handed to scripts in
 * seconds.
 */
#include "game/buff/buff_binding.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/timer/timer_binding.hpp"
#include "game/support/object_events.hpp"
#include "game/table/table_binding.hpp"
#include "game/unit/unit_binding.hpp"
#include "host/name_hash.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

// The stack slots a callback may use at most, its calls out included.
constexpr int kStackRoom = 48;

const char kClass[] = "buff";
const char kNamesKey = 0;  // name hash -> buff name

std::optional<lua_Integer> whole_at(lua_State* L, int index) {
  // The type test comes first because lua_tointegerx would also convert numeric text; 3.0 passes
  // as 3, and 3.5 gives nothing.
  if (lua_type(L, index) != LUA_TNUMBER) return std::nullopt;
  int whole = 0;
  const lua_Integer value = lua_tointegerx(L, index, &whole);
  if (!whole) return std::nullopt;
  return value;
}

// Pushes the map of name hashes of the buff data table, made on first use;
// of two names with one hash the first in byte order wins.
void push_names(lua_State* L) {
  if (framework::push_kept(L, &kNamesKey)) return;
  std::vector<std::string> names;
  if (push_data_table(L, "buff") && lua_istable(L, -1)) {
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
      lua_pop(L, 1);
      if (lua_type(L, -1) == LUA_TSTRING) names.emplace_back(lua::to_view(L, -1));
    }
  }
  lua_pop(L, 1);
  // lua_next visits keys in no set order, so without the sort the winner of a hash clash could
  // vary.
  std::sort(names.begin(), names.end());
  lua_newtable(L);
  for (const auto& name : names) {
    const auto hash = static_cast<lua_Integer>(host::name_hash(name));
    if (lua_rawgeti(L, -1, hash) == LUA_TNIL) {
      lua::push(L, name);
      lua_rawseti(L, -3, hash);
    }
    lua_pop(L, 1);
  }
  // The map is kept even when empty and is not rebuilt here, so the buff data has to be in place
  // before the first lookup.
  framework::keep(L, &kNamesKey);
}

// ---- methods ----------------------------------------------------------------

double number_field(lua_State* L, const char* field) {
  lua_getfield(L, 1, field);
  const double value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
  lua_pop(L, 1);
  return value;
}

int buff_tostring(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "_name");
  lua_getfield(L, 1, "_index");
  // Slots 2 and 3 hold the name and index because tostring passes the object as the sole argument;
  // the result reads {buff|name-index} <- owner.
  std::string text = "{buff|" + lua::to_text(L, 2) + "-" + lua::to_text(L, 3) + "} <- ";
  lua_getfield(L, 1, "_owner");
  text += lua_isnil(L, -1) ? std::string("{未知}") : lua::to_text(L, -1);
  lua::push(L, text);
  return 1;
}

// With the field name as a template argument, each getter is a plain function that fits the method
// table.
template <const char* Field>
int buff_field(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, Field);
  return 1;
}
constexpr char kName[] = "_name";
constexpr char kOwner[] = "_owner";
constexpr char kStack[] = "_stack";

int buff_get_remaining(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // `_target_clock` is an end time: 2500 ms left at clock 10000 stores 12500, so at 11000 this
  // gives 1.5 seconds, and from 12500 on it gives 0.
  const double left = number_field(L, "_target_clock") - static_cast<double>(framework::timers::now(L));
  lua::push_number(L, (left > 0 ? left : 0) / 1000);
  return 1;
}

int buff_get_time(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua::push_number(L, number_field(L, "_total_clock") / 1000);
  return 1;
}

int buff_event(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  return framework::events::event_register(L);
}

const luaL_Reg kMethods[] = {
    {"__tostring", lua::fn<buff_tostring>},
    {"get_name", lua::fn<buff_field<kName>>},
    {"get_remaining", lua::fn<buff_get_remaining>},
    {"get_time", lua::fn<buff_get_time>},
    {"get_owner", lua::fn<buff_field<kOwner>>},
    {"get_stack", lua::fn<buff_field<kStack>>},
    {"event_notify", lua::fn<notify_on_object>},
    {"event", lua::fn<buff_event>},
    {nullptr, nullptr},
};

// The metatable is its own `__index`, so objects find the methods there, and its zero clocks serve
// until set_times stores values in the object. It is filled once, when push_kept_metatable returns
// true.
void push_class(lua_State* L) {
  if (!framework::push_kept_metatable(L, kClass)) return;
  luaL_setfuncs(L, kMethods, 0);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  lua_pushliteral(L, "buff");
  lua_setfield(L, -2, "type");
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "_target_clock");
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "_total_clock");
}

// Pushes the buff of (unit id, hash, index) at 1..3 as zu_buff gives it,
// or nil.
void push_buff(lua_State* L) {
  // A lookup with a known hash adds the object to the unit's map when it is missing. Exactly one
  // value is left above the old top, the buff or nil, and callers rely on this for their fixed
  // slots: 7 after six arguments, 4 after three.
  const int top = lua_gettop(L);
  const auto unit_id = whole_at(L, 1);
  const auto index = whole_at(L, 3);
  if (!unit_id || *unit_id == 0 || !index || lua_type(L, 2) != LUA_TNUMBER) {
    lua_pushnil(L);
    return;
  }
  // From here the slots above `top` are the name map, the name, the unit, its buff map, the map
  // for that name and the buff, in that order.
  push_names(L);
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (!lua_isstring(L, -1) || lua_type(L, -1) != LUA_TSTRING) {
    lua_settop(L, top);
    lua_pushnil(L);
    return;
  }
  const int name = top + 2;
  push_unit(L, *unit_id);
  const int unit = top + 3;
  lua_pushliteral(L, "buff");
  // Raw access looks at the unit's own field and bypasses any metatable.
  if (lua_rawget(L, unit) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushliteral(L, "buff");
    lua_pushvalue(L, -2);
    lua_rawset(L, unit);
  }
  const int buffs = top + 4;
  lua_pushvalue(L, name);
  if (lua_rawget(L, buffs) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, name);
    lua_pushvalue(L, -2);
    lua_rawset(L, buffs);
  }
  const int of_name = top + 5;
  if (lua_rawgeti(L, of_name, *index) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_createtable(L, 0, 8);
    lua_pushvalue(L, unit);
    lua_setfield(L, -2, "_owner");
    lua_pushvalue(L, name);
    lua_setfield(L, -2, "_name");
    lua_pushinteger(L, *index);
    lua_setfield(L, -2, "_index");
    lua_pushvalue(L, 2);
    lua_setfield(L, -2, "hash");
    push_class(L);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawseti(L, of_name, *index);
  }
  lua_replace(L, top + 1);
  lua_settop(L, top + 1);
}

int zu_buff(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 3);
  push_buff(L);
  return 1;
}

// Sets the times (remaining at 5, total at 4) of the buff at `buff`;
// negative values are ignored.
void set_times(lua_State* L, int buff) {
  // Both numbers are read before either is stored, so a bad argument raises with the times
  // unchanged.
  const double total = luaL_checknumber(L, 4);
  const double remaining = luaL_checknumber(L, 5);
  if (remaining >= 0) {
    lua::push_number(L, static_cast<double>(framework::timers::now(L)) + remaining);
    lua_setfield(L, buff, "_target_clock");
  }
  if (total >= 0) {
    lua::push_number(L, total);
    lua_setfield(L, buff, "_total_clock");
  }
}

// Sends the count stored in the buff, so set_stack has to run first. The buff's event comes before
// its owner's.
void raise_stack_events(lua_State* L, int buff) {
  lua_pushvalue(L, buff);
  lua_getfield(L, buff, "_stack");
  raise_on(L, false, buff, "状态-改变层数", 2);
  lua_getfield(L, buff, "_owner");
  const int unit = lua_gettop(L);
  lua_pushvalue(L, unit);
  lua_pushvalue(L, buff);
  raise_on(L, true, unit, "状态-更新层数", 2);
  lua_pop(L, 1);
}

// Stores the stack count at 6; returns whether it changed.
bool set_stack(lua_State* L, int buff) {
  const double stack = luaL_checknumber(L, 6);
  if (stack < 0) return false;
  lua_getfield(L, buff, "_stack");
  // On a fresh buff `_stack` is nil, so even a first count of 0 is a change.
  const bool same = lua_rawequal(L, -1, 6);
  lua_pop(L, 1);
  if (same) return false;
  lua_pushvalue(L, 6);
  lua_setfield(L, buff, "_stack");
  return true;
}

// (unit id, hash, index, total ms, remaining ms, stack)
int on_buff_attached(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 6);
  push_buff(L);
  if (lua_isnil(L, 7)) return 0;
  const int buff = 7;
  set_times(L, buff);
  set_stack(L, buff);
  lua_getfield(L, buff, "_owner");
  const int unit = 8;
  lua_pushvalue(L, unit);
  lua_pushvalue(L, buff);
  raise_on(L, true, unit, "状态-获得", 2);
  // Both stack events follow every attach, with the callback's count.
  lua_pushvalue(L, buff);
  lua_pushvalue(L, 6);
  raise_on(L, false, buff, "状态-改变层数", 2);
  lua_pushvalue(L, unit);
  lua_pushvalue(L, buff);
  raise_on(L, true, unit, "状态-更新层数", 2);
  return 0;
}

int on_buff_update(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 6);
  push_buff(L);
  if (lua_isnil(L, 7)) return 0;
  set_times(L, 7);
  // New times alone raise no event, nor does a count that is negative or equal to the stored one.
  if (set_stack(L, 7)) raise_stack_events(L, 7);
  return 0;
}

// (unit id, hash, index)
int on_buff_detached(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 3);
  push_buff(L);
  if (lua_isnil(L, 4)) return 0;
  const int buff = 4;
  lua_getfield(L, buff, "_owner");
  const int unit = 5;
  lua_pushliteral(L, "buff");
  // Removal comes before the event, so a handler still receives the object but no longer finds it
  // in the unit's map; calling `zu_buff` there with the same values makes a new one.
  if (lua_rawget(L, unit) == LUA_TTABLE) {
    lua_getfield(L, buff, "_name");
    if (lua_rawget(L, -2) == LUA_TTABLE) {
      lua_getfield(L, buff, "_index");
      lua_pushnil(L);
      lua_rawset(L, -3);
    }
  }
  // The branches above leave different stack heights, so cut back to the unit before pushing the
  // event's arguments.
  lua_settop(L, unit);
  lua_pushvalue(L, unit);
  lua_pushvalue(L, buff);
  raise_on(L, true, unit, "状态-失去", 2);
  return 0;
}

const luaL_Reg kCallbacks[] = {
    {"on_buff_attached", lua::fn<on_buff_attached>},
    {"on_buff_detached", lua::fn<on_buff_detached>},
    {"on_buff_update", lua::fn<on_buff_update>},
    {nullptr, nullptr},
};

}  // namespace

int open_buff(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushliteral(L, "zu_buff");
  lua_pushcfunction(L, lua::fn<zu_buff>);
  // Set raw so that no metatable on the globals table is run.
  lua_rawset(L, -3);
  lua_pop(L, 1);
  framework::set_game_callbacks(L, kCallbacks);
  push_class(L);
  return 1;
}

}  // namespace game
