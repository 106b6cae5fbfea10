/*
 * Gives scripts one Lua table per host unit id and keeps it in step with what the host reports.
 * `push_unit` finds or makes that table in a weak map, and the visible table holds it strongly
 * from `on_unit_created` to `on_unit_destroyed`. The creation callback fills in name, owner,
 * actors and attributes, the attribute callback stores later values, and both raise their events
 * through `notify`. The methods read those fields, the data tables or, by `_id`, the host's object
 * service, which may be absent. Loops that run script code work from a list taken beforehand,
 * since that code may change the tables being walked.
 */
#include "game/unit/unit_binding.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/game/facade.hpp"
#include "framework/point/point_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "game/actor/actor_binding.hpp"
#include "game/eff/eff_binding.hpp"
#include "game/player/player_binding.hpp"
#include "game/support/object_events.hpp"
#include "game/table/table_binding.hpp"
#include "game/utility/utility_binding.hpp"
#include "host/script_state.hpp"
#include "host/value.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

// The stack slots a callback may use at most, its calls out included.
constexpr int kStackRoom = 48;

// Both `push_class` and `is_unit` use this name, so a unit is recognised only while the two agree
// on it.
const char kClass[] = "unit";
// The address of each of these constants is the key, not its value: all four hold 0 and still name
// four separate kept tables.
const char kUnitMapKey = 0;  // host id -> unit, weak values
const char kVisibleKey = 0;  // unit -> true while in view
const char kNamesKey = 0;    // host attribute number -> name
const char kInfoKey = 0;     // the record `unit_info` gives
const char kUnknown[] = "未知";

// In a skill's slot id the number counts thousands: `find_skill` adds 1000 times it to the index
// it is given.
constexpr std::pair<std::string_view, int> kSlotTypes[] = {
    {"英雄", 0}, {"物品", 1}, {"通用", 2}, {"隐藏", 3}, {"攻击", 4}};

// May be null, so each caller tests it and falls back to a default or does nothing.
host::GameObjects* objects(lua_State* L) { return host::ScriptState::of(L).services().objects; }

// With weak values a unit that no script holds and that is out of view can be collected; the next
// `push_unit` for its id then makes a fresh one with empty attributes, skills and buffs.
void push_units(lua_State* L) { framework::push_kept_table(L, &kUnitMapKey, "v"); }
void push_visible(lua_State* L) { framework::push_kept_table(L, &kVisibleKey, nullptr); }

// Declared ahead of its definition because `push_class` needs the table, while the table names
// functions that come further down.
extern const luaL_Reg kMethods[];

void push_class(lua_State* L) { framework::push_record_class(L, kClass, kMethods, "unit"); }

// The host id of the unit at `self`.
lua_Integer id_of(lua_State* L, int self) {
  // The raw read takes the id from the unit's own fields and never through its metatable. A table
  // without a whole number there raises an error, so callers can use the result unchecked.
  luaL_checktype(L, self, LUA_TTABLE);
  lua_pushliteral(L, "_id");
  lua_rawget(L, self);
  int whole = 0;
  const lua_Integer id = lua_tointegerx(L, -1, &whole);
  lua_pop(L, 1);
  if (!whole) luaL_error(L, "unit without a host id");
  return id;
}

// Pushes the reverse map of the constant table "单位属性", made on the first
// attribute update.
void push_names(lua_State* L) { push_constant_names(L, &kNamesKey, "单位属性"); }

// Pushes the unit's row of the unit data table, or nil.
void push_data_row(lua_State* L, int self) {
  // Made absolute because the pushes below would shift a relative index.
  self = lua_absindex(L, self);
  const int top = lua_gettop(L);
  lua_pushliteral(L, "_name");
  // The name is looked up first, so a unit that has not been named yet gives nil without touching
  // the data table.
  if (lua_rawget(L, self) != LUA_TNIL && push_data_table(L, "unit") && lua_istable(L, -1)) {
    lua_pushvalue(L, top + 1);
    lua_gettable(L, -2);
  } else {
    lua_pushnil(L);
  }
  // The branches leave different numbers of values on the stack. Moving the top one into the first
  // slot and cutting the rest makes the net effect one pushed value on either path.
  lua_replace(L, top + 1);
  lua_settop(L, top + 1);
}

// Pushes the data row's `field`, or "未知" without row or field.
void push_row_text(lua_State* L, int self, const char* field) {
  // The remembered height lets the failing path drop the row, and the nil field if there is one,
  // before pushing the fallback text.
  const int top = lua_gettop(L);
  push_data_row(L, self);
  if (!lua_istable(L, -1) || lua_getfield(L, -1, field) == LUA_TNIL) {
    lua_settop(L, top);
    lua_pushstring(L, kUnknown);
    return;
  }
  lua_replace(L, top + 1);
}

