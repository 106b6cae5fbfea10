/*
 * Turns parsed LNI sections into Lua values and sets them on the tables for records, defaults and
 * enumerations. The whole text is parsed first, so a syntax error changes no table; an unknown
 * name is found only while applying, after earlier entries have been set. Sections take effect in
 * file order: an enumeration entry must come before its use, and defaults reach only records made
 * after them.
 */
#include "game/lni/lni_binding.hpp"

#include <string>

#include "game/lni/lni_text.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game::lni {

namespace {

[[noreturn]] void fail_at(std::string_view file, int line, const std::string& what) {
  throw ParseError(std::string(file) + ":" + std::to_string(line) + ": " + what);
}

// Pushes a copy of the value at `index`: tables copied through, to a
// bounded depth (a table that holds itself ends in an error).
void push_copy(lua_State* L, int index, int depth = 0) {
  index = lua_absindex(L, index);
  if (lua_type(L, index) != LUA_TTABLE) {
    lua_pushvalue(L, index);
    return;
  }
  // Without this limit a table that contains itself would recurse until the stack ran out.
  if (depth > kMaxDepth) throw ParseError("lni: a default or enumeration nested too deeply");
  luaL_checkstack(L, 4, "lni: copying a value");
  lua_newtable(L);
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    // The key is shared, not copied. It is pushed twice because lua_rawset pops one and lua_next
    // needs the other.
    lua_pushvalue(L, -2);
    push_copy(L, -2, depth + 1);
    lua_rawset(L, -5);
    lua_pop(L, 1);
  }
}

void push_scalar(lua_State* L, const Value& v) {
  switch (v.kind) {
    case Value::Kind::nil: lua_pushnil(L); break;
    case Value::Kind::boolean: lua_pushboolean(L, v.boolean); break;
    case Value::Kind::integer: lua_pushinteger(L, static_cast<lua_Integer>(v.integer)); break;
    case Value::Kind::real: lua_pushnumber(L, v.real); break;
    case Value::Kind::text:
    case Value::Kind::name:
    case Value::Kind::table: lua::push(L, v.text); break;
  }
}

// Declared ahead because tables and values build each other recursively.
void push_value(lua_State* L, const Value& v, std::string_view file, int enums, int depth);

void push_table(lua_State* L, const Value& v, std::string_view file, int enums, int depth) {
  luaL_checkstack(L, 4, "lni: tables nested too deeply");
  lua_createtable(L, 0, 0);
  // Positional items have their own count, which keyed items do not advance: {10, a = 1, 20} gives
  // [1]=10, a=1, [2]=20. A positional nil still uses up its number.
  lua_Integer next = 1;
  for (const Item& item : v.items) {
    if (item.keyed) {
      push_scalar(L, item.key);
    } else {
      lua_pushinteger(L, next++);
    }
    push_value(L, item.value, file, enums, depth + 1);
    lua_rawset(L, -3);
  }
}

void push_value(lua_State* L, const Value& v, std::string_view file, int enums, int depth) {
  if (v.kind == Value::Kind::table) {
    push_table(L, v, file, enums, depth);
  } else if (v.kind == Value::Kind::name) {
    lua::push(L, v.text);
    lua_rawget(L, enums);
    if (lua_isnil(L, -1)) fail_at(file, v.line, "unknown name '" + v.text + "'");
    if (lua_type(L, -1) == LUA_TTABLE) {
      // The copy gives each use its own table, so changing one record's value does not change the
      // enumeration.
      push_copy(L, -1);
      lua_remove(L, -2);
    }
  } else {
    push_scalar(L, v);
  }
}

// Sets the section's entries on the table at `target`.
void set_entries(lua_State* L, const Section& section, std::string_view file, int target,
                 int enums) {
  // A later entry overwrites an earlier one with the same key, and nil removes the key. A record
  // can thus drop a default with `x = nil`.
  for (const Item& item : section.entries) {
    push_scalar(L, item.key);
    push_value(L, item.value, file, enums, 0);
    lua_settable(L, target);
  }
}

}  // namespace

void apply(lua_State* L, std::string_view text, std::string_view file, int records, int defaults,
           int enums) {
  records = lua_absindex(L, records);
  defaults = lua_absindex(L, defaults);
  enums = lua_absindex(L, enums);
  const std::vector<Section> sections = parse(text, file);
  const int top = lua_gettop(L);
  for (const Section& section : sections) {
    if (section.name == "default") {
      set_entries(L, section, file, defaults, enums);
    } else if (section.name == "enum") {
      // The table is both source and target, so an entry can name one set earlier in the same
      // section.
      set_entries(L, section, file, enums, enums);
    } else {
      lua::push(L, section.name);
      // A record that exists gets no defaults here, even if they changed since it was made. A
      // value that is not a table is replaced by a new record.
      if (lua_gettable(L, records) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        const int record = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, defaults) != 0) {
          lua_pushvalue(L, -2);
          push_copy(L, -2);
          lua_rawset(L, record);
          lua_pop(L, 1);
        }
        lua::push(L, section.name);
        lua_pushvalue(L, record);
        lua_settable(L, records);
      }
      // On both paths the record is on top of the stack here.
      set_entries(L, section, file, lua_gettop(L), enums);
    }
    lua_settop(L, top);
  }
}

}  // namespace game::lni
