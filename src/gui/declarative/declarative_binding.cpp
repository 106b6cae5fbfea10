/*
 * Builds the module table through which scripts declare component classes and create or destroy
 * controls. Calling the module with a string puts the name on a stack and hands back
 * component_impl, which later takes the definition and passes both to define_class; calling it
 * with a table goes straight to define_class under a generated name. The name stack and the shared
 * metatables are held in the Lua state through push_kept and keep, while the anonymous counter and
 * the game flag sit in DeclarativeData. open_declarative_component sets that flag, and server_call
 * reads it before it sends anything.
 */
#include "gui/declarative/declarative_binding.hpp"

#include <string>

#include "framework/game/facade.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "gui/control_util/control_util_binding.hpp"
#include "gui/declarative/declarative.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace declarative {

namespace {

// The addresses of these constants are the keys of the kept values, so their equal contents do not
// make them clash.
const char kPendingNames = 0;
const char kModuleMeta = 0;
const char kServerCallerMeta = 0;

void push_pending(lua_State* L) {
  if (push_kept(L, &kPendingNames)) return;
  lua_newtable(L);
  keep(L, &kPendingNames);
}

// component_impl(definition) -> class, named by the innermost pending name.
int component_impl(lua_State* L) {
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  push_pending(L);
  // Names are taken last in, first out, because an inner definition finishes before the outer one.
  // For component "A" { component "B" {} } the list grows to {A, B}; B's definition takes index 2,
  // then A's takes index 1.
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, 2));
  if (n == 0) lua::raise(L, "no component name is waiting for its definition");
  lua_rawgeti(L, 2, n);
  // The name leaves the list before define_class runs, so an error raised there cannot hand it to
  // the next definition.
  lua_pushnil(L);
  lua_rawseti(L, 2, n);
  lua_remove(L, 2);
  return define_class(L);
}

// component(value)
int module_call(lua_State* L) {
  lua_settop(L, 2);
  if (lua_type(L, 2) == LUA_TSTRING) {
    push_pending(L);
    lua_pushvalue(L, 2);
    lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
    lua::push<component_impl>(L);
    return 1;
  }
  if (!lua_istable(L, 2)) return 0;
  const lua_Integer number = ++state_data(L).anonymous;
  lua_settop(L, 2);
  // Dropping the module itself moves the definition to 1 and lets the name land at 2, the layout
  // define_class reads.
  lua_remove(L, 1);
  lua::push(L, "__unnamed_gui_type" + std::to_string(number));
  return define_class(L);
}

// Marks the caller's table in place and returns that same table; the prop accessors recognise a
// computed prop by this own `__type`.
int getset(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushliteral(L, "getset");
  set_raw(L, 1, "__type");
  return 1;
}

// The computed prop of `legacy_bind_prop`. Upvalue: the entry's name.
int legacy_get(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (push_raw(L, 1, "bind") == LUA_TNIL) return 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_gettable(L, -2);
  return 1;
}

// Returns no value, which accessor_newindex reads as false: a write to such a prop ends there,
// without the change event or the binding dispatch that follow a plain write.
int legacy_set(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (push_raw(L, 1, "bind") == LUA_TNIL) return 0;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 2);
  lua_settable(L, -3);
  return 0;
}

// The entry name travels as an upvalue of both closures, so one pair of functions serves props
// with different entry names.
int legacy_bind_prop(lua_State* L) {
  lua_settop(L, 1);
  lua_createtable(L, 0, 3);
  lua_pushliteral(L, "getset");
  lua_setfield(L, -2, "__type");
  lua_pushvalue(L, 1);
  lua::push<legacy_get>(L, 1);
  lua_setfield(L, -2, "get");
  lua_pushvalue(L, 1);
  lua::push<legacy_set>(L, 1);
  lua_setfield(L, -2, "set");
  return 1;
}

// new(value) -> what the template's `new` or `create` of `ui` gives.
int module_new(lua_State* L) {
  lua_settop(L, 1);
  if (lua_isnil(L, 1)) return 0;
  if (lua_istable(L, 1) && control_util::is_template(L, 1) && push_raw(L, 1, "__class") == LUA_TTABLE &&
      !control_util::is_component_class(L, 1)) {
    // The tests above may have left the class record on the stack; cutting back to 1 here and on
    // the other path keeps it out of the results.
    lua_settop(L, 1);
    lua_getfield(L, 1, "new");
    lua_pushvalue(L, 1);
    return lua::call<lua::results_above>(L, 1, LUA_MULTRET, 1);
  }
  lua_settop(L, 1);
  push_ui(L);
  lua_getfield(L, -1, "create");
  lua_remove(L, -2);
  lua_pushvalue(L, 1);
  return lua::call<lua::results_above>(L, 1, LUA_MULTRET, 1);
}