// Pushes the value of attribute `name` (at `name`), 0 when absent.
void push_attribute(lua_State* L, int self, int name) {
  // Only `name` may be a relative index, as `unit_get_named` passes -1; `self` is used after a
  // push and has to be absolute.
  name = lua_absindex(L, name);
  lua_pushliteral(L, "_attribute");
  if (lua_rawget(L, self) == LUA_TTABLE) {
    lua_pushvalue(L, name);
    if (lua_rawget(L, -2) != LUA_TNIL) {
      lua_remove(L, -2);
      return;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  lua_pushinteger(L, 0);
}

// Raises `name` through the unit at `unit` with the `nargs` values on top
// (popped).
void notify(lua_State* L, int unit, const char* name, int nargs) {
  raise_on(L, true, unit, name, nargs);
}

// ---- attributes ------------------------------------------------------------

// Stores the attributes of the map at `map` (host number to value) under
// their names; with `events`, raises "单位-属性变化" for each changed one
// once all are stored, in the order they were stored.
void update_attributes(lua_State* L, int unit, int map, bool events) {
  // Both indexes are fixed before anything is pushed; `on_unit_attributes_changed` passes the unit
  // as -1.
  unit = lua_absindex(L, unit);
  map = lua_absindex(L, map);
  const int top = lua_gettop(L);
  push_names(L);
  const int names = top + 1;
  lua_pushliteral(L, "_attribute");
  if (lua_rawget(L, unit) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushliteral(L, "_attribute");
    lua_pushvalue(L, -2);
    lua_rawset(L, unit);
  }
  const int attributes = top + 2;
  lua_newtable(L);  // the changes noted: name, value, name, value...
  const int noted = top + 3;
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, map) != 0) {
    // key at -2, value at -1
    lua_pushvalue(L, -2);
    // The key is copied first because `lua_next` needs the original, and the raw get replaces the
    // copy with the name. Keys that are no number or have no name are skipped, which lets
    // `on_unit_created` pass the whole unit info with its text keys such as "actors".
    if (lua_type(L, -1) != LUA_TNUMBER || lua_rawget(L, names) != LUA_TSTRING) {
      lua_pop(L, 2);
      continue;
    }
    const int name = lua_gettop(L);
    lua_pushvalue(L, name);
    // An absent attribute counts as 0, matching `push_attribute`. A first value of 0 is therefore
    // neither stored nor announced, while a first value of 5 is both.
    if (lua_rawget(L, attributes) == LUA_TNIL) {
      lua_pop(L, 1);
      lua_pushinteger(L, 0);
    }
    // Raw equality compares numbers by value, so 5 and 5.0 count as the same and raise nothing.
    const bool same = lua_rawequal(L, -1, name - 1);
    lua_pop(L, 1);
    if (!same) {
      lua_pushvalue(L, name);
      lua_pushvalue(L, name - 1);
      lua_rawset(L, attributes);
      if (events) {
        lua_pushvalue(L, name);
        // Name and value go in as a pair: two changes fill positions 1 to 4 and leave `count` at
        // 4, and the loop below reads pairs at 1 and 3.
        lua_rawseti(L, noted, ++count);
        lua_pushvalue(L, name - 1);
        lua_rawseti(L, noted, ++count);
      }
    }
    lua_pop(L, 2);
  }
  // Events wait until the walk is over, since a handler may change the map or the attributes. Each
  // event carries the value noted here, even if an earlier handler has stored another one since.
  for (lua_Integer i = 1; i < count; i += 2) {
    lua_pushvalue(L, unit);
    lua_rawgeti(L, noted, i);
    lua_rawgeti(L, noted, i + 1);
    notify(L, unit, "单位-属性变化", 3);
  }
  lua_settop(L, top);
}

// ---- entering view ---------------------------------------------------------

// Whether the list at `list` holds `slot`.
bool holds_slot(lua_State* L, int list, lua_Integer slot) {
  // Anything but a list, nil included, excludes nobody.
  if (!lua_istable(L, list)) return false;
  const lua_Unsigned length = lua_rawlen(L, list);
  for (lua_Unsigned i = 1; i <= length; ++i) {
    lua_rawgeti(L, list, static_cast<lua_Integer>(i));
    int whole = 0;
    const lua_Integer value = lua_tointegerx(L, -1, &whole);
    lua_pop(L, 1);
    if (whole && value == slot) return true;
  }
  return false;
}

