/*
 * Exposes the host's panel control to Lua as a class whose instances turn field access into calls
 * on host properties. Opening the module builds a base library and a panel library, with a getter
 * and a setter closure for each property the host reports, and wraps the panel library in a class
 * table. Creating an instance makes the host object, keeps it as userdata in element 0 and
 * attaches a metatable shared by instances and wrappers. Reads and writes then find their closure
 * by name through the record's raw `lib` field and pass it the host object. The base library is
 * the metatable of the panel library, so it needs its own `__index` before inherited accessors
 * resolve.
 */
#include "gui/cxx_component/cxx_component_binding.hpp"

#include <string>

#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "gui/ui/control_values.hpp"
#include "gui/ui/ui_state.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

const char* const kObjectMeta = "native control object";
const char* const kInstanceMeta = "native control instance";
const char* const kClassMeta = "native control class";
// Only the addresses of these two constants matter: they are the keys the libraries are kept
// under, so the equal values do not clash.
const char kBaseLibraryKey = 0;
const char kPanelLibraryKey = 0;

// Counter kept in the script state. class_new increments it before use, so the first instance gets
// id 1.
struct CxxData {
  lua_Integer instances = 0;
};

struct NativeObject {
  std::int64_t handle;
};

// Checks type and metatable before the cast, so userdata made by other code raises a Lua error
// instead of being read as a NativeObject.
std::int64_t object_at(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !has_kept_metatable(L, index, kObjectMeta)) {
    lua::raise(L, "not a native control object");
  }
  return static_cast<NativeObject*>(lua_touserdata(L, index))->handle;
}

// get_<name>(object). Upvalue: the property name.
int native_get(lua_State* L) {
  const auto value = ui::controls(L).native_get(object_at(L, 1), lua::to_view(L, lua_upvalueindex(1)));
  if (!value) lua::raise(L, "unknown native control object");
  ui::push_control_value(L, *value);
  return 1;
}

// set_<name>(object, value). Upvalue: the property name.
int native_set(lua_State* L) {
  // Pads a call without a value to two arguments, so index 2 is valid and reads as nil.
  lua_settop(L, 2);
  const std::int64_t handle = object_at(L, 1);
  if (!ui::controls(L).native_set(handle, lua::to_view(L, lua_upvalueindex(1)), ui::value_at(L, 2))) {
    lua::raise(L, "unknown native control object");
  }
  return 0;
}

// new(id, name, type, parent) -> the host object.
int native_new(lua_State* L) {
  const std::string id = lua::to_text(L, 1);
  const std::string name = lua_isnoneornil(L, 2) ? std::string() : lua::to_text(L, 2);
  const std::string type = lua_isnoneornil(L, 3) ? std::string() : lua::to_text(L, 3);
  const std::string parent = lua_isnoneornil(L, 4) ? std::string() : lua::to_text(L, 4);
  const std::int64_t handle = ui::controls(L).native_new(id, name, type, parent);
  auto* object = static_cast<NativeObject*>(lua_newuserdatauv(L, sizeof(NativeObject), 0));
  object->handle = handle;
  push_kept_metatable(L, kObjectMeta);
  lua_setmetatable(L, -2);
  return 1;
}

// The property name travels as the closure's upvalue, so one C function serves all properties: `x`
// yields get_x and set_x. `library` must be an absolute index, because it is used while closures
// are being pushed.
void add_accessors(lua_State* L, int library, const std::string& type) {
  for (const auto& property : ui::controls(L).native_properties(type)) {
    lua::push(L, property);
    lua::push<native_get>(L, 1);
    lua_setfield(L, library, ("get_" + property).c_str());
    lua::push(L, property);
    lua::push<native_set>(L, 1);
    lua_setfield(L, library, ("set_" + property).c_str());
  }
}

// The host's base library, shared by every type's library.
void push_base_library(lua_State* L) {
  if (push_kept(L, &kBaseLibraryKey)) return;
  lua_newtable(L);
  add_accessors(L, lua_gettop(L), "");
  keep(L, &kBaseLibraryKey);
}

void push_panel_library(lua_State* L) {
  if (push_kept(L, &kPanelLibraryKey)) return;
  lua_newtable(L);
  const int library = lua_gettop(L);
  add_accessors(L, library, "panel");
  lua::push<native_new>(L);
  lua_setfield(L, library, "new");
  // With the base library as metatable, an accessor the panel library lacks is looked up there
  // through the `__index` that open_ui_element sets.
  push_base_library(L);
  lua_setmetatable(L, library);
  keep(L, &kPanelLibraryKey);
}

