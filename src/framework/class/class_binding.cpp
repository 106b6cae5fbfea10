// Script classes: `class` and `instance_of`.
//
// A script class (kind 2) is a table that is also the metatable of its
// instances (`__index` is the class itself), and whose own metatable looks
// missing members up in its base. A host-object class (kind 1) makes its
// objects through a host constructor function and copies its members into
// each of them. Constructors may suspend the running coroutine.
#include "framework/class/class_binding.hpp"

#include <map>
#include <string>

#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/publish.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

constexpr int kScriptClass = 2;
constexpr int kHostObjectClass = 1;

// Stands in for the editor's registry in states without an editor host.
class PrivateRegistry final : public host::ClassRegistry {
 public:
  std::optional<std::string> base_of(std::string_view name) const override {
    auto it = bases_.find(name);
    if (it == bases_.end()) return std::nullopt;
    return it->second;
  }
  void record(std::string_view name, std::string_view base) override {
    bases_.insert_or_assign(std::string(name), std::string(base));
  }

 private:
  std::map<std::string, std::string, std::less<>> bases_;
};

int empty_ctor(lua_State*) { return 0; }

void push_empty_ctor(lua_State* L) { lua_pushcfunction(L, lua::fn<empty_ctor>); }

// Upvalue: the class name.
int class_name(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

// Stack after the constructor: [instance, ...].
int script_new_finish(lua_State* L, int, lua_KContext) {
  lua_settop(L, 1);
  return 1;
}

// new(...) of a script class; upvalue: the class.
int script_new(lua_State* L) {
  const int nargs = lua_gettop(L);
  luaL_checkstack(L, nargs + 3, "too many arguments");
  lua_newtable(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_setmetatable(L, -2);
  lua_insert(L, 1);
  lua_getfield(L, 1, "ctor");
  lua_insert(L, 2);
  lua_pushvalue(L, 1);
  lua_insert(L, 3);
  return lua::call<script_new_finish>(L, nargs + 1, 0, 0);
}

enum HostNewStage : lua_KContext { kCreated = 1, kConstructed = 2 };

// Stack: [args..., object].
int host_new_step(lua_State* L, int, lua_KContext stage) {
  const int object = lua_gettop(L);
  if (stage == kConstructed) return 1;
  const int nargs = object - 1;
  const int cls = lua_upvalueindex(1);
  lua_pushnil(L);
  while (lua_next(L, cls) != 0) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_settable(L, object);
  }
  lua_pushvalue(L, cls);
  lua_setfield(L, object, "class");
  luaL_checkstack(L, nargs + 2, "too many arguments");
  lua_getfield(L, object, "ctor");
  lua_pushvalue(L, object);
  for (int i = 1; i <= nargs; ++i) lua_pushvalue(L, i);
  return lua::call<host_new_step>(L, nargs + 1, 0, kConstructed);
}

// new(...) of a host-object class; upvalue: the class.
int host_new(lua_State* L) {
  const int nargs = lua_gettop(L);
  luaL_checkstack(L, nargs + 2, "too many arguments");
  lua_getfield(L, lua_upvalueindex(1), "__create");
  for (int i = 1; i <= nargs; ++i) lua_pushvalue(L, i);
  return lua::call<host_new_step>(L, nargs, 1, kCreated);
}

// Sets `__supper_map` of the class: itself and every class in the base's.
void set_supper_map(lua_State* L, int cls, int base) {
  lua_newtable(L);
  if (lua_type(L, base) == LUA_TTABLE) {
    if (lua_getfield(L, base, "__supper_map") == LUA_TTABLE) {
      lua_pushnil(L);
      while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        lua_rawset(L, -5);
      }
    }
    lua_pop(L, 1);
  }
  lua_pushvalue(L, cls);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_setfield(L, cls, "__supper_map");
}

void set_name_and_kind(lua_State* L, int cls, int name, int kind) {
  lua_pushvalue(L, name);
  lua_setfield(L, cls, "__cname");
  lua_pushinteger(L, kind);
  lua_setfield(L, cls, "__ctype");
}

// Pushes a script class with the base at `base` (nil for none).
void make_script_class(lua_State* L, int name, int base) {
  lua_createtable(L, 0, 10);
  const int cls = lua_gettop(L);
  const bool has_base = !lua_isnil(L, base);
  if (has_base) {
    lua_pushvalue(L, base);
    lua_setfield(L, cls, "super");
  }
  lua_pushvalue(L, cls);
  lua_setfield(L, cls, "class");
  if (!has_base) {
    push_empty_ctor(L);
    lua_setfield(L, cls, "ctor");
  }
  set_name_and_kind(L, cls, name, kScriptClass);
  if (has_base) {
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, base);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, cls);
  }
  lua_pushvalue(L, cls);
  lua_setfield(L, cls, "__index");
  lua_pushvalue(L, cls);
  lua::push<script_new>(L, 1);
  lua_setfield(L, cls, "new");
  lua_pushvalue(L, name);
  lua::push<class_name>(L, 1);
  lua_setfield(L, cls, "class_name");
  set_supper_map(L, cls, base);
}