// Pushes the field x, y and z of the table `field` of the entry at `entry`
// (0 where absent).
void push_xyz(lua_State* L, int entry, const char* field) {
  lua_getfield(L, entry, field);
  const int xyz = lua_gettop(L);
  for (const char* axis : {"x", "y", "z"}) {
    if (lua_istable(L, xyz)) lua_getfield(L, xyz, axis);
    else lua_pushnil(L);
    // `lua_tonumber` gives 0 for nil and for text that is no number, so exactly three numbers are
    // pushed even when the whole table is absent.
    lua_pushnumber(L, lua_tonumber(L, -1));
    lua_remove(L, -2);
  }
  lua_remove(L, xyz);
}

// Pushes the entry's `field` and calls the actor's `method` with it when it
// is present.
void call_with_field(lua_State* L, int actor, int entry, const char* method, const char* field) {
  // Only nil skips the call; a field holding false or 0 is still passed on.
  if (lua_getfield(L, entry, field) == LUA_TNIL) {
    lua_pop(L, 1);
    return;
  }
  framework::call_method(L, actor, method, 1);
}

// The actors of the unit info's `actors` (server id to entry), but those
// whose excluded slots hold the local player's slot.
void make_actors(lua_State* L, int unit, int info) {
  const int top = lua_gettop(L);
  if (lua_getfield(L, info, "actors") != LUA_TTABLE) {
    lua_settop(L, top);
    return;
  }
  const int actors = top + 1;
  lua_newtable(L);  // the server ids, taken first: making actors runs code
  const int keys = top + 2;
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, actors) != 0) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_rawseti(L, keys, ++count);
  }
  auto* host = objects(L);
  // Without a host the local slot is taken as -1.
  const lua_Integer local_slot = host ? host->local_slot() : -1;
  for (lua_Integer i = 1; i <= count; ++i) {
    // Cuts away whatever the previous round left, which is why the `continue` lines below need no
    // cleanup of their own.
    lua_settop(L, keys);
    lua_rawgeti(L, keys, i);
    const int server_id = keys + 1;
    lua_pushvalue(L, server_id);
    // The entry is read again by its id, because code run for an earlier actor may have removed it
    // from the table.
    if (lua_rawget(L, actors) != LUA_TTABLE) continue;
    const int entry = keys + 2;
    lua_getfield(L, entry, "exclude_slots");
    if (holds_slot(L, -1, local_slot)) continue;
    lua_pop(L, 1);
    // Only whole-number ids make an actor; a text key such as "12" is passed over.
    if (lua_type(L, server_id) != LUA_TNUMBER || !lua_isinteger(L, server_id)) continue;
    lua_getfield(L, entry, "name");
    push_new_actor(L, -1, server_id, true);
    // No actor was made for this entry, so there is nothing to set up and the next one is tried.
    if (lua_isnil(L, -1)) continue;
    const int actor = lua_gettop(L);
    lua_pushvalue(L, unit);
    lua_getfield(L, entry, "socket");
    framework::call_method(L, actor, "attach_to", 2);
    push_xyz(L, entry, "position");
    framework::call_method(L, actor, "set_position", 3);
    push_xyz(L, entry, "rotation");
    framework::call_method(L, actor, "set_rotation", 3);
    lua_getfield(L, entry, "scale");
    // A missing or non-numeric scale means 1, unlike position and rotation, whose missing parts
    // become 0.
    lua_pushnumber(L, lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 1.0);
    lua_remove(L, -2);
    framework::call_method(L, actor, "set_scale", 1);
    lua_getfield(L, entry, "cast_shadow");
    framework::call_method(L, actor, "set_shadow", 1);
    call_with_field(L, actor, entry, "set_owner", "owner_id");
    call_with_field(L, actor, entry, "set_volume", "volume");
    call_with_field(L, actor, entry, "set_asset", "asset");
    // Started last, once attachment, placement and the optional fields have been applied.
    framework::call_method(L, actor, "play", 0);
  }
  lua_settop(L, top);
}

// on_unit_created(unit id, unit info)
int on_unit_created(lua_State* L) {
  // Lua guarantees a C function only 20 free slots; the nested helpers and the calls they make can
  // need more.
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 2);
  const lua_Integer id = luaL_checkinteger(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  // `made` is false when a script already asked for this id, or when the unit was seen before and
  // is still held somewhere. It decides the order of events further down.
  const bool made = push_unit(L, id);
  if (lua_isnil(L, 3)) return 0;
  const int unit = 3;
  // From here on the visible table keeps the unit alive, and `is_visible` is already true for the
  // code run below.
  push_visible(L);
  lua_pushvalue(L, unit);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);

  // Name and owner are written on every entry, so a unit coming back into view does not keep old
  // ones.
  lua_getfield(L, 2, "unit_type_id");
  push_unit_name(L, -1);
  framework::set_raw(L, unit, "_name");
  lua_pop(L, 1);
  lua_getfield(L, 2, "unit_slot");
  int whole = 0;
  const lua_Integer slot = lua_tointegerx(L, -1, &whole);
  lua_pop(L, 1);
  // A slot that is no whole number gives nil, which also clears an owner left from an earlier time
  // in view.
  if (whole) push_player(L, slot);
  else lua_pushnil(L);
  framework::set_raw(L, unit, "_owner");

  make_actors(L, unit, 2);

  // A new unit has its attributes filled in silently first, so handlers of the entry event already
  // read them. A known unit announces its entry first and then raises one change event for each
  // attribute that differs from what it held.
  if (made) {
    update_attributes(L, unit, 2, false);
    lua_pushvalue(L, unit);
    notify(L, unit, "单位-进入视野", 1);
  } else {
    lua_pushvalue(L, unit);
    notify(L, unit, "单位-进入视野", 1);
    update_attributes(L, unit, 2, true);
  }
  return 0;
}