int module_destroy(lua_State* L) {
  lua_settop(L, 1);
  control_util::destroy_ctrl(L, 1);
  return 0;
}

// caller(values ...): the first value goes to the map server.
int server_call(lua_State* L) {
  // Keeps the caller and its first argument; without an argument the slot is nil and the message
  // has no `args` field.
  lua_settop(L, 2);
  if (!state_data(L).game_state) {
    log_line(L, host::Level::warn, "server_method only work in Game context");
    return 0;
  }
  lua_createtable(L, 0, 2);
  lua_rawgeti(L, 1, 1);
  lua_setfield(L, -2, "id");
  lua_pushvalue(L, 2);
  lua_setfield(L, -2, "args");
  game::send_to_map_server(L, "call_ui_response", lua_gettop(L));
  return 0;
}

int make_server_method_caller(lua_State* L) {
  lua_settop(L, 1);
  push_server_method_caller(L, 1);
  return 1;
}

// The fields that come from the modules the components stand on.
void copy_field(lua_State* L, int module, const char* from_module, const char* field, const char* as) {
  host::ScriptState::of(L).load_module(L, from_module);
  lua_getfield(L, -1, field);
  lua_setfield(L, module, as);
  lua_pop(L, 1);
}

}  // namespace

DeclarativeData& state_data(lua_State* L) { return host::ScriptState::of(L).data<DeclarativeData>(); }

// The id goes to index 1, where server_call reads it back. The metatable is made on first use and
// then shared by later callers.
void push_server_method_caller(lua_State* L, int id) {
  id = lua_absindex(L, id);
  lua_createtable(L, 1, 1);
  lua_pushvalue(L, id);
  lua_rawseti(L, -2, 1);
  lua_pushliteral(L, "server_method");
  lua_setfield(L, -2, "__type");
  if (!push_kept(L, &kServerCallerMeta)) {
    lua_createtable(L, 0, 1);
    lua::push<server_call>(L);
    lua_setfield(L, -2, "__call");
    keep(L, &kServerCallerMeta);
  }
  lua_setmetatable(L, -2);
}

void push_bind_marker(lua_State* L) { push_marker(L, MarkerKind::bind); }

}  // namespace declarative

int open_declarative_component(lua_State* L) {
  namespace d = declarative;
  namespace names = module_names;
  auto& state = host::ScriptState::of(L);
  state.load(L, names::ui);
  d::state_data(L).game_state = state.info().kind == host::StateKind::game;
  static constexpr luaL_Reg kFunctions[] = {{"getset", lua::fn<d::getset>},
                                            {"legacy_bind_prop", lua::fn<d::legacy_bind_prop>},
                                            {"make_server_method_caller", lua::fn<d::make_server_method_caller>},
                                            {"new", lua::fn<d::module_new>},
                                            {"destroy", lua::fn<d::module_destroy>},
                                            {nullptr, nullptr}};
  lua_createtable(L, 0, 14);
  // An absolute index, since the pushes below would shift a relative one; the last lua_settop
  // drops whatever lies above it.
  const int module = lua_gettop(L);
  lua::set_functions(L, kFunctions);
  d::push_part_constructor(L, "__SLOT__");
  lua_setfield(L, module, "slot");
  d::push_part_constructor(L, "__ARRAY__");
  lua_setfield(L, module, "array");
  d::copy_field(L, module, names::alias_prop, "alias", "alias");
  d::copy_field(L, module, names::key_frame_state, "key_frame_state_info", "key_frame_state");
  d::copy_field(L, module, names::key_frame_state, "anim_trans", "anim_trans");
  d::push_marker(L, d::MarkerKind::bind);
  lua_setfield(L, module, "bind");
  d::push_marker(L, d::MarkerKind::bibind);
  lua_setfield(L, module, "bibind");
  if (!push_kept(L, &d::kModuleMeta)) {
    lua_createtable(L, 0, 1);
    lua::push<d::module_call>(L);
    lua_setfield(L, -2, "__call");
    keep(L, &d::kModuleMeta);
  }
  lua_setmetatable(L, module);
  lua_settop(L, module);
  return 1;
}

}  // namespace framework
