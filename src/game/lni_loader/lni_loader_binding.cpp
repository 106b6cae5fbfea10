// The LNI table loader: packaging over libraries and listed sub-folders,
// formula compilation, per-level records and formatted texts.
#include "game/lni_loader/lni_loader_binding.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "game/lni/lni_binding.hpp"
#include "game/lni_loader/formula.hpp"
#include "host/module_paths.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

// Only the addresses of these marker objects count, as unique keys; their value is not read.
const char kMarcoKey = 0;
const char kLoaderKey = 0;
constexpr const char* kRecordClass = "lni.prepared_record";
const char kResultMarker = 0;

// Levels a record may have: a count from a file becomes a loop count here.
constexpr lua_Integer kMaxLevels = 10000;
// Its address is the error value of a run out of budget, so no error raised with a text can be
// mistaken for it.
const char kTooLong = 0;

// The library whose defaults and enumerations seed those of the other libraries.
constexpr const char* kGlobalDefault = "global_default";

// A whole number from the value at `index` (an integer, or a real without
// a fraction, within 2^53); nothing otherwise.
std::optional<lua_Integer> whole_number(lua_State* L, int index) {
  // 3 and 3.0 both give 3; 3.5 and the text "3" give nothing, as no text is converted.
  if (lua_isinteger(L, index)) return lua_tointeger(L, index);
  if (lua_type(L, index) != LUA_TNUMBER) return std::nullopt;
  const double value = lua_tonumber(L, index);
  // The range test also keeps the cast below defined, since infinities, NaN and huge values never
  // reach it.
  if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 9007199254740992.0) {
    return std::nullopt;
  }
  return static_cast<lua_Integer>(value);
}

// ---- formulas -------------------------------------------------------------

// Pushes the compiled map of the text at `text` for `max_level` levels.
void push_compiled(lua_State* L, int text, lua_Integer max_level) {
  const auto map = formula::compile_computed(lua::to_view(L, text), max_level);
  lua_createtable(L, 0, static_cast<int>(map.size()));
  for (const auto& [field, chunk] : map) {
    lua::push(L, chunk);
    lua_setfield(L, -2, field.c_str());
  }
}

// The read is raw, so a max_level supplied through a metatable does not count. A record must hold
// its max_level before a `computed` text is stored or prepared, or this raises.
lua_Integer record_max_level(lua_State* L, int record) {
  lua_pushliteral(L, "max_level");
  lua_rawget(L, record);
  const auto levels = whole_number(L, -1);
  lua_pop(L, 1);
  if (!levels) lua::raise(L, "computed: the record's max_level must be a whole number");
  return *levels;
}

// __newindex of a prepared record: a text stored into an absent `computed`
// is stored compiled.
int record_newindex(lua_State* L) {
  if (lua_type(L, 2) == LUA_TSTRING && lua::to_view(L, 2) == "computed" &&
      lua_type(L, 3) == LUA_TSTRING) {
    push_compiled(L, 3, record_max_level(L, 1));
    lua_replace(L, 3);
  }
  // A raw store is needed here, as an ordinary one would call this handler again for the same
  // absent key.
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 0;
}

// Prepares the record at `index` for formulas.
void prepare_record(lua_State* L, int index) {
  // The index is made absolute because the pushes below would shift a relative one such as -1.
  index = lua_absindex(L, index);
  if (lua_type(L, index) != LUA_TTABLE) return;
  // A record that already has a metatable keeps it and gets no __newindex from here; a `computed`
  // text it holds now is still compiled below.
  if (!lua_getmetatable(L, index)) {
    if (framework::push_kept_metatable(L, kRecordClass)) {
      lua_pushcfunction(L, lua::fn<record_newindex>);
      lua_setfield(L, -2, "__newindex");
    }
    lua_setmetatable(L, index);
  } else {
    lua_pop(L, 1);
  }
  lua_pushliteral(L, "computed");
  // Only a text is compiled. A map compiled earlier is a table and is left alone, so preparing a
  // record twice changes nothing.
  if (lua_rawget(L, index) == LUA_TSTRING) {
    push_compiled(L, lua_gettop(L), record_max_level(L, index));
    lua_pushliteral(L, "computed");
    // Puts the key below the compiled map, the order lua_rawset expects; the old text stays
    // beneath and is popped at the end.
    lua_insert(L, -2);
    lua_rawset(L, index);
  }
  lua_pop(L, 1);
}

