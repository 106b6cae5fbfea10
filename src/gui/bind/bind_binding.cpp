/*
 * Lets a node's properties follow named values that scripts set through a plain-looking table. A
 * store holds a tree of levels, each with its values, its watcher lists and the interface scripts
 * use. While a node is loaded, assigning a function to a key of `watch` reads the node's `bind`
 * entry for that key, turns it into a key path and files the function there with the node's own
 * property as default. Writing that path in `api` later runs the function. Inside rows, the
 * current row indexes are added to the path, so each row gets values of its own.
 */
#include "gui/bind/bind_binding.hpp"

#include <string>
#include <vector>

#include "framework/base_table.hpp"
#include "framework/support/kept.hpp"
#include "gui/bind/bind_path.hpp"
#include "framework/json/json.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

constexpr const char* kStoreMeta = "framework.bind.store";
constexpr const char* kLevelMeta = "framework.bind.level";

// Positions in a level table. The fourth stays empty until make_indexed first needs it.
enum LevelSlot { kValues = 1, kWatchers = 2, kInterface = 3, kIndexers = 4 };

// One per script state, so a path text used by many nodes can be found again in the cache.
struct BindData {
  bind::PathCache paths;
};

// ---- writes through the interface ------------------------------------

// Stack while a write runs: 1 the interface level, 2 key, 3 value, 4 the
// key's watcher list. Upvalue 1 is the level's values table.
int run_watchers(lua_State* L, lua_Integer next);

// Entered when a watcher that yielded has finished. The context carries the position of the next
// watcher, so none runs twice.
int watchers_resume(lua_State* L, int /*status*/, lua_KContext next) {
  return run_watchers(L, static_cast<lua_Integer>(next));
}

int run_watchers(lua_State* L, lua_Integer next) {
  // The length is read again on each pass, so a watcher added to this key by a running one is
  // called too.
  for (lua_Integer i = next; i <= static_cast<lua_Integer>(lua_rawlen(L, 4)); ++i) {
    lua_rawgeti(L, 4, i);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_callk(L, 2, 0, static_cast<lua_KContext>(i + 1), &lua::continuation<watchers_resume>);
  }
  // The value is stored after the last watcher has returned. A watcher that reads the key through
  // the interface still sees the old value, and one that raises keeps the new value from being
  // stored.
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_rawset(L, lua_upvalueindex(1));
  return 0;
}

// __newindex of an interface level. Upvalues: 1 values, 2 watcher lists.
int interface_write(lua_State* L) {
  lua_settop(L, 3);
  lua_pushvalue(L, 2);
  // A key without watchers is simply stored: popping the lookup result leaves key and value on top
  // for the rawset. With watchers, their list stays in slot 4, where run_watchers expects it.
  if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_rawset(L, lua_upvalueindex(1));
    return 0;
  }
  return run_watchers(L, 1);
}

// A watcher registered under sub-keys: calls the function with (level,
// sub-keys outermost first, value). Upvalues: 1 the function, 2.. sub-keys.
// A closure holds at most 255 upvalues: the function and the sub-keys.
constexpr std::size_t kMaxSubkeys = 254;

// With the sub-keys `pos` and `x`, a write of v calls f(level, "pos", "x", v): n is 2 and four
// arguments are passed.
int subkey_watcher(lua_State* L) {
  lua_settop(L, 2);
  luaL_checkstack(L, static_cast<int>(kMaxSubkeys) + 3, "bind record nested too deeply");
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  int n = 0;
  // An index past the closure's last upvalue has type none, not nil, which is how the number of
  // sub-keys is found without storing it.
  while (lua_type(L, lua_upvalueindex(2 + n)) != LUA_TNONE) {
    lua_pushvalue(L, lua_upvalueindex(2 + n));
    ++n;
  }
  lua_pushvalue(L, 2);
  return lua::call<lua::no_results>(L, n + 2, 0, 0);
}

// ---- per-index writes ---------------------------------------------------

// A key made indexed reads as an indexer: `name[j] = v` runs the key's
// watchers with (interface, j, v), and `name[j]` reads as a deeper indexer,
// so `name[j][k] = v` runs them with (interface, j, k, v). Nothing is stored.
// Indexer upvalues: 1 the interface, 2 the key's watcher list, 3 the indices
// before this one.
constexpr lua_Integer kMaxIndices = 16;