// on_unit_attributes_changed(unit id -> (number -> value))
int on_unit_attributes_changed(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_newtable(L);  // the unit ids, taken first
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, 1) != 0) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_rawseti(L, 2, ++count);
  }
  // In each round slot 3 holds the id and slot 4 its attribute map; `push_unit` then puts the unit
  // on top. Ids that are no integers, entries that are no tables and id 0 are skipped.
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_settop(L, 2);
    lua_rawgeti(L, 2, i);
    if (!lua_isinteger(L, 3)) continue;
    lua_pushvalue(L, 3);
    if (lua_rawget(L, 1) != LUA_TTABLE) continue;
    // An id not met before gets a unit here too, but it is not marked visible, so only the scripts
    // that hold it keep it alive.
    push_unit(L, lua_tointeger(L, 3));
    if (lua_isnil(L, -1)) continue;
    update_attributes(L, -1, 4, true);
  }
  return 0;
}

// on_unit_destory(unit id)
int on_unit_destroyed(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 1);
  // A unit the scripts never asked for is made here, so the leaving event always has an object to
  // pass, except for id 0.
  push_unit(L, luaL_checkinteger(L, 1));
  if (lua_isnil(L, 2)) return 0;
  // Taken out before the event, so handlers see `is_visible` as false. The stack still holds the
  // unit until they are done, and its name, owner and attributes stay readable.
  push_visible(L);
  lua_pushvalue(L, 2);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  notify(L, 2, "单位-离开视野", 1);
  return 0;
}

// on_unit_hovered(unit id or nothing): on the game facade only.
int on_unit_hovered(lua_State* L) {
  lua_settop(L, 1);
  framework::log_line(L, host::Level::info, lua::to_text(L, 1));
  int whole = 0;
  const lua_Integer id = lua_tointegerx(L, 1, &whole);
  // Id 7 raises the start event with unit 7; nil, 0 or text that is no number raises the end event
  // with no argument.
  if (whole && id != 0) {
    push_unit(L, id);
    raise_on_facade(L, "单位-悬停开始", 1);
  } else {
    raise_on_facade(L, "单位-悬停结束", 0);
  }
  return 0;
}

// ---- methods ---------------------------------------------------------------

int unit_get_name(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushliteral(L, "_name");
  if (lua_rawget(L, 1) == LUA_TNIL) {
    lua_pop(L, 1);
    lua_pushliteral(L, "");
  }
  return 1;
}

// Class and tag come from the data row on each call and are not stored on the unit.
int unit_get_class(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  push_row_text(L, 1, "UnitClass");
  return 1;
}

int unit_get_tag(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  push_row_text(L, 1, "UnitTag");
  return 1;
}

// Gives text such as "{unit|A|B-12} <- C" for class A, name B, id 12 and owner C. `unit_get_name`
// is called as a plain function: it reads the unit at slot 1 and leaves the name on top.
int unit_tostring(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  push_row_text(L, 1, "UnitClass");
  std::string text = "{unit|" + lua::to_text(L, -1) + "|";
  unit_get_name(L);
  text += lua::to_text(L, -1) + "-" + std::to_string(id) + "} <- ";
  lua_pushliteral(L, "_owner");
  text += lua_rawget(L, 1) == LUA_TNIL ? std::string("{未知}") : lua::to_text(L, -1);
  lua::push(L, text);
  return 1;
}

// The unit object itself is the key, so the answer holds for this very table and does not compare
// ids.
int unit_is_visible(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  push_visible(L);
  lua_pushvalue(L, 1);
  lua_pushboolean(L, lua_rawget(L, -2) != LUA_TNIL);
  return 1;
}

// Nil until `on_unit_created` has found an owner for the unit.
int unit_get_owner(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushliteral(L, "_owner");
  lua_rawget(L, 1);
  return 1;
}

int unit_get_data(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  push_data_row(L, 1);
  return 1;
}