// The result's store: upvalue 1. (proxy, key, record)
int result_newindex(lua_State* L) {
  lua_settop(L, 3);
  prepare_record(L, 3);
  // The record goes to the store and the proxy stays empty, so replacing the record under the same
  // key comes through here again.
  lua_rawset(L, lua_upvalueindex(1));
  return 0;
}

// next over a table, without metamethods.
int raw_next(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Supplies the nil key that starts the traversal when no key is given.
  lua_settop(L, 2);
  if (lua_next(L, 1) != 0) return 2;
  lua_pushnil(L);
  return 1;
}

int result_pairs(lua_State* L) {
  lua_pushcfunction(L, lua::fn<raw_next>);
  // The generic loop gets the store as its state, because the proxy itself has no entries to walk.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushnil(L);
  return 3;
}

int result_len(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(lua_rawlen(L, lua_upvalueindex(1))));
  return 1;
}

// initialize_computed(result) -> result. Every record in it and every
// record stored in it later, replacements included, is prepared: the
// records live in a store behind `result`, which reads, writes and pairs
// through to it.
int initialize_computed(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // A table that already went through here carries the marker in its metatable. Its store is
  // prepared again and the same proxy returned, so proxies never stack up.
  if (lua_getmetatable(L, 1)) {
    lua_pushlightuserdata(L, const_cast<char*>(&kResultMarker));
    if (lua_rawget(L, -2) == LUA_TTABLE) {
      const int store = lua_gettop(L);
      lua_pushnil(L);
      while (lua_next(L, store) != 0) {
        prepare_record(L, -1);
        lua_pop(L, 1);
      }
      lua_settop(L, 1);
      return 1;
    }
    lua_settop(L, 1);
  }
  lua_newtable(L);
  const int store = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, 1) != 0) {
    prepare_record(L, -1);
    // The key is copied because lua_rawset takes one and lua_next needs the other to go on.
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, store);
  }
  // Empties `result` by walking the keys of the store. __index and __newindex act only on absent
  // keys, so an entry left behind would bypass the store.
  lua_pushnil(L);
  while (lua_next(L, store) != 0) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_pushnil(L);
    lua_rawset(L, 1);
  }
  lua_createtable(L, 0, 5);
  lua_pushvalue(L, store);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, store);
  lua::push<result_newindex>(L, 1);
  lua_setfield(L, -2, "__newindex");
  lua_pushvalue(L, store);
  lua::push<result_pairs>(L, 1);
  lua_setfield(L, -2, "__pairs");
  lua_pushvalue(L, store);
  lua::push<result_len>(L, 1);
  lua_setfield(L, -2, "__len");
  // Marks the metatable and records the store, which is how a second call finds it.
  lua_pushlightuserdata(L, const_cast<char*>(&kResultMarker));
  lua_pushvalue(L, store);
  lua_rawset(L, -3);
  // This replaces a metatable that `result` had before.
  lua_setmetatable(L, 1);
  lua_settop(L, 1);
  return 1;
}

// ---- per-level records ----------------------------------------------------

