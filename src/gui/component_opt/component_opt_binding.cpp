#include "gui/component_opt/component_opt_binding.hpp"

#include <string>

#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

const char kClassMeta = 0;
constexpr char kInstanceMeta[] = "component_base";
const char kModuleMeta = 0;

struct OptData {
  lua_Integer anonymous = 0;
  std::string pending;  // the one pending type name
};

OptData& opt_data(lua_State* L) { return host::ScriptState::of(L).data<OptData>(); }

bool is_getset(lua_State* L, int value) {
  if (!lua_istable(L, value)) return false;
  push_raw(L, value, "__type");
  const bool yes = lua_type(L, -1) == LUA_TSTRING && lua::to_view(L, -1) == "getset";
  lua_pop(L, 1);
  return yes;
}

// Pushes the class's definition of the prop named at `key`, or nil.
void push_definition(lua_State* L, int instance, int key) {
  key = lua_absindex(L, key);
  const int top = lua_gettop(L);
  if (push_raw(L, instance, "__class") == LUA_TTABLE && push_raw(L, -1, "prop") == LUA_TTABLE) {
    lua_pushvalue(L, key);
    lua_rawget(L, -2);
    lua_replace(L, top + 1);
    lua_settop(L, top + 1);
    return;
  }
  lua_settop(L, top);
  lua_pushnil(L);
}

int instance_init(lua_State*) { return 0; }

int instance_index(lua_State* L) {
  lua_settop(L, 2);
  if (lua_type(L, 2) == LUA_TSTRING && lua::to_view(L, 2) == "init") {
    lua::push<instance_init>(L);
    return 1;
  }
  push_definition(L, 1, 2);
  if (is_getset(L, 3)) {
    lua_getfield(L, 3, "get");
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
  }
  return 1;
}

int instance_newindex(lua_State* L) {
  lua_settop(L, 3);
  push_definition(L, 1, 2);
  if (lua_isnil(L, 4)) return 0;
  if (is_getset(L, 4)) {
    lua_getfield(L, 4, "set");
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
  }
  if (lua_rawequal(L, 3, 4)) return 0;
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_rawset(L, 1);
  return 0;
}

void push_instance_meta(lua_State* L) {
  if (!push_kept_metatable(L, kInstanceMeta)) return;
  lua::push<instance_index>(L);
  lua_setfield(L, -2, "__index");
  lua::push<instance_newindex>(L);
  lua_setfield(L, -2, "__newindex");
}

// new(values ...), as a method or a plain function. Upvalue: the class.
int class_new(lua_State* L) {
  const int cls = lua_upvalueindex(1);
  const int first = (lua_gettop(L) >= 1 && lua_rawequal(L, 1, cls)) ? 2 : 1;
  const int n = lua_gettop(L);
  lua_createtable(L, 0, 2);
  const int instance = lua_gettop(L);
  lua_pushvalue(L, cls);
  set_raw(L, instance, "__class");
  push_raw(L, cls, "__type");
  const std::string type = lua_type(L, -1) == LUA_TSTRING ? std::string(lua::to_view(L, -1)) : std::string();
  lua_pop(L, 1);
  push_raw(L, cls, "__is_builtin");
  const bool builtin = lua_toboolean(L, -1);
  lua_pop(L, 1);
  const std::int64_t handle = host::ScriptState::of(L).controls().compile_template(type, builtin);
  lua_createtable(L, 0, 2);
  lua::push(L, type);
  lua_setfield(L, -2, "type");
  lua_pushinteger(L, static_cast<lua_Integer>(handle));
  lua_setfield(L, -2, "compiled");
  set_raw(L, instance, "__obj");
  push_instance_meta(L);
  lua_setmetatable(L, instance);
  lua_getfield(L, instance, "init");
  lua_pushvalue(L, instance);
  for (int i = first; i <= n; ++i) lua_pushvalue(L, i);
  lua_call(L, n - first + 2, 0);
  lua_settop(L, instance);
  return 1;
}

int class_index(lua_State* L) {
  lua_settop(L, 2);
  if (lua_type(L, 2) == LUA_TSTRING && lua::to_view(L, 2) == "new") {
    lua_pushvalue(L, 1);
    lua::push<class_new>(L, 1);
    return 1;
  }
  return 0;
}

// Calling a class with a record stamps the record as a template for the host.
int class_call(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 2, LUA_TTABLE);
  push_raw(L, 1, "__is_builtin");
  set_raw(L, 2, "__is_builtin");
  push_raw(L, 1, "__type");
  set_raw(L, 2, "__type");
  return 1;
}

// Gives the record at `record` the class behaviour under the type name on top (popped).
void define(lua_State* L, int record) {
  record = lua_absindex(L, record);
  set_raw(L, record, "__type");
  if (!push_kept(L, &kClassMeta)) {
    lua_createtable(L, 0, 2);
    lua::push<class_index>(L);
    lua_setfield(L, -2, "__index");
    lua::push<class_call>(L);
    lua_setfield(L, -2, "__call");
    keep(L, &kClassMeta);
  }
  lua_setmetatable(L, record);
}

int component_impl_opt(lua_State* L) {
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  lua::push(L, opt_data(L).pending);
  define(L, 1);
  return 1;
}

int module_call(lua_State* L) {
  lua_settop(L, 2);
  if (lua_type(L, 2) == LUA_TSTRING) {
    opt_data(L).pending = lua::to_view(L, 2);
    lua::push<component_impl_opt>(L);
    return 1;
  }
  if (!lua_istable(L, 2)) return 0;
  if (push_raw(L, 2, "__cxx_type") == LUA_TNIL) {
    lua_pop(L, 1);
    lua::push(L, "__unnamed_gui_type" + std::to_string(++opt_data(L).anonymous));
  }
  define(L, 2);
  return 1;
}

}  // namespace

int open_component_opt(lua_State* L) {
  lua_newtable(L);
  if (!push_kept(L, &kModuleMeta)) {
    lua_createtable(L, 0, 1);
    lua::push<module_call>(L);
    lua_setfield(L, -2, "__call");
    keep(L, &kModuleMeta);
  }
  lua_setmetatable(L, -2);
  return 1;
}

}  // namespace framework
