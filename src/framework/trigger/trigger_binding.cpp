// A trigger is a record scripts hold and may read: `event` (the list that
// holds it, cleared on removal), `callback`, `enable_flag`, `sign_remove`,
// and through its metatable `type` ("trigger") and the operations.
// Removal marks the trigger at once and takes it out of its list one
// millisecond step of the frame clock later, so that a notification going
// through the list meanwhile is never disturbed.
#include "framework/trigger/trigger_binding.hpp"

#include "framework/base_table.hpp"
#include "framework/support/kept.hpp"
#include "framework/timer/timer_binding.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

constexpr const char* kMetatable = "framework.trigger";
constexpr const char* kRegistryKey = "framework.trigger_map";

// The set of live triggers (`trigger_map`), holding its members weakly.
void push_trigger_map(lua_State* L) {
  if (push_kept(L, kRegistryKey)) return;
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  keep(L, kRegistryKey);
}

void set_flag(lua_State* L, int trigger, const char* field, bool value) {
  lua_pushstring(L, field);
  lua_pushboolean(L, value);
  lua_rawset(L, trigger);
}

bool raw_truthy(lua_State* L, int trigger, const char* field) {
  lua_pushstring(L, field);
  lua_rawget(L, trigger);
  const bool value = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return value;
}

int trigger_tostring(lua_State* L) {
  lua_pushliteral(L, "[table:trigger]");
  return 1;
}

int trigger_disable(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_flag(L, 1, "enable_flag", false);
  return 0;
}

int trigger_enable(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  set_flag(L, 1, "enable_flag", true);
  return 0;
}

int trigger_is_enable(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushliteral(L, "enable_flag");
  lua_rawget(L, 1);
  return 1;
}

// trigger(values...): nothing when removed or disabled; otherwise the
// callback's results, called as callback(trigger, values...).
int trigger_call(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (raw_truthy(L, 1, "sign_remove") || !raw_truthy(L, 1, "enable_flag")) return 0;
  lua_pushliteral(L, "callback");
  lua_rawget(L, 1);
  lua_insert(L, 1);
  return lua::call<lua::results_above>(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
}

// The deferred half of a removal. Upvalues: 1 the list, 2 the trigger.
// Deletes the first occurrence, moving the later entries forward.
int delete_from_list(lua_State* L) {
  const int list = lua_upvalueindex(1);
  const int trigger = lua_upvalueindex(2);
  const lua_Integer length = static_cast<lua_Integer>(lua_rawlen(L, list));
  for (lua_Integer i = 1; i <= length; ++i) {
    lua_rawgeti(L, list, i);
    const bool found = lua_rawequal(L, -1, trigger);
    lua_pop(L, 1);
    if (!found) continue;
    for (lua_Integer j = i; j < length; ++j) {
      lua_rawgeti(L, list, j + 1);
      lua_rawseti(L, list, j);
    }
    lua_pushnil(L);
    lua_rawseti(L, list, length);
    break;
  }
  return 0;
}

int trigger_remove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushliteral(L, "event");
  lua_rawget(L, 1);  // 2: the list
  if (lua_isnil(L, 2)) return 0;
  if (!lua_istable(L, 2)) return luaL_error(L, "the trigger's event list is a %s", luaL_typename(L, 2));
  push_trigger_map(L);
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  lua_pushliteral(L, "event");
  lua_pushnil(L);
  lua_rawset(L, 1);
  set_flag(L, 1, "sign_remove", true);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 1);
  lua::push<delete_from_list>(L, 2);
  timers::push_wait(L, 0, -1);
  return 0;
}

// Counts the live triggers that are not marked removed.
int trigger_size(lua_State* L) {
  push_trigger_map(L);
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TTABLE && !raw_truthy(L, lua_gettop(L), "sign_remove")) ++count;
  }
  lua_pushinteger(L, count);
  return 1;
}

// The iteration function of each_trigger: next over the registry.
int trigger_map_next(lua_State* L) {
  lua_settop(L, 2);
  return lua_next(L, 1) ? 2 : 0;
}

// for trigger in base.each_trigger() do ... end
int each_trigger(lua_State* L) {
  lua::push<trigger_map_next>(L);
  push_trigger_map(L);
  lua_pushnil(L);
  return 3;
}

const luaL_Reg kMethods[] = {
    {"disable", lua::fn<trigger_disable>},
    {"enable", lua::fn<trigger_enable>},
    {"is_enable", lua::fn<trigger_is_enable>},
    {"remove", lua::fn<trigger_remove>},
    {nullptr, nullptr},
};

const luaL_Reg kFunctions[] = {
    {"trigger", lua::fn<triggers::make>},
    {"trigger_size", lua::fn<trigger_size>},
    {"each_trigger", lua::fn<each_trigger>},
    {nullptr, nullptr},
};

}  // namespace

namespace triggers {

void push_metatable(lua_State* L) {
  if (!push_kept_metatable(L, kMetatable)) return;
  lua::push<trigger_tostring>(L);
  lua_setfield(L, -2, "__tostring");
  lua::push<trigger_call>(L);
  lua_setfield(L, -2, "__call");
  lua_newtable(L);
  lua::set_functions(L, kMethods);
  lua_pushliteral(L, "trigger");
  lua_setfield(L, -2, "type");
  lua_setfield(L, -2, "__index");
}

int make(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  lua_createtable(L, 0, 4);
  const int trigger = lua_gettop(L);
  lua_pushliteral(L, "event");
  lua_pushvalue(L, 1);
  lua_rawset(L, trigger);
  lua_pushliteral(L, "callback");
  lua_pushvalue(L, 2);
  lua_rawset(L, trigger);
  set_flag(L, trigger, "enable_flag", true);
  set_flag(L, trigger, "sign_remove", false);
  push_metatable(L);
  lua_setmetatable(L, trigger);
  lua_pushvalue(L, trigger);
  lua_rawseti(L, 1, static_cast<lua_Integer>(lua_rawlen(L, 1)) + 1);
  push_trigger_map(L);
  lua_pushvalue(L, trigger);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  return 1;
}

}  // namespace triggers

int open_trigger(lua_State* L) {
  push_base(L);
  triggers::push_metatable(L);
  lua_pop(L, 1);
  lua::set_functions(L, kFunctions);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace framework