int unit_get(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // A missing name becomes nil, which no table holds as a key, so the result is 0 and not an
  // error.
  lua_settop(L, 2);
  push_attribute(L, 1, 2);
  return 1;
}

// The name is a template argument, so each fixed attribute gets a plain function of its own that
// fits the method table without upvalues.
template <const char* Name>
int unit_get_named(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushstring(L, Name);
  push_attribute(L, 1, -1);
  return 1;
}
constexpr char kLevel[] = "等级";
constexpr char kSkillPoints[] = "技能点";

// The iterator over a sorted snapshot. Upvalues: 1 the list, 2 the next
// position.
int snapshot_step(lua_State* L) {
  const lua_Integer next = lua_tointeger(L, lua_upvalueindex(2));
  // Past the last item the nil ends the `for` loop. The position is not advanced then, so further
  // calls keep giving nil.
  if (lua_rawgeti(L, lua_upvalueindex(1), next) == LUA_TNIL) return 1;
  lua_pushinteger(L, next + 1);
  lua_replace(L, lua_upvalueindex(2));
  return 1;
}

// Replaces the list at `list` with an iterator over it.
void push_snapshot_iterator(lua_State* L, int list) {
  // The list and the start position 1 become the closure's upvalues. The list also stays below the
  // closure on the stack, and the callers return just the top value.
  lua_pushvalue(L, list);
  lua_pushinteger(L, 1);
  lua_pushcclosure(L, lua::fn<snapshot_step>, 2);
}

// Pushes a list of the unit's skills (keys of its `skill` map), taken
// before anything is asked of them.
lua_Integer push_skills(lua_State* L, int self) {
  lua_newtable(L);
  const int list = lua_gettop(L);
  lua_Integer count = 0;
  lua_pushliteral(L, "skill");
  if (lua_rawget(L, self) == LUA_TTABLE) {
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      // The value is dropped and the key copied, because the skills are the keys and `lua_next`
      // still needs the original key for its next step.
      lua_pop(L, 1);
      lua_pushvalue(L, -1);
      lua_rawseti(L, list, ++count);
    }
  }
  lua_pop(L, 1);
  return count;
}

// The slot id a skill reads (0 for anything but a number).
double slot_id_of(lua_State* L, int skill) {
  // This read may go through a metatable and so run script code, which is one reason to take the
  // list of skills first.
  lua_getfield(L, skill, "_slot_id");
  const double slot = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
  lua_pop(L, 1);
  return slot;
}

// unit:each_skill(type): in ascending slot id.
int unit_each_skill(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  const lua_Integer count = push_skills(L, 1);
  const int skills = 3;
  // Pairs the slot id with the skill's position in the list, so sorting moves only numbers and the
  // skills stay on the Lua side.
  std::vector<std::pair<double, lua_Integer>> order;
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_rawgeti(L, skills, i);
    const int skill = lua_gettop(L);
    bool wanted = true;
    // Without a type each skill is wanted and `get_type` is not called at all.
    if (!lua_isnil(L, 2)) {
      framework::call_method(L, skill, "get_type", 0, 1);
      wanted = lua_rawequal(L, -1, 2);
      lua_pop(L, 1);
    }
    if (wanted) order.emplace_back(slot_id_of(L, skill), i);
    lua_settop(L, skills);
  }
  // Slot ids 1002, 3 and 1001 come out as 3, 1001, 1002. Equal ids keep the order of the list,
  // which follows the table walk and is not fixed.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  lua_createtable(L, static_cast<int>(order.size()), 0);
  lua_Integer position = 0;
  for (const auto& [slot, index] : order) {
    lua_rawgeti(L, skills, index);
    lua_rawseti(L, -2, ++position);
  }
  push_snapshot_iterator(L, -1);
  return 1;
}

// unit:find_skill(name or index, type)
int unit_find_skill(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  double wanted_slot = 0;
  // Tests the real type, so the text "2" is looked up as a name and not as an index.
  const bool by_name = lua_type(L, 2) == LUA_TSTRING;
  if (!by_name) {
    if (lua_type(L, 2) != LUA_TNUMBER) return 0;
    const auto type = lua_type(L, 3) == LUA_TSTRING ? slot_type_number(lua::to_view(L, 3))
                                                    : std::nullopt;
    if (!type) lua::raise(L, "find_skill 使用数字索引时必须要有类型");
    // Index 2 with type "隐藏" (3) looks for slot id 3002; with "英雄" (0) it looks for plain 2.
    wanted_slot = lua_tonumber(L, 2) + 1000.0 * *type;
  }
  const lua_Integer count = push_skills(L, 1);
  const int skills = 4;
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_settop(L, skills);
    lua_rawgeti(L, skills, i);
    const int skill = skills + 1;
    bool found = false;
    if (by_name) {
      lua_getfield(L, skill, "_name");
      found = lua_rawequal(L, -1, 2);
    } else {
      found = slot_id_of(L, skill) == wanted_slot;
    }
    // The first match wins. When several skills share a name, which one that is depends on the
    // order of the table walk.
    if (found) {
      lua_pushvalue(L, skill);
      return 1;
    }
  }
  return 0;
}