void push_indexer(lua_State* L, int interface, int watchers, int indices);

int indexer_read(lua_State* L) {
  lua_settop(L, 2);
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, lua_upvalueindex(3)));
  // At most 15 indices can be gathered by reading, and the write supplies the sixteenth and last.
  if (n + 1 >= kMaxIndices) luaL_error(L, "bind indices nested deeper than %d", static_cast<int>(kMaxIndices));
  // The indices are copied so that each indexer owns its list; `name[1]` and `name[2]` taken from
  // the same indexer must not see each other's index.
  lua_createtable(L, static_cast<int>(n + 1), 0);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, lua_upvalueindex(3), i);
    lua_rawseti(L, -2, i);
  }
  lua_pushvalue(L, 2);
  lua_rawseti(L, -2, n + 1);
  push_indexer(L, lua_upvalueindex(1), lua_upvalueindex(2), lua_gettop(L));
  return 1;
}

// Stack while a write runs: 1 the indexer, 2 key, 3 value.
int indexer_run(lua_State* L, lua_Integer next);

int indexer_resume(lua_State* L, int /*status*/, lua_KContext next) {
  return indexer_run(L, static_cast<lua_Integer>(next));
}

// For `name[2][5] = v` the indexer written to holds the one index 2, so n is 1 and a watcher gets
// (interface, 2, 5, v). The stack check covers the function, the interface, n indices, key and
// value, which is n + 4 slots.
int indexer_run(lua_State* L, lua_Integer next) {
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, lua_upvalueindex(3)));
  luaL_checkstack(L, static_cast<int>(n) + 4, "bind indices nested too deeply");
  for (lua_Integer i = next; i <= static_cast<lua_Integer>(lua_rawlen(L, lua_upvalueindex(2))); ++i) {
    lua_rawgeti(L, lua_upvalueindex(2), i);
    lua_pushvalue(L, lua_upvalueindex(1));
    for (lua_Integer j = 1; j <= n; ++j) lua_rawgeti(L, lua_upvalueindex(3), j);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    // A watcher may yield: the context is the position to go on from, as in run_watchers, and
    // upvalues and slots 1 to 3 are still in place after the resume.
    lua_callk(L, static_cast<int>(n) + 3, 0, static_cast<lua_KContext>(i + 1), &lua::continuation<indexer_resume>);
  }
  return 0;
}

int indexer_write(lua_State* L) {
  lua_settop(L, 3);
  return indexer_run(L, 1);
}

void push_indexer(lua_State* L, int interface, int watchers, int indices) {
  // The pushes below would shift relative indices. Upvalue indices, as indexer_read passes them,
  // come back from lua_absindex unchanged.
  interface = lua_absindex(L, interface);
  watchers = lua_absindex(L, watchers);
  indices = lua_absindex(L, indices);
  // This table stays empty, so reads and writes of any key reach the two metamethods.
  lua_newtable(L);
  lua_createtable(L, 0, 3);
  const std::pair<const char*, lua_CFunction> entries[] = {{"__index", lua::fn<indexer_read>},
                                                           {"__newindex", lua::fn<indexer_write>}};
  for (auto [name, f] : entries) {
    lua_pushvalue(L, interface);
    lua_pushvalue(L, watchers);
    lua_pushvalue(L, indices);
    lua_pushcclosure(L, f, 3);
    lua_setfield(L, -2, name);
  }
  // With `__metatable` set to false, scripts get false from getmetatable and an error from
  // setmetatable, so they cannot take the two handlers off.
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
}

// __index of an interface level with indexed keys: the key's indexer, else
// the stored value. Upvalues: 1 values, 2 indexers.
int interface_read(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  // Indexers come first, since an indexed key also has its default among the values, and that
  // would otherwise be returned.
  if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) return 1;
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  return 1;
}

// ---- levels -------------------------------------------------------------