// Pushes a host-object class over the base at `base`: a host constructor
// function or a host-object class.
void make_host_object_class(lua_State* L, int name, int base) {
  lua_newtable(L);
  const int cls = lua_gettop(L);
  if (lua_isfunction(L, base)) {
    lua_pushvalue(L, base);
    lua_setfield(L, cls, "__create");
    push_empty_ctor(L);
    lua_setfield(L, cls, "ctor");
  } else {
    lua_pushnil(L);
    while (lua_next(L, base) != 0) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, cls);
    }
    lua_getfield(L, base, "__create");
    lua_setfield(L, cls, "__create");
    lua_pushvalue(L, base);
    lua_setfield(L, cls, "super");
  }
  set_name_and_kind(L, cls, name, kHostObjectClass);
  set_supper_map(L, cls, base);
  lua_pushvalue(L, cls);
  lua::push<host_new>(L, 1);
  lua_setfield(L, cls, "new");
}

bool is_host_object_base(lua_State* L, int base) {
  if (lua_isfunction(L, base)) return true;
  if (lua_type(L, base) != LUA_TTABLE) return false;
  lua_getfield(L, base, "__ctype");
  const bool host_object = lua_tointeger(L, -1) == kHostObjectClass;
  lua_pop(L, 1);
  return host_object;
}

std::string base_name(lua_State* L, int base) {
  if (lua_type(L, base) != LUA_TTABLE) return {};
  lua_getfield(L, base, "__cname");
  std::string name = lua_type(L, -1) == LUA_TSTRING ? std::string(lua::to_view(L, -1)) : "";
  lua_pop(L, 1);
  return name;
}

// class(name, base); upvalues: 1 the name map, 2 the class registry.
int make_class(lua_State* L) {
  lua_settop(L, 2);
  const std::string name(lua::check_view(L, 1));
  const int names = lua_upvalueindex(1);
  auto& registry = *static_cast<host::ClassRegistry*>(lua_touserdata(L, lua_upvalueindex(2)));

  switch (lua_type(L, 2)) {
    case LUA_TSTRING:
      lua_pushvalue(L, 2);
      if (lua_rawget(L, names) == LUA_TNIL) {
        lua::raise(L, "cannot found super[" + std::string(lua::to_view(L, 2)) + "] by string");
      }
      lua_replace(L, 2);
      break;
    case LUA_TFUNCTION:
    case LUA_TTABLE:
      break;
    default:
      lua_pushnil(L);
      lua_replace(L, 2);
  }

  if (is_host_object_base(L, 2)) {
    make_host_object_class(L, 1, 2);
  } else {
    make_script_class(L, 1, 2);
  }

  if (registry.base_of(name)) {
    const std::string line = "redefine class:" + name;
    log_line(L, host::Level::warn, line);
    print_line(L, line);
  }
  registry.record(name, base_name(L, 2));

  lua_pushvalue(L, 1);
  lua_pushvalue(L, -2);
  lua_rawset(L, names);
  return 1;
}

// instance_of(object, class or name); upvalue: the name map.
int instance_of(lua_State* L) {
  lua_settop(L, 2);
  bool result = false;
  if (lua_type(L, 1) == LUA_TTABLE && lua_getfield(L, 1, "__supper_map") == LUA_TTABLE) {
    if (lua_type(L, 2) == LUA_TSTRING) {
      lua_pushvalue(L, 2);
      lua_rawget(L, lua_upvalueindex(1));
      lua_replace(L, 2);
    }
    if (!lua_isnil(L, 2)) {
      lua_pushvalue(L, 2);
      result = lua_rawget(L, 3) != LUA_TNIL && lua_toboolean(L, -1);
    }
  }
  lua_pushboolean(L, result);
  return 1;
}

}  // namespace

namespace {

const char kClassFunction = 0;
const char kInstanceOf = 0;

// The state's `class` function (its name map and registry), made once.
void push_class_function(lua_State* L) {
  if (push_kept(L, &kClassFunction)) return;
  auto& state = host::ScriptState::of(L);
  host::ClassRegistry* registry = nullptr;
  if (state.services().editor) {
    registry = &state.services().editor->class_registry();
  } else {
    print_line(L, "ImportVornContext is nil");
    registry = &state.data<PrivateRegistry>();
  }
  lua_newtable(L);  // the name map
  lua_pushvalue(L, -1);
  lua_pushlightuserdata(L, registry);
  lua::push<make_class>(L, 2);
  lua_insert(L, -2);
  lua::push<instance_of>(L, 1);
  keep(L, &kInstanceOf);
  lua_pop(L, 1);
  keep(L, &kClassFunction);
}

}  // namespace

void push_new_class(lua_State* L, int name, int base) {
  name = lua_absindex(L, name);
  base = base == 0 ? 0 : lua_absindex(L, base);
  push_class_function(L);
  lua_pushvalue(L, name);
  if (base == 0) {
    lua_pushnil(L);
  } else {
    lua_pushvalue(L, base);
  }
  lua_call(L, 2, 1);
}

int open_class(lua_State* L) {
  if (lua_getglobal(L, "class") != LUA_TNIL) return 0;
  lua_pop(L, 1);
  push_class_function(L);
  publish(L, "class", kGlobal | kBase);
  push_kept(L, &kInstanceOf);
  publish(L, "instance_of", kGlobal | kBase);
  return 0;
}

}  // namespace framework