// The host object behind an instance (element 0) or a wrapper (its `ref`'s).
void push_object(lua_State* L, int record) {
  // Raw reads keep this from re-entering instance_index. `ref` is followed one level only; when no
  // object is found there, nil is pushed and object_at raises on it.
  lua_rawgeti(L, record, 0);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  if (push_raw(L, record, "ref") == LUA_TTABLE) {
    lua_rawgeti(L, -1, 0);
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  lua_pushnil(L);
}

// Pushes the library's function `prefix..key`, or nothing (false).
bool push_library_function(lua_State* L, int library, const char* prefix, int key) {
  // Numbers are refused because lua_concat would accept them and turn key 5 into "get_5". The key
  // is copied first, so the caller's slot stays unchanged, and the non-raw lookup lets the base
  // library answer too.
  if (!lua_istable(L, library) || lua_type(L, key) != LUA_TSTRING) return false;
  lua_pushstring(L, prefix);
  lua_pushvalue(L, key);
  lua_concat(L, 2);
  lua_gettable(L, library);
  if (lua_isfunction(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

// __index of instances and wrappers: (record, key).
int instance_index(lua_State* L) {
  lua_settop(L, 2);
  // Read raw, since an ordinary read of an absent `lib` would call this function again.
  push_raw(L, 1, "lib");
  const int library = 3;
  // An exact function name wins over a property, so `obj.get_x` yields the getter itself while
  // `obj.x` calls it.
  if (push_library_function(L, library, "", 2)) return 1;
  if (!push_library_function(L, library, "get_", 2)) return 0;
  push_object(L, 1);
  lua_call(L, 1, 1);
  return 1;
}

// __newindex of instances and wrappers: (record, key, value).
int instance_newindex(lua_State* L) {
  lua_settop(L, 3);
  push_raw(L, 1, "lib");
  if (!push_library_function(L, 4, "set_", 2)) return 0;
  push_object(L, 1);
  lua_pushvalue(L, 3);
  lua_call(L, 2, 0);
  return 0;
}

void set_instance_meta(lua_State* L, int record) {
  // The metatable is filled only when it is first made; later records share it.
  if (push_kept_metatable(L, kInstanceMeta)) {
    lua::push<instance_index>(L);
    lua_setfield(L, -2, "__index");
    lua::push<instance_newindex>(L);
    lua_setfield(L, -2, "__newindex");
  }
  lua_setmetatable(L, record);
}

// class:new(...) -> an instance.
int class_new(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Arguments after the class are dropped. The host gets the counter as id, an empty name, the
  // class's `type_name` and "main" as parent.
  lua_settop(L, 1);
  const lua_Integer id = ++host::ScriptState::of(L).data<CxxData>().instances;
  push_raw(L, 1, "lib");
  const int library = 2;
  if (lua_getfield(L, library, "new") == LUA_TNIL) lua::raise(L, "the control library has no new");
  lua_pushinteger(L, id);
  lua_pushliteral(L, "");
  push_raw(L, 1, "type_name");
  lua_pushliteral(L, "main");
  lua_call(L, 4, 1);
  const int object = lua_gettop(L);
  lua_createtable(L, 1, 3);
  const int instance = lua_gettop(L);
  lua_pushvalue(L, object);
  lua_rawseti(L, instance, 0);
  lua_pushvalue(L, library);
  set_raw(L, instance, "lib");
  push_raw(L, 1, "method");
  set_raw(L, instance, "method");
  // An instance refers to itself, so `ref` leads to the instance from here and from a wrapper
  // alike.
  lua_pushvalue(L, instance);
  set_raw(L, instance, "ref");
  set_instance_meta(L, instance);
  return 1;
}

// class:__ext(instance) -> a light wrapper over its host object.
int class_ext(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  // The wrapper has no element 0; push_object reaches the host object through `ref`, which also
  // keeps the instance alive as long as the wrapper.
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, 2);
  set_raw(L, 3, "ref");
  push_raw(L, 2, "lib");
  set_raw(L, 3, "lib");
  set_instance_meta(L, 3);
  return 1;
}

// class(template) -> the template, marked as made by the class.
int class_call(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  lua_pushvalue(L, 1);
  set_raw(L, 2, "__class");
  return 1;
}

// prop's __index(record, key) / __newindex(record, key, value), upvalue the library.
int prop_index(lua_State* L) {
  lua_settop(L, 2);
  // Unlike instance_index, this tries getters only, so library functions are not visible through
  // `prop`. The upvalue pseudo-index stays valid whatever is pushed.
  if (!push_library_function(L, lua_upvalueindex(1), "get_", 2)) return 0;
  push_object(L, 1);
  lua_call(L, 1, 1);
  return 1;
}
int prop_newindex(lua_State* L) {
  lua_settop(L, 3);
  if (!push_library_function(L, lua_upvalueindex(1), "set_", 2)) return 0;
  push_object(L, 1);
  lua_pushvalue(L, 3);
  lua_call(L, 2, 0);
  return 0;
}
// method's __index(record, key), upvalue the library.
int method_index(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(1));
  return 1;
}

// cxx_component(type name, library) -> the class.
void push_class(lua_State* L, const char* type, int library) {
  // The caller passes -1, which would point at something else after the first push.
  library = lua_absindex(L, library);
  lua_createtable(L, 0, 6);
  const int cls = lua_gettop(L);
  lua_pushstring(L, type);
  set_raw(L, cls, "type_name");
  lua_pushstring(L, (std::string("cxx_component::") + type).c_str());
  set_raw(L, cls, "name");
  lua_pushvalue(L, library);
  set_raw(L, cls, "lib");
  lua_pushvalue(L, library);
  set_raw(L, cls, "cxx");
  // `prop` carries its two handlers as plain fields, with no metatable attached here, while
  // `method` below gets a real metatable and can be indexed directly.
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, library);
  lua::push<prop_index>(L, 1);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, library);
  lua::push<prop_newindex>(L, 1);
  lua_setfield(L, -2, "__newindex");
  set_raw(L, cls, "prop");
  lua_createtable(L, 0, 1);
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, library);
  lua::push<method_index>(L, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  set_raw(L, cls, "method");
  if (push_kept_metatable(L, kClassMeta)) {
    lua_createtable(L, 0, 2);
    lua::push<class_ext>(L);
    lua_setfield(L, -2, "__ext");
    lua::push<class_new>(L);
    lua_setfield(L, -2, "new");
    lua_setfield(L, -2, "__index");
    lua::push<class_call>(L);
    lua_setfield(L, -2, "__call");
  }
  lua_setmetatable(L, cls);
}

}  // namespace

int open_ui_element(lua_State* L) {
  // The base library looks up its own keys for the libraries on it.
  push_base_library(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  lua_createtable(L, 0, 1);
  push_panel_library(L);
  push_class(L, "panel", -1);
  lua_setfield(L, -3, "panel");
  lua_pop(L, 1);
  return 1;
}

}  // namespace framework