void push_level(lua_State* L) {
  // The values, watcher lists and interface sit at level + 1, + 2 and + 3 while the metatable is
  // built, and are then stored from the top down. The interface holds no plain values itself:
  // reads fall through to the values table, and writes of absent keys go to interface_write.
  lua_createtable(L, 3, 0);
  const int level = lua_gettop(L);
  lua_newtable(L);
  lua_newtable(L);
  lua_newtable(L);  // the interface
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, level + 1);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, level + 1);
  lua_pushvalue(L, level + 2);
  lua::push<interface_write>(L, 2);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  lua_rawseti(L, level, kInterface);
  lua_rawseti(L, level, kWatchers);
  lua_rawseti(L, level, kValues);
  // The metatable marks the table as a level, which lets is_level tell it from a table that a
  // script stored as a value.
  set_kept_metatable(L, kLevelMeta);
}

bool is_level(lua_State* L, int index) {
  return has_kept_metatable(L, index, kLevelMeta);
}

void push_key(lua_State* L, const bind::Key& key) {
  if (const auto* text = std::get_if<std::string>(&key)) {
    lua::push(L, *text);
  } else {
    lua_pushinteger(L, std::get<std::int64_t>(key));
  }
}

// The key list as the framework's JSON text.
std::string keys_text(lua_State* L, const bind::Keys& keys) {
  lua_createtable(L, static_cast<int>(keys.size()), 0);
  for (size_t i = 0; i < keys.size(); ++i) {
    push_key(L, keys[i]);
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  std::string text = json::encode(L, -1);
  lua_pop(L, 1);
  return text;
}

void log_bad_level(lua_State* L, const bind::Keys& keys, int value) {
  std::string text = "错误的 bind 类型, key ：\t" + keys_text(L, keys) + "\tvalue : \t";
  // The value is turned into text before the traceback is pushed, because the caller passes it as
  // the relative index -1.
  text += lua::to_text(L, value);
  luaL_traceback(L, L, nullptr, 1);
  text += '\t';
  text += lua::to_view(L, -1);
  lua_pop(L, 1);
  log_line(L, host::Level::error, text);
}

// Makes `key` of the level at `level` read as an indexer over the watcher
// list at `watchers`.
void make_indexed(lua_State* L, int level, const bind::Key& key, int watchers) {
  const int top = lua_gettop(L);
  lua_rawgeti(L, level, kInterface);
  const int interface = lua_gettop(L);
  // A level reads straight from its values table until its first indexed key. From then on the
  // interface's `__index` is interface_read, which looks at the indexers before the values.
  if (lua_rawgeti(L, level, kIndexers) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawseti(L, level, kIndexers);
    lua_getmetatable(L, interface);
    lua_rawgeti(L, level, kValues);
    lua_pushvalue(L, -3);
    lua::push<interface_read>(L, 2);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
  }
  const int indexers = lua_gettop(L);
  push_key(L, key);
  // An indexer already there is kept. It refers to the key's watcher list itself, so watchers
  // appended later run through it as well.
  if (lua_rawget(L, indexers) == LUA_TNIL) {
    push_key(L, key);
    lua_newtable(L);
    push_indexer(L, interface, watchers, lua_gettop(L));
    lua_remove(L, -2);
    lua_rawset(L, indexers);
  }
  lua_settop(L, top);
}

// Adds the watcher on top of the stack at `keys` with the default at
// `fallback`; pops the watcher.
void add_watcher(lua_State* L, int store, const bind::Keys& keys, int fallback, bool indexed) {
  // For the keys a, b, c the loop goes through the sub-levels a and b, making them as needed, and
  // the default and the watcher are filed under c in the last one. The slot after the watcher
  // holds the current level throughout.
  const int watcher = lua_gettop(L);
  lua_getfield(L, store, "value");
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const int level = lua_gettop(L);
    lua_rawgeti(L, level, kValues);
    push_key(L, keys[i]);
    lua_rawget(L, -2);
    // Nil and false both count as empty and give way to a new sub-level. Any other value that is
    // not a level is logged and left in place, and the watcher is dropped.
    if (!lua_toboolean(L, -1)) {
      lua_pop(L, 1);
      push_level(L);
      push_key(L, keys[i]);
      lua_pushvalue(L, -2);
      lua_rawset(L, level + 1);  // values[key] = sub-level
      lua_rawgeti(L, level, kInterface);
      push_key(L, keys[i]);
      // The sub-interface is set raw on the parent interface, so reading the key finds it there
      // and never falls through to the values, where the sub-level itself is stored.
      lua_rawgeti(L, -3, kInterface);
      lua_rawset(L, -3);  // interface[key] = sub-interface
      lua_pop(L, 1);
    } else if (!is_level(L, -1)) {
      log_bad_level(L, keys, -1);
      lua_settop(L, watcher - 1);
      return;
    }
    lua_replace(L, level);
    lua_settop(L, level);
  }
  const int level = lua_gettop(L);
  lua_rawgeti(L, level, kValues);
  push_key(L, keys.back());
  lua_pushvalue(L, fallback);
  // Stores the default directly, without running watchers. When several binds share a path, the
  // default registered last is the one that stays.
  lua_rawset(L, -3);
  lua_rawgeti(L, level, kWatchers);
  push_key(L, keys.back());
  if (lua_rawget(L, -2) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    push_key(L, keys.back());
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_pushvalue(L, watcher);
  // Watchers are appended, so they run in the order they were registered.
  lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
  if (indexed) make_indexed(L, level, keys.back(), lua_gettop(L));
  lua_settop(L, watcher - 1);
}

// Registers (expression, f, default, sub-keys): the values sit at the
// given stack indices; `subkeys` are stack indices, outermost first.
void register_expression(lua_State* L, int store, int expression, int function, int fallback,
                         std::vector<int>& subkeys, bool indexed) {
  // A text is a path and is registered at once. A table is taken entry by entry, down to the texts
  // in it, with the keys passed on the way handed to the watcher. Other kinds of expression are
  // ignored.
  if (lua_type(L, expression) == LUA_TSTRING) {
    const std::string_view text = lua::to_view(L, expression);
    const bind::Keys* parsed = host::ScriptState::of(L).data<BindData>().paths.find(text);
    if (!parsed) lua::raise(L, "bad bind path: " + std::string(text));
    // The kept keys, with the row indexes after them when inside rows.
    bind::Keys with_rows;
    lua_getfield(L, store, "array");
    const lua_Integer rows = lua_istable(L, -1) ? static_cast<lua_Integer>(lua_rawlen(L, -1)) : 0;
    if (rows > 0) {
      // The row indexes go into a copy, as the parsed keys belong to the cache. Keys a, b inside
      // rows 2 and 5 become a, b, 2, 5. The rows are read now, so the watcher stays with the row
      // it was registered in.
      with_rows = *parsed;
      for (lua_Integer i = 1; i <= rows; ++i) {
        lua_rawgeti(L, -1, i);
        with_rows.emplace_back(static_cast<std::int64_t>(lua_tointeger(L, -1)));
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
    lua_pushvalue(L, function);
    if (!subkeys.empty()) {
      luaL_checkstack(L, static_cast<int>(subkeys.size()), "bind record nested too deeply");
      for (int index : subkeys) lua_pushvalue(L, index);
      lua::push<subkey_watcher>(L, 1 + static_cast<int>(subkeys.size()));
    }
    add_watcher(L, store, rows > 0 ? with_rows : *parsed, fallback, indexed);
  } else if (lua_type(L, expression) == LUA_TTABLE) {
    // Each level's sub-key becomes an upvalue of the watcher, beside its function.
    if (subkeys.size() >= kMaxSubkeys) {
      lua::raise(L, "bind record nested deeper than " + std::to_string(kMaxSubkeys) + " levels");
    }
    luaL_checkstack(L, 4, "bind record nested too deeply");
    lua_pushnil(L);
    while (lua_next(L, expression)) {
      const int value = lua_gettop(L);
      const int key = value - 1;
      // The default is followed in step with the expression. For {pos = {x = "px"}} and a default
      // of {pos = {x = 1}}, the path `px` starts at 1; where the default has no such table, it is
      // nil.
      if (lua_type(L, fallback) == LUA_TTABLE) {
        lua_pushvalue(L, key);
        lua_gettable(L, fallback);
      } else {
        lua_pushnil(L);
      }
      // Only the stack index of the key is noted. It stays valid because nothing below it is
      // popped until the recursion returns.
      subkeys.push_back(key);
      register_expression(L, store, value, function, lua_gettop(L), subkeys, indexed);
      subkeys.pop_back();
      // Leaves just the key on top, which lua_next needs to find the next entry.
      lua_settop(L, key);
    }
  }
}

// ---- the store --------------------------------------------------------

int watch_newindex(lua_State* L) {
  // The function assigned is the third argument and so on top of the stack, where binds::watch
  // takes it. Nothing is stored in the `watch` table, so each assignment to it arrives here.
  binds::watch(L, lua_upvalueindex(1), lua_tostring(L, 2));
  return 0;
}

// Copies a row path, so that a saved state does not change when rows are pushed, set or popped
// later.
void push_copy(lua_State* L, int list) {
  if (!lua_istable(L, list)) luaL_error(L, "a bind path is a list, not %s", luaL_typename(L, list));
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, list));
  lua_createtable(L, static_cast<int>(n), 0);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, list, i);
    lua_rawseti(L, -2, i);
  }
}

