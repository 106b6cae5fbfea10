/*
 * Links records into fallback chains through metatables and builds constructors on top of them. A
 * prototype is a table whose __index is itself and which is set as the metatable of the records
 * below it. data_inherit combines data definitions into one function, which make_class can pair
 * with a prototype to produce a constructor. Script functions are called with continuations, so
 * the work resumes in the matching finish function.
 */
#include "gui/table_prototype/table_prototype_binding.hpp"

#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "lua/boundary.hpp"

namespace framework {

namespace {

// Only its address is used, as the key under which the shared base is kept.
const char kPrototypeKey = 0;

// Marks the record at `index` as a prototype: it looks up its own keys for
// the records that fall back on it.
void mark_prototype(lua_State* L, int index) {
  index = lua_absindex(L, index);
  lua_pushvalue(L, index);
  set_raw(L, index, "__index");
}

// __new(receiver, record) -> record, falling back on the receiver.
int prototype_new(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (lua_isnoneornil(L, 2)) {
    lua_settop(L, 1);
    lua_newtable(L);
  } else {
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
  }
  // Both branches leave the record at slot 2. A metatable that a passed record already had is
  // replaced.
  mark_prototype(L, 1);
  lua_pushvalue(L, 1);
  lua_setmetatable(L, 2);
  return 1;
}

// The combined data definition: upvalue 1 holds the definitions in order.
int inherited_data_finish(lua_State* L, int status, lua_KContext ctx);

// Stack: 1 record, 2 the definitions list; ctx is the next position.
int inherited_data_step(lua_State* L, lua_KContext next) {
  const auto count = static_cast<lua_KContext>(lua_rawlen(L, 2));
  if (next > count) {
    lua_settop(L, 1);
    return 1;
  }
  lua_rawgeti(L, 2, next);
  lua_pushvalue(L, 1);
  return lua::call<inherited_data_finish>(L, 1, 1, next);
}

// A definition may change the record in place and return nil, or return a replacement. With
// definitions f and g, if f returns nil and g returns s, g still receives the original record and
// the result is s.
int inherited_data_finish(lua_State* L, int, lua_KContext ctx) {
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
  } else {
    lua_replace(L, 1);
  }
  return inherited_data_step(L, ctx + 1);
}

int inherited_data(lua_State* L) {
  lua_settop(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  return inherited_data_step(L, 1);
}

// Packs the arguments into a list that the returned function holds as its upvalue and reads on
// each call.
int data_inherit(lua_State* L) {
  const int n = lua_gettop(L);
  lua_createtable(L, n, 0);
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, i);
    lua_rawseti(L, -2, i);
  }
  lua::push<inherited_data>(L, 1);
  return 1;
}

int class_constructor_finish(lua_State* L, int status, lua_KContext ctx);

// A constructor of make_class: upvalue 1 the data definition, 2 the prototype.
int class_constructor(lua_State* L) {
  // Arguments given to the constructor are dropped; the data definition sees only the empty
  // record.
  lua_settop(L, 0);
  lua_newtable(L);                                  // 1 the new record
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  return lua::call<class_constructor_finish>(L, 1, 1, 0);
}

int class_constructor_finish(lua_State* L, int, lua_KContext) {
  if (!lua_isnil(L, -1)) lua_replace(L, 1);
  lua_settop(L, 1);
  // The continuation runs within the same closure, so the constructor's upvalues are still
  // reachable here.
  lua_pushvalue(L, lua_upvalueindex(2));
  // A plain field read, so "new" may also come from further up the prototype's chain. It is called
  // as new(prototype, record), and its results become the constructor's.
  if (lua_getfield(L, -1, "new") == LUA_TNIL) lua::raise(L, "the prototype has no new");
  lua_insert(L, 2);                                 // 1 record, 2 new, 3 prototype
  lua_pushvalue(L, 1);
  lua_remove(L, 1);                                 // new, prototype, record
  return lua::call<lua::results_above>(L, 2, LUA_MULTRET, 0);
}

int make_class(lua_State* L) {
  lua_settop(L, 2);
  lua::push<class_constructor>(L, 2);
  return 1;
}

// Inserts the base directly behind the object: object -> P becomes object -> base -> P. The checks
// come before the first change, so a refusal leaves both tables untouched. A base that was
// inserted once carries __index and is refused the second time.
int prototype_chain_push_front(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  const bool base_has_index = push_raw(L, 2, "__index") != LUA_TNIL;
  lua_pop(L, 1);
  if (base_has_index || lua_getmetatable(L, 2)) lua::raise(L, "基类对象已有__index或已有元表");
  const bool had = lua_getmetatable(L, 1);  // 3: the former prototype, when any
  if (had) {
    // The old metatable must be its own __index, because it is about to serve as the base's
    // fallback in the same way.
    push_raw(L, 3, "__index");
    const bool own = lua_rawequal(L, -1, 3);
    lua_pop(L, 1);
    if (!own) lua::raise(L, "对象原来的元表不是原型对象");
  }
  mark_prototype(L, 2);
  if (had) {
    lua_pushvalue(L, 3);
    lua_setmetatable(L, 2);
  }
  lua_pushvalue(L, 2);
  lua_setmetatable(L, 1);
  lua_settop(L, 1);
  return 1;
}

// Creates the base on first use and pushes the same table afterwards. It gets its __index only
// when a record is made to fall back on it.
void push_prototype(lua_State* L) {
  if (push_kept(L, &kPrototypeKey)) return;
  lua_createtable(L, 0, 2);
  lua::push<prototype_new>(L);
  lua_setfield(L, -2, "__new");
  keep(L, &kPrototypeKey);
}

}  // namespace

namespace table_prototype {

void push_base(lua_State* L) { push_prototype(L); }

// Indices are made absolute first because the pushes below would shift relative ones. A former
// metatable of the record is replaced.
void fall_back(lua_State* L, int record, int prototype) {
  record = lua_absindex(L, record);
  prototype = lua_absindex(L, prototype);
  mark_prototype(L, prototype);
  lua_pushvalue(L, prototype);
  lua_setmetatable(L, record);
}

}  // namespace table_prototype

int open_table_prototype(lua_State* L) {
  static constexpr luaL_Reg kFunctions[] = {
      {"data_inherit", lua::fn<data_inherit>},
      {"make_class", lua::fn<make_class>},
      {"prototype_chain_push_front", lua::fn<prototype_chain_push_front>},
      {nullptr, nullptr}};
  lua_createtable(L, 0, 4);
  lua::set_functions(L, kFunctions);
  push_prototype(L);
  lua_setfield(L, -2, "prototype");
  return 1;
}

}  // namespace framework