// Pushes the unit's buffs (of `name` when it is not nil) as a list ordered
// by name, then by index.
void push_buffs(lua_State* L, int self, int name) {
  struct Entry {
    std::string name;
    double index;
    lua_Integer position;
  };
  std::vector<Entry> entries;
  lua_newtable(L);
  const int found = lua_gettop(L);
  lua_pushliteral(L, "buff");
  // The map has two levels, buff name to a table and number to buff inside it. Entries that do not
  // fit this shape are left out.
  if (lua_rawget(L, self) == LUA_TTABLE) {
    const int buffs = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, buffs) != 0) {
      // The key's type is tested before it is read as text, since turning a number key into text
      // in place would confuse `lua_next`.
      const bool wanted = lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1) &&
                          (lua_isnil(L, name) || lua_rawequal(L, -2, name));
      if (wanted) {
        const std::string buff_name(lua::to_view(L, -2));
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
          if (lua_type(L, -2) == LUA_TNUMBER) {
            // The position is worked out before the entry is added, so the first entry gets 1 and
            // matches the slot the buff takes in `found`.
            entries.push_back({buff_name, lua_tonumber(L, -2),
                               static_cast<lua_Integer>(entries.size() + 1)});
            lua_rawseti(L, found, entries.back().position);
          } else {
            lua_pop(L, 1);
          }
        }
      }
      lua_pop(L, 1);
    }
  }
  lua_settop(L, found);
  // Names compare by bytes: "b" 2, "b" 1 and "a" 5 come out as "a" 5, "b" 1, "b" 2.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.name != b.name ? a.name < b.name : a.index < b.index;
  });
  lua_createtable(L, static_cast<int>(entries.size()), 0);
  lua_Integer position = 0;
  for (const auto& entry : entries) {
    lua_rawgeti(L, found, entry.position);
    lua_rawseti(L, -2, ++position);
  }
  // Only the ordered list remains, one pushed value for the caller.
  lua_remove(L, found);
}

// Without a name slot 2 is nil, and the iterator runs over all buffs.
int unit_each_buff(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  push_buffs(L, 1, 2);
  push_snapshot_iterator(L, -1);
  return 1;
}

// With a name this is the buff of the lowest index under it; without one, the first of the whole
// ordered list. Nil when nothing matches.
int unit_find_buff(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  push_buffs(L, 1, 2);
  lua_rawgeti(L, -1, 1);
  return 1;
}

// unit:has_label(label): the cache entry's `Filter` list holds it.
int unit_has_label(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  lua_pushliteral(L, "_name");
  lua_rawget(L, 1);
  push_cached(L, -1);
  bool found = false;
  // A unit without a cache entry, or an entry without a `Filter` table, has no labels and gives
  // false.
  if (lua_istable(L, -1) && lua_getfield(L, -1, "Filter") == LUA_TTABLE) {
    const int list = lua_gettop(L);
    const lua_Unsigned length = lua_rawlen(L, list);
    for (lua_Unsigned i = 1; i <= length && !found; ++i) {
      lua_rawgeti(L, list, static_cast<lua_Integer>(i));
      found = lua_rawequal(L, -1, 2);
      lua_pop(L, 1);
    }
  }
  lua_pushboolean(L, found);
  return 1;
}

// Gives 0, 0 both without a host and when the host knows no location for the id.
int unit_get_xy(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  auto* host = objects(L);
  const auto place = host ? host->unit_location(id) : std::nullopt;
  lua_pushnumber(L, place ? place->x : 0.0);
  lua_pushnumber(L, place ? place->y : 0.0);
  return 2;
}

int unit_get_point(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  auto* host = objects(L);
  const auto place = host ? host->unit_location(id) : std::nullopt;
  const host::WorldXYZ xyz = place.value_or(host::WorldXYZ{});
  framework::push_point(L, xyz.x, xyz.y, xyz.z);
  return 1;
}

// Gives no values at all when there is no host or no such place, unlike `get_xy`; otherwise x, y,
// z, pitch, yaw and roll, in that order.
int unit_get_socket_point(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  const std::string_view socket = lua::check_view(L, 2);
  auto* host = objects(L);
  const auto place = host ? host->unit_socket_location(id, socket) : std::nullopt;
  if (!place) return 0;
  for (double value : {place->x, place->y, place->z, place->pitch, place->yaw, place->roll}) {
    lua_pushnumber(L, value);
  }
  return 6;
}