lua_Integer levels_of(lua_State* L, int record) {
  // A stored max_level decides. Without one (nil or false) the longest list of numbers does: {hp =
  // {10, 20, 30}, mp = {5}} has 3 levels, and a record without such lists has 1.
  lua_pushliteral(L, "max_level");
  const int type = lua_rawget(L, record);
  if (type != LUA_TNIL && !(type == LUA_TBOOLEAN && !lua_toboolean(L, -1))) {
    const auto levels = whole_number(L, -1);
    lua_pop(L, 1);
    // The limit is checked before the count sizes tables or bounds loops. 0 is allowed and makes
    // every per-level list empty.
    if (!levels || *levels < 0 || *levels > kMaxLevels) {
      lua::raise(L, "normalize: max_level must be a whole number from 0 to " +
                        std::to_string(kMaxLevels));
    }
    return *levels;
  }
  lua_pop(L, 1);
  lua_Integer levels = 1;
  lua_pushnil(L);
  while (lua_next(L, record) != 0) {
    if (lua_type(L, -1) == LUA_TTABLE) {
      // A table counts as a level list when its first element is a number; the length is then read
      // from the table, now one slot below that element.
      if (lua_rawgeti(L, -1, 1) == LUA_TNUMBER) {
        levels = std::max(levels, static_cast<lua_Integer>(lua_rawlen(L, -2)));
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  if (levels > kMaxLevels) {
    lua::raise(L, "normalize: a level list longer than " + std::to_string(kMaxLevels));
  }
  return levels;
}

// The type is tested without conversion, so a list ending in the text "5" raises.
double number_at(lua_State* L, int list, lua_Integer position) {
  lua_rawgeti(L, list, position);
  if (lua_type(L, -1) != LUA_TNUMBER) lua::raise(L, "normalize: a level list ends in no number");
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

// Pushes the per-level list of the value at `value`.
void push_levels(lua_State* L, int value, lua_Integer levels) {
  // `value` must be an absolute index, since this table and later pushes move the top.
  lua_createtable(L, static_cast<int>(levels), 0);
  const int list = lua_gettop(L);
  const bool number_list = lua_type(L, value) == LUA_TTABLE &&
                           lua_rawgeti(L, value, 1) == LUA_TNUMBER;
  // The element was pushed only if the value is a table, so it is popped under the same condition.
  if (lua_type(L, value) == LUA_TTABLE) lua_pop(L, 1);
  if (!number_list) {
    // Anything but a list of numbers is repeated as it is; a table value is therefore one shared
    // table at every level, not a copy.
    for (lua_Integer level = 1; level <= levels; ++level) {
      lua_pushvalue(L, value);
      lua_rawseti(L, list, level);
    }
    return;
  }
  const auto length = static_cast<lua_Integer>(lua_rawlen(L, value));
  if (length == 1 || length == levels) {
    for (lua_Integer level = 1; level <= levels; ++level) {
      lua_rawgeti(L, value, length == 1 ? 1 : level);
      lua_rawseti(L, list, level);
    }
  } else if (levels > 1) {
    // Only the two ends are read: {10, 20, 60} over 5 levels gives 10, 22.5, 35, 47.5, 60. The
    // test for more than one level keeps the divisor above zero.
    const double first = number_at(L, value, 1);
    const double last = number_at(L, value, length);
    for (lua_Integer level = 1; level <= levels; ++level) {
      lua_pushnumber(L, first + (last - first) / static_cast<double>(levels - 1) *
                                    static_cast<double>(level - 1));
      lua_rawseti(L, list, level);
    }
  }
}

bool is_field(lua_State* L, int key, const char* name) {
  return lua_type(L, key) == LUA_TSTRING && lua::to_view(L, key) == name;
}

}  // namespace

namespace lni_loader {

// normalize(record) -> a new per-level record.
int normalize(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  const lua_Integer levels = levels_of(L, 1);
  lua_pushliteral(L, "computed");
  const int computed_type = lua_rawget(L, 1);
  // A `computed` that is still text means the record was not prepared. initialize_computed, or a
  // store through its result, has to come first.
  if (computed_type != LUA_TNIL && computed_type != LUA_TTABLE) {
    lua::raise(L, "normalize: the record's computed is not compiled");
  }
  lua_newtable(L);  // 3: the copy of the compiled map
  // The map is copied, so changing the new record's map leaves the source record as it was.
  if (computed_type == LUA_TTABLE) {
    lua_pushnil(L);
    while (lua_next(L, 2) != 0) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, 3);
    }
  }
  lua_newtable(L);  // 4: the per-level record
  lua_pushnil(L);
  while (lua_next(L, 1) != 0) {
    const int key = lua_gettop(L) - 1;
    // `level` and `max_level` are rebuilt as lists below, and `computed` stays a single map rather
    // than one per level.
    if (!is_field(L, key, "level") && !is_field(L, key, "max_level") &&
        !is_field(L, key, "computed")) {
      lua_pushvalue(L, key);
      push_levels(L, key + 1, levels);
      lua_rawset(L, 4);
    }
    // Drops the value but leaves the key, from which lua_next continues.
    lua_settop(L, key);
  }
  // The first table becomes `level` and the second `max_level`: for 3 levels {1, 2, 3} and {3, 3,
  // 3}. The two stores after the loop pop them in reverse order.
  lua_createtable(L, static_cast<int>(levels), 0);
  lua_createtable(L, static_cast<int>(levels), 0);
  for (lua_Integer level = 1; level <= levels; ++level) {
    lua_pushinteger(L, level);
    lua_rawseti(L, -3, level);
    lua_pushinteger(L, levels);
    lua_rawseti(L, -2, level);
  }
  lua_setfield(L, 4, "max_level");
  lua_setfield(L, 4, "level");
  lua_pushvalue(L, 3);
  lua_setfield(L, 4, "computed");
  lua_settop(L, 4);
  return 1;
}

}  // namespace lni_loader

namespace {

// ---- format ---------------------------------------------------------------

// One budget of instructions for a limited run and every limited run it
// starts from native code (a formatter's nested texts and formulas): the
// outermost run sets it, the hook counts it down in steps.
constexpr int kHookStep = 1000;
// Counts the limited runs now nested on this thread; the budget next to it is shared by all of
// them.
thread_local int limited_depth = 0;
thread_local long instructions_left = 0;

// Called after every kHookStep instructions of a limited run. A run can thus pass its budget by
// less than one step before it is stopped.
void stop_long_formula(lua_State* L, lua_Debug*) {
  instructions_left -= kHookStep;
  if (instructions_left > 0) return;
  lua_pushlightuserdata(L, const_cast<char*>(&kTooLong));
  lua_error(L);
}

struct LimitedRun {
  LimitedRun() {
    // A nested run finds the depth above zero and leaves the budget as it is, so a formula that
    // formats further texts cannot gain instructions that way.
    if (limited_depth++ == 0) instructions_left = lni_loader::kFormulaInstructions;
  }
  ~LimitedRun() { --limited_depth; }
  // A copy would lower the depth a second time when destroyed.
  LimitedRun(const LimitedRun&) = delete;
  LimitedRun& operator=(const LimitedRun&) = delete;
};

// Serves as the unit's `get`, called as _u:get(name). The read honours metamethods, so attributes
// a unit inherits are found.
int field_get(lua_State* L) {
  lua_settop(L, 2);
  lua_gettable(L, 1);
  return 1;
}

// The value of `expression` in the scope `kv` with the unit `unit` (0 for
// none), as text; nothing when it does not compile, raises, or gives
// nothing or false. Raises for true, a table or another kind of value, and
// when the formula runs past its instruction limit.
std::optional<std::string> evaluate(lua_State* L, std::string_view expression, int kv, int unit) {
  // `kv` and `unit` are absolute slots. Every path that returns puts the stack back to this
  // height, as replace_runs calls this once per run.
  const int top = lua_gettop(L);
  if (lua_type(L, kv) != LUA_TTABLE) lua::raise(L, "format: the formula's scope is not a table");
  lua_getfield(L, kv, "max_level");
  const auto max_level = whole_number(L, -1);
  if (!max_level) lua::raise(L, "format: the scope's max_level must be a whole number");
  lua_settop(L, top);
  const std::string chunk = formula::compile_formula(expression, *max_level);
  // Text that is no valid expression gives nothing, and the caller then leaves the braces as they
  // were written.
  if (lni_loader::load_text(L, chunk, "=(formula)") != LUA_OK) {
    lua_settop(L, top);
    return std::nullopt;
  }
  // Replaces the chunk's environment with `kv`: a free name in the formula reads a field of the
  // scope, and global functions are reachable only if the scope provides them.
  lua_pushvalue(L, kv);
  lua_setupvalue(L, -2, 1);  // the chunk's only scope
  lua_getfield(L, kv, "level");
  if (unit != 0) {
    lua_pushvalue(L, unit);
  } else {
    // Without a unit, a quoted name indexes nil; the run fails and the text stays as written.
    lua_pushnil(L);
  }
  const lni_loader::Run run = lni_loader::run_limited(L, 2);
  std::optional<std::string> text;
  if (run == lni_loader::Run::ok) {
    switch (lua_type(L, -1)) {
      case LUA_TNIL: break;
      // false counts as no value and leaves the text alone, while true raises.
      case LUA_TBOOLEAN:
        if (lua_toboolean(L, -1)) {
          lua_settop(L, top);
          lua::raise(L, "format: the formula {" + std::string(expression) + "} gives true");
        }
        break;
      case LUA_TNUMBER:
        if (lua_isinteger(L, -1)) {
          text = std::to_string(lua_tointeger(L, -1));
        } else {
          // With level 3 and max_level 5, {[10, 50]} gives the real 30.0, written as "30".
          text = formula::real_text(lua_tonumber(L, -1));
        }
        break;
      case LUA_TSTRING: text = std::string(lua::to_view(L, -1)); break;
      default: {
        const std::string kind = luaL_typename(L, -1);
        lua_settop(L, top);
        lua::raise(L, "format: the formula {" + std::string(expression) + "} gives a " + kind);
      }
    }
  } else if (run == lni_loader::Run::too_long) {
    lua_settop(L, top);
    lua::raise(L, "format: the formula {" + std::string(expression) + "} ran past " +
                      std::to_string(lni_loader::kFormulaInstructions) + " instructions");
  }
  lua_settop(L, top);
  return text;
}

}  // namespace

namespace lni_loader {

// Mode "t" accepts source text only; a precompiled chunk is refused with an error status.
int load_text(lua_State* L, std::string_view chunk, const char* name) {
  return luaL_loadbufferx(L, chunk.data(), chunk.size(), name, "t");
}

// Expects the function and its `nargs` arguments on top of the stack and takes them off. It leaves
// one value for ok, the error value for failed, and nothing for too_long.
Run run_limited(lua_State* L, int nargs) {
  const int function = lua_gettop(L) - nargs;
  lua_State* co = lua_newthread(L);
  // The new thread takes the function's slot and stays there during the run, which keeps it from
  // being collected.
  lua_insert(L, function);
  lua_xmove(L, co, nargs + 1);
  // The hook is set on the new thread, so the caller's own instructions are not counted.
  lua_sethook(co, stop_long_formula, LUA_MASKCOUNT, kHookStep);
  int results = 0;
  int status = LUA_OK;
  {
    // The budget is held only around the resume. Errors inside come back as a status, so the depth
    // is always lowered again.
    const LimitedRun budget;
    status = lua_resume(co, L, nargs, &results);
  }
  Run run = Run::failed;
  if (status == LUA_OK) {
    if (results > 0) {
      // Keeps the first result and drops the others; a run without results gives nil.
      lua_settop(co, lua_gettop(co) - results + 1);
      lua_xmove(co, L, 1);
    } else {
      lua_pushnil(L);
    }
    run = Run::ok;
  } else if (status == LUA_YIELD) {
    // The suspended thread is abandoned and reported as a failure.
    lua_pushliteral(L, "a formula may not yield");
  } else if (lua_touserdata(co, -1) == &kTooLong) {
    run = Run::too_long;
  } else {
    lua_xmove(co, L, 1);
  }
  lua_remove(L, function);
  return run;
}

// format(text, unit, kv1, kv2)
int format(lua_State* L) {
  // This also turns a number into text in place, so slot 1 holds a string from here on.
  luaL_checkstring(L, 1);
  lua_settop(L, 4);
  int unit = 0;
  if (lua_type(L, 2) == LUA_TTABLE) {
    // Writes into the caller's own table: the unit keeps this `get` afterwards, and a field of
    // that name is overwritten.
    lua_pushcfunction(L, lua::fn<field_get>);
    lua_setfield(L, 2, "get");
    unit = 2;
  }
  if (framework::push_kept(L, &kMarcoKey)) {
    lua_getfield(L, -1, "custom");
    lua_remove(L, -2);
    // A `custom` entry set through set_marco replaces the whole formatting. It is called with the
    // loader, the text, the unit or nil, and both scopes, and its results are returned as they
    // are.
    if (!lua_isnil(L, -1)) {
      if (!framework::push_kept(L, &kLoaderKey)) lua_pushnil(L);
      lua_pushvalue(L, 1);
      if (unit != 0) {
        lua_pushvalue(L, 2);
      } else {
        lua_pushnil(L);
      }
      lua_pushvalue(L, 3);
      lua_pushvalue(L, 4);
      return lua::call<lua::results_above>(L, 5, LUA_MULTRET, 4);
    }
    lua_pop(L, 1);
  }
  std::string text(lua::to_view(L, 1));
  // "&{...}" runs use the second scope and must go first, since the plain "{" pass would match
  // their braces too. A run that gives nothing here is tried again by that pass with the first
  // scope.
  if (!lua_isnil(L, 4)) {
    text = formula::replace_runs(text, "&{", '}', [&](std::string_view expression) {
      return evaluate(L, expression, 4, unit);
    });
  }
  text = formula::replace_runs(text, "{", '}', [&](std::string_view expression) {
    return evaluate(L, expression, 3, unit);
  });
  lua::push(L, text);
  return 1;
}

}  // namespace lni_loader

namespace {

// ---- the parser -----------------------------------------------------------

// loader(text, file, {records, default, enum}) -> records, default, enum
int loader(lua_State* L) {
  // The view points into the string in slot 1, which stays on the stack until the parse is done.
  const std::string_view text = lua::check_view(L, 1);
  const std::string file = luaL_optstring(L, 2, "?");
  lua_settop(L, 3);
  // Fills slots 4, 5 and 6 with the caller's tables themselves, or a new table for each one
  // missing. They are also the three results.
  for (int i = 1; i <= 3; ++i) {
    if (lua_type(L, 3) != LUA_TTABLE || lua_rawgeti(L, 3, i) != LUA_TTABLE) {
      if (lua_type(L, 3) == LUA_TTABLE) lua_pop(L, 1);
      lua_newtable(L);
    }
  }
  lni::apply(L, text, file, 4, 5, 6);
  return 3;
}

// ---- packaging ------------------------------------------------------------

bool is_ignored(std::string name) {
  // The name is compared in lower case, so "MapInfo" matches too. For these names visit reads the
  // folder's own file but not its list of sub-folders.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name == "constant" || name == "../config" || name == "mapinfo" || name == "camera";
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A listed folder that stays inside its library: not absolute, no drive,
// no ".." part.
bool safe_folder(std::string_view line) {
  // The line must not be empty, as its first character is read; visit skips empty lines before
  // calling.
  if (line.front() == '/' || line.front() == '\\' || line.find(':') != std::string_view::npos ||
      line.find('\0') != std::string_view::npos) {
    return false;
  }
  std::size_t pos = 0;
  while (pos <= line.size()) {
    const std::size_t end = line.find_first_of("/\\", pos);
    // Whole parts are compared: "a/../b" is refused, while "a..b" is accepted.
    if (line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos) == "..") {
      return false;
    }
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return true;
}

std::string join(const std::string& folder, const std::string& file) {
  return folder.empty() ? file : folder + "/" + file;
}

// The stack slots of one packaging.
struct Packaging {
  std::string name;
  int loadfile;
  int records;
  int libs;
  int files_read;
};

// One folder in progress. The lines are owned copies because the list they come from leaves the
// Lua stack when visit returns.
struct Frame {
  std::string library;
  std::string folder;
  std::vector<std::string> lines;
  std::size_t next = 0;
};

// Pushes loadfile(library, path) when it gives a text; false otherwise.
bool read_file(lua_State* L, const Packaging& p, const std::string& library,
               const std::string& path) {
  // On success the text stays on the stack for the caller to remove. An error raised by loadfile
  // passes through.
  lua_pushvalue(L, p.loadfile);
  lua::push(L, library);
  lua::push(L, path);
  lua_call(L, 2, 1);
  if (lua_type(L, -1) == LUA_TSTRING) return true;
  lua_pop(L, 1);
  return false;
}

// Declared ahead because visit starts a walk of its own for the default library.
void package_tree(lua_State* L, const Packaging& p, const std::string& parent,
                  const std::string& raw);

// Pushes the library's {default, enum}, set up when missing.
void push_library(lua_State* L, const Packaging& p, const std::string& library) {
  lua::push(L, library);
  if (lua_rawget(L, p.libs) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_createtable(L, 0, 2);
  lua::push(L, kGlobalDefault);
  // Either branch leaves one value above the new table: the name itself when this is the default
  // library, else what the lookup gave. The pop after the loop removes it.
  const bool seeded = library != kGlobalDefault && lua_rawget(L, p.libs) == LUA_TTABLE;
  for (const char* field : {"default", "enum"}) {
    lua_newtable(L);
    if (seeded) {
      // The entries are copied into a table of the library's own, so its additions do not reach
      // the default library. Values that are tables stay shared.
      lua_getfield(L, -2, field);
      lua_pushnil(L);
      while (lua_next(L, -2) != 0) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -5);
      }
      lua_pop(L, 1);
    }
    lua_setfield(L, -3, field);
  }
  lua_pop(L, 1);
  lua::push(L, library);
  lua_pushvalue(L, -2);
  lua_rawset(L, p.libs);
}

// One folder: its table file, then the frame of its listed sub-folders
// (nothing when the file was read before or sub-folders are not read).
std::optional<Frame> visit(lua_State* L, const Packaging& p, const std::string& parent,
                           const std::string& raw) {
  const int top = lua_gettop(L);
  const host::ModuleFolder folder = host::resolve_module_path(parent, raw, "\\/");
  // The default library is packaged before the first folder of another library, because
  // push_library copies its defaults at the moment a library is set up.
  if (folder.library != kGlobalDefault) {
    lua::push(L, kGlobalDefault);
    const bool set_up = lua_rawget(L, p.libs) != LUA_TNIL;
    lua_pop(L, 1);
    if (!set_up) package_tree(L, p, "", std::string("@") + kGlobalDefault);
  }
  push_library(L, p, folder.library);
  const int library = lua_gettop(L);
  const std::string key = folder.unique + "/" + p.name + ".ini";
  lua::push(L, key);
  // A folder listed twice, or listed by its own sub-folder, ends here, which keeps circular lists
  // from looping forever.
  if (lua_rawget(L, p.files_read) != LUA_TNIL) {
    lua_settop(L, top);
    return std::nullopt;
  }
  lua_pop(L, 1);
  // Marked before the read, so the key counts as visited even if the file is missing.
  lua::push(L, key);
  lua_pushboolean(L, 1);
  lua_rawset(L, p.files_read);
  // A missing table file does not end the visit; the folder's list is still read.
  if (read_file(L, p, folder.library, join(folder.path, p.name + ".ini"))) {
    lua_getfield(L, library, "default");
    lua_getfield(L, library, "enum");
    lni::apply(L, lua::to_view(L, -3), key, p.records, -2, -1);
  }
  lua_settop(L, top);
  if (is_ignored(p.name)) return std::nullopt;
  Frame frame{folder.library, folder.path, {}, 0};
  if (read_file(L, p, folder.library, join(folder.path, ".iniconfig"))) {
    const std::string_view list = lua::to_view(L, -1);
    std::size_t pos = 0;
    while (pos < list.size()) {
      // The minimum covers a last line without a line feed.
      const std::size_t end = std::min(list.find('\n', pos), list.size());
      std::string_view line = list.substr(pos, end - pos);
      pos = end + 1;
      // At most one white space character is removed at each end, which covers the carriage return
      // of a "\r\n" line.
      if (!line.empty() && is_space(line.front())) line.remove_prefix(1);
      if (!line.empty() && is_space(line.back())) line.remove_suffix(1);
      if (line.empty()) continue;
      // A refused folder is logged and passed over; the rest of the list still counts.
      if (!safe_folder(line)) {
        framework::log_line(L, host::Level::warn,
                            "lni: refused the folder '" + std::string(line) + "' listed in " +
                                folder.unique + "/.iniconfig");
        continue;
      }
      frame.lines.emplace_back(line);
    }
  }
  lua_settop(L, top);
  return frame;
}

// `package` for (parent, raw) to the end, sub-folders depth first, in the
// order listed. Loops over its own stack of folders.
void package_tree(lua_State* L, const Packaging& p, const std::string& parent,
                  const std::string& raw) {
  std::vector<Frame> stack;
  if (auto frame = visit(L, p, parent, raw)) stack.push_back(std::move(*frame));
  while (!stack.empty()) {
    // This reference must not be used after the push_back below, which may move the frames.
    Frame& top = stack.back();
    if (top.next >= top.lines.size()) {
      stack.pop_back();
      continue;
    }
    // The index advances before the visit, so the walk later resumes at the next line. If a folder
    // lists a and b, and a lists c, the order is a, c, b.
    const std::string sub = top.folder + "/" + top.lines[top.next++];
    const std::string library = top.library;
    if (auto frame = visit(L, p, library, sub)) stack.push_back(std::move(*frame));
  }
}

// packager(name, loadfile, current_lib) -> records
int packager(lua_State* L) {
  const std::string name(lua::check_view(L, 1));
  luaL_checkany(L, 2);
  // Without a library argument, the main map's name is the starting point.
  const std::string current = lua_isnoneornil(L, 3)
                                  ? host::ScriptState::of(L).info().main_map_name
                                  : std::string(lua::check_view(L, 3));
  // Slots 3, 4 and 5 become the records, the libraries and the files read, matching the numbers
  // given to Packaging below.
  lua_settop(L, 2);
  lua_newtable(L);
  lua_newtable(L);
  lua_newtable(L);
  const Packaging p{name, 2, 3, 4, 5};
  package_tree(L, p, current, "");
  // Done after the whole tree is read, when the records are complete.
  if (name == "UnitData") lni_loader::give_unit_type_ids(L, p.records);
  lua_settop(L, p.records);
  return 1;
}

// set_marco(key, value)
int set_marco(lua_State* L) {
  luaL_checkany(L, 1);
  // nil cannot be a table key, so it is refused as an argument error here.
  if (lua_isnil(L, 1)) return luaL_argerror(L, 1, "a key");
  // A missing value becomes nil, which removes the key.
  lua_settop(L, 2);
  if (!framework::push_kept(L, &kMarcoKey)) lua::raise(L, "lni: the loader is not set up");
  lua_insert(L, 1);
  lua_rawset(L, 1);
  return 0;
}

const luaL_Reg kOperations[] = {
    {"initialize_computed", lua::fn<initialize_computed>},
    {"normalize", lua::fn<lni_loader::normalize>},
    {"format", lua::fn<lni_loader::format>},
    {"loader", lua::fn<loader>},
    {"packager", lua::fn<packager>},
    {"set_marco", lua::fn<set_marco>},
    {nullptr, nullptr},
};

}  // namespace

int open_lni_loader(lua_State* L) {
  // Room for the six operations and the `marco` table.
  lua_createtable(L, 0, 7);
  lua::set_functions(L, kOperations);
  // A table kept from an earlier opening is used again, so values already set survive. Scripts see
  // the same table as `marco`, and what they store there reaches format as well.
  if (!framework::push_kept(L, &kMarcoKey)) {
    lua_newtable(L);
    framework::keep(L, &kMarcoKey);
  }
  lua_setfield(L, -2, "marco");
  framework::keep(L, &kLoaderKey);
  return 1;
}

}  // namespace game