// Runs `change` on the row path of the store and then of its enclosing
// store, each pushed on the stack in turn.
template <class Change>
void both_paths(lua_State* L, int store, Change change) {
  // Must be absolute, since the fields pushed below would shift it. One enclosing store is
  // reached, not that store's own `outer`, and a path that is no table is skipped.
  store = lua_absindex(L, store);
  lua_getfield(L, store, "array");
  if (lua_istable(L, -1)) change(lua_gettop(L));
  lua_pop(L, 1);
  if (lua_getfield(L, store, "outer") == LUA_TTABLE) {
    lua_getfield(L, -1, "array");
    if (lua_istable(L, -1)) change(lua_gettop(L));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

int store_load(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  binds::load(L, 1, 2);
  return 0;
}

int store_push(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  binds::push_row(L, 1);
  return 0;
}

int store_pop(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  binds::pop_row(L, 1);
  return 0;
}

int store_index(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  binds::set_row(L, 1, luaL_checkinteger(L, 2));
  return 0;
}

int store_get_state(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  binds::push_state(L, 1);
  return 2;
}

int store_switch_state(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  binds::switch_state(L, 1, 2, 3);
  return 2;
}

int new_store(lua_State* L) {
  if (!lua_isnoneornil(L, 1)) luaL_checktype(L, 1, LUA_TTABLE);
  binds::push_store(L, lua_isnoneornil(L, 1) ? 0 : 1);
  return 1;
}

const luaL_Reg kOperations[] = {
    {"load", lua::fn<store_load>},
    {"push", lua::fn<store_push>},
    {"pop", lua::fn<store_pop>},
    {"index", lua::fn<store_index>},
    {"get_state", lua::fn<store_get_state>},
    {"switch_state", lua::fn<store_switch_state>},
    {nullptr, nullptr},
};

void make_metatables(lua_State* L) {
  // The operations are added when the metatable is first made, so calling this for each new store
  // costs two lookups and changes nothing.
  if (push_kept_metatable(L, kStoreMeta)) {
    lua_newtable(L);
    lua::set_functions(L, kOperations);
    lua_setfield(L, -2, "__index");
  }
  lua_pop(L, 1);
  push_kept_metatable(L, kLevelMeta);
  lua_pop(L, 1);
}

}  // namespace

namespace binds {

// Pushes the new store. An `outer` of 0 means no enclosing store, 0 being no valid stack index.
void push_store(lua_State* L, int outer) {
  if (outer != 0) outer = lua_absindex(L, outer);
  make_metatables(L);
  lua_createtable(L, 0, 6);
  const int store = lua_gettop(L);
  push_level(L);
  // `api` and the root level in `value` belong together: scripts write through the first, while
  // watchers are filed in the second.
  lua_rawgeti(L, -1, kInterface);
  lua_setfield(L, store, "api");
  lua_setfield(L, store, "value");
  lua_newtable(L);
  lua_setfield(L, store, "array");
  if (outer != 0) {
    lua_pushvalue(L, outer);
    lua_setfield(L, store, "outer");
  }
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, store);
  lua::push<watch_newindex>(L, 1);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  lua_setfield(L, store, "watch");
  set_kept_metatable(L, kStoreMeta);
}

// The store's field that names the node being made.
constexpr const char* kCurrent = "current";

void load(lua_State* L, int store, int node) {
  store = lua_absindex(L, store);
  lua_pushvalue(L, node);
  lua_setfield(L, store, kCurrent);
}

// Does the same as the form above when `key` holds what push_load_key pushed, so a caller loading
// many nodes can push the field name once.
void load(lua_State* L, int store, int node, int key) {
  store = lua_absindex(L, store);
  node = lua_absindex(L, node);
  lua_pushvalue(L, key);
  lua_pushvalue(L, node);
  lua_settable(L, store);
}

void push_load_key(lua_State* L) { lua_pushstring(L, kCurrent); }

// The new row starts at 0 until set_row gives its index. Push, set 2, push, set 5 makes the path
// {2, 5}, and a pop takes it back to {2}.
void push_row(lua_State* L, int store) {
  both_paths(L, store, [L](int path) {
    lua_pushinteger(L, 0);
    lua_rawseti(L, path, static_cast<lua_Integer>(lua_rawlen(L, path)) + 1);
  });
}

void pop_row(lua_State* L, int store) {
  both_paths(L, store, [L](int path) {
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, path));
    if (n == 0) return;
    lua_pushnil(L);
    lua_rawseti(L, path, n);
  });
}