// The two arguments are handed on by stack index, and `lua_settop` turns missing ones into nil so
// that both slots exist.
int unit_attach_to(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  lua_settop(L, 3);
  attach_to(L, id, 2, 3);
  return 0;
}

int unit_get_height(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  auto* host = objects(L);
  const auto place = host ? host->unit_location(id) : std::nullopt;
  lua_pushnumber(L, place ? place->z : 0.0);
  return 1;
}

int unit_get_facing(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  auto* host = objects(L);
  lua_pushnumber(L, (host ? host->unit_facing(id) : std::nullopt).value_or(0.0));
  return 1;
}

int unit_get_highlight(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  auto* host = objects(L);
  lua_pushboolean(L, host && host->unit_highlight(id));
  return 1;
}

// All arguments after the flag are collected and passed to the host: `set_highlight(true, 2, "x")`
// sends 2 and "x". The host's answer is returned, or nothing without a host.
int unit_set_highlight(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  const bool on = lua_toboolean(L, 2);
  host::Values more;
  for (int i = 3; i <= lua_gettop(L); ++i) more.push_back(host::value_at(L, i));
  auto* host = objects(L);
  if (!host) return 0;
  lua_pushboolean(L, host->set_unit_highlight(id, on, more));
  return 1;
}

int unit_get_xray_enable(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  auto* host = objects(L);
  lua_pushboolean(L, host && host->unit_xray(id));
  return 1;
}

// A missing argument reads as false, so calling this without one asks the host to turn the effect
// off.
int unit_set_xray_enable(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  auto* host = objects(L);
  if (!host) return 0;
  lua_pushboolean(L, host->set_unit_xray(id, lua_toboolean(L, 2)));
  return 1;
}

// Cut or filled to the unit and two arguments; the results are whatever `event_register` leaves
// and counts.
int unit_event(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  return framework::events::event_register(L);
}

// unit:cast(skill name, target, data): "cast" to the map server.
int unit_cast(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 4);
  lua_createtable(L, 0, 4);
  const int record = 5;
  lua_pushvalue(L, 2);
  lua_setfield(L, record, "name");
  // A unit object is sent as its host id, and the flag `target_is_unit_id` tells the receiver that
  // this number is an id and not a plain value. Any other target goes as it is.
  const bool unit_target = is_unit(L, 3);
  if (unit_target) {
    lua_pushinteger(L, id_of(L, 3));
  } else {
    lua_pushvalue(L, 3);
  }
  lua_setfield(L, record, "target");
  lua_pushvalue(L, 4);
  lua_setfield(L, record, "data");
  lua_pushboolean(L, unit_target);
  lua_setfield(L, record, "target_is_unit_id");
  framework::game::send_to_map_server(L, "cast", record);
  return 0;
}

// The last two arguments are optional and passed with their lengths. The views point into Lua
// strings, which stay valid because the arguments remain on the stack during the call.
int unit_attach_model(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  const std::string_view model = lua::check_view(L, 2);
  size_t hand_size = 0, hold_size = 0;
  const char* hand = luaL_optlstring(L, 3, "", &hand_size);
  const char* hold = luaL_optlstring(L, 4, "", &hold_size);
  if (auto* host = objects(L)) {
    host->attach_model(id, model, std::string_view(hand, hand_size),
                       std::string_view(hold, hold_size));
  }
  return 0;
}

int unit_detach_model(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  const std::string_view model = lua::check_view(L, 2);
  if (auto* host = objects(L)) host->detach_model(id, model);
  return 0;
}

int unit_change_model(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  const std::string_view model = lua::check_view(L, 2);
  if (auto* host = objects(L)) host->change_model(id, model);
  return 0;
}

// The class made from this table is also the units' metatable, which is how `__tostring` takes
// effect. The null pair ends the list and has to stay last.
const luaL_Reg kMethods[] = {
    {"__tostring", lua::fn<unit_tostring>},
    {"is_visible", lua::fn<unit_is_visible>},
    {"get_name", lua::fn<unit_get_name>},
    {"get_owner", lua::fn<unit_get_owner>},
    {"get_data", lua::fn<unit_get_data>},
    {"get", lua::fn<unit_get>},
    {"get_level", lua::fn<unit_get_named<kLevel>>},
    {"get_skill_points", lua::fn<unit_get_named<kSkillPoints>>},
    {"each_skill", lua::fn<unit_each_skill>},
    {"has_label", lua::fn<unit_has_label>},
    {"find_skill", lua::fn<unit_find_skill>},
    {"find_buff", lua::fn<unit_find_buff>},
    {"each_buff", lua::fn<unit_each_buff>},
    {"get_class", lua::fn<unit_get_class>},
    {"get_tag", lua::fn<unit_get_tag>},
    {"get_xy", lua::fn<unit_get_xy>},
    {"get_point", lua::fn<unit_get_point>},
    {"get_socket_point", lua::fn<unit_get_socket_point>},
    {"attach_to", lua::fn<unit_attach_to>},
    {"get_height", lua::fn<unit_get_height>},
    {"get_facing", lua::fn<unit_get_facing>},
    {"get_highlight", lua::fn<unit_get_highlight>},
    {"set_highlight", lua::fn<unit_set_highlight>},
    {"get_xray_enable", lua::fn<unit_get_xray_enable>},
    {"set_xray_enable", lua::fn<unit_set_xray_enable>},
    {"event_notify", lua::fn<notify_with_owner>},
    {"event", lua::fn<unit_event>},
    {"cast", lua::fn<unit_cast>},
    {"attach_model", lua::fn<unit_attach_model>},
    {"detach_model", lua::fn<unit_detach_model>},
    {"change_model", lua::fn<unit_change_model>},
    {nullptr, nullptr},
};

// The keys are the callback names as registered, so "on_unit_destory" has to keep this spelling
// whatever the function behind it is called.
const luaL_Reg kCallbacks[] = {
    {"on_unit_created", lua::fn<on_unit_created>},
    {"on_unit_attributes_changed", lua::fn<on_unit_attributes_changed>},
    {"on_unit_destory", lua::fn<on_unit_destroyed>},
    {"on_unit_hovered", lua::fn<on_unit_hovered>},
    {nullptr, nullptr},
};

// ---- members of base -------------------------------------------------------

// unit(id) -> the unit and whether this call made it; nothing for no id
// or 0.
int base_unit(lua_State* L) {
  if (lua_isnoneornil(L, 1)) return 0;
  const lua_Integer id = luaL_checkinteger(L, 1);
  if (id == 0) return 0;
  // `push_unit` runs first as the argument, so the unit lies below the flag and becomes the first
  // result.
  lua_pushboolean(L, push_unit(L, id));
  return 2;
}

// Made once and then given again on later calls. Its `unit_map` is the very table `push_unit`
// searches, not a copy, so writing to it changes which unit an id finds.
int unit_info(lua_State* L) {
  if (framework::push_kept(L, &kInfoKey)) return 1;
  lua_createtable(L, 0, 1);
  push_units(L);
  lua_setfield(L, -2, "unit_map");
  framework::keep(L, &kInfoKey);
  return 1;
}

}  // namespace

// Matches the whole text exactly; `find_skill` turns an empty result into an error.
std::optional<int> slot_type_number(std::string_view name) {
  for (const auto& [type, number] : kSlotTypes) {
    if (type == name) return number;
  }
  return std::nullopt;
}

// Pushes exactly one value on each path, taking the map off the stack again. Only a table found
// under the id counts as an existing unit.
bool push_unit(lua_State* L, lua_Integer id) {
  if (id == 0) {
    lua_pushnil(L);
    return false;
  }
  push_units(L);
  if (lua_rawgeti(L, -1, id) == LUA_TTABLE) {
    lua_remove(L, -2);
    return false;
  }
  lua_pop(L, 1);
  // Room for six fields: the four set here, and `_name` and `_owner`, which `on_unit_created`
  // adds.
  lua_createtable(L, 0, 6);
  lua_pushinteger(L, id);
  lua_setfield(L, -2, "_id");
  lua_newtable(L);
  lua_setfield(L, -2, "_attribute");
  lua_newtable(L);
  lua_setfield(L, -2, "skill");
  lua_newtable(L);
  lua_setfield(L, -2, "buff");
  // Set after the fields, so the writes above cannot reach a metamethod.
  push_class(L);
  lua_setmetatable(L, -2);
  // Stored in the map before returning, so a later lookup gives this same object while it lives.
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, id);
  lua_remove(L, -2);
  return true;
}

// The table test comes first, so any kind of value may be passed, as `unit_cast` does with its
// target.
bool is_unit(lua_State* L, int index) {
  return lua_istable(L, index) && framework::has_kept_metatable(L, index, kClass);
}

// Both kept tables are made up front and popped again; the class stays on the stack as the
// module's value.
int open_unit(lua_State* L) {
  push_units(L);
  push_visible(L);
  lua_pop(L, 2);
  lua_pushcfunction(L, lua::fn<base_unit>);
  framework::set_base_member(L, "unit");
  lua_pop(L, 1);
  lua_pushcfunction(L, lua::fn<unit_info>);
  framework::set_base_member(L, "unit_info");
  lua_pop(L, 1);
  framework::set_game_callbacks(L, kCallbacks);
  push_class(L);
  return 1;
}

}  // namespace game