void set_row(lua_State* L, int store, lua_Integer index) {
  both_paths(L, store, [L, index](int path) {
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, path));
    // Outside any row there is no innermost index to replace, so the call does nothing.
    if (n == 0) return;
    lua_pushinteger(L, index);
    lua_rawseti(L, path, n);
  });
}

// Pushes two values in every case: a copy of the store's row path, then a copy of the enclosing
// store's path, or nil without one.
void push_state(lua_State* L, int store) {
  store = lua_absindex(L, store);
  lua_getfield(L, store, "array");
  push_copy(L, lua_gettop(L));
  lua_remove(L, -2);
  if (lua_getfield(L, store, "outer") == LUA_TTABLE) {
    lua_getfield(L, -1, "array");
    push_copy(L, lua_gettop(L));
    // The copy takes the slot of the enclosing store, so popping the array leaves just the two
    // paths.
    lua_replace(L, -3);
    lua_pop(L, 1);
  } else {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
}

// Puts the given tables themselves in place, not copies, and pushes the ones they replace, so
// passing those back restores the earlier state. Without an enclosing store `outer_path` is
// ignored and nil is pushed second.
void switch_state(lua_State* L, int store, int path, int outer_path) {
  store = lua_absindex(L, store);
  path = lua_absindex(L, path);
  outer_path = lua_absindex(L, outer_path);
  lua_getfield(L, store, "array");
  lua_pushvalue(L, path);
  lua_setfield(L, store, "array");
  if (lua_getfield(L, store, "outer") == LUA_TTABLE) {
    lua_getfield(L, -1, "array");
    lua_pushvalue(L, outer_path);
    lua_setfield(L, -3, "array");
    lua_remove(L, -2);
  } else {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
}

// Takes the function on top of the stack and pops it whether or not it is registered. Nothing
// happens without a loaded node, a `bind` table in it and an entry for the key.
void watch(lua_State* L, int store, const char* key, bool indexed) {
  store = lua_absindex(L, store);
  const int function = lua_gettop(L);
  if (key == nullptr || lua_getfield(L, store, "current") != LUA_TTABLE) {
    lua_settop(L, function - 1);
    return;
  }
  const int node = lua_gettop(L);
  if (lua_getfield(L, node, "bind") != LUA_TTABLE ||
      lua_getfield(L, -1, key) == LUA_TNIL) {
    lua_settop(L, function - 1);
    return;
  }
  const int expression = lua_gettop(L);
  // The node's own property is the default: for a node {text = "hi", bind = {text = "title"}}, the
  // value at `title` starts as "hi".
  lua_getfield(L, node, key);
  std::vector<int> subkeys;
  register_expression(L, store, expression, function, lua_gettop(L), subkeys, indexed);
  lua_settop(L, function - 1);
}

}  // namespace binds

int open_bind(lua_State* L) {
  make_metatables(L);
  lua::push<new_store>(L);
  set_base_member(L, "bind");
  return 1;
}

}  // namespace framework
