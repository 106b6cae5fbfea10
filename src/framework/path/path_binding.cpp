/*
 * Gives Lua a path value: a table whose "str" field holds the text and whose metatable carries
 * joining, text conversion and the absolute test. The constructor and join both end in push_path,
 * while reading goes through path_text, which accepts a table only if its metatable is the one
 * kept for this class. Joining makes a new value and leaves its operands unchanged.
 */
#include "framework/path/path_binding.hpp"

#include <string>

#include "framework/base_table.hpp"
#include "framework/path/path.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/kept.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

constexpr const char* kClass = "base.path";

void push_path(lua_State* L, std::string_view text);

// The text of the path value at `index`.
std::string_view path_text(lua_State* L, int index) {
  // The calls below push onto the stack, which would shift a relative index.
  index = lua_absindex(L, index);
  if (!lua_istable(L, index) || !lua_getmetatable(L, index)) {
    lua::raise(L, std::string("a path value was expected, not ") + luaL_typename(L, index));
  }
  // The metatable was fetched only to learn that there is one; the kept class is compared next.
  lua_pop(L, 1);
  if (!has_kept_metatable(L, index, kClass)) lua::raise(L, "a path value was expected");
  lua_getfield(L, index, "str");
  const std::string_view text = lua::to_view(L, -1);  // kept alive by the record
  lua_pop(L, 1);
  return text;
}

int construct(lua_State* L) {
  push_path(L, lua::check_view(L, 1));
  return 1;
}

// path / text, path / path. Joining with nothing logs the call stack and
// raises.
int join(lua_State* L) {
  // The left side must be a path value, so a plain text on the left raises. Both sides are copied
  // into strings before anything new is pushed.
  const std::string left(path_text(L, 1));
  std::string right;
  switch (lua_type(L, 2)) {
    case LUA_TNIL: {
      // The traceback is logged before raising, so the log shows who joined with nil even if a
      // script catches the error.
      luaL_traceback(L, L, nullptr, 1);
      log_line(L, host::Level::error,
               std::string("path1 / path2, but path2 is nil  ") + std::string(lua::to_view(L, -1)));
      lua::raise(L, "path1 / path2, but path2 is nil");
    }
    case LUA_TSTRING: right = lua::to_view(L, 2); break;
    default: right = path_text(L, 2); break;
  }
  // "a" and "b" give "a/b"; an empty right side gives "a" without a trailing slash. An empty left
  // side still gets the slash, so "" and "b" give "/b".
  push_path(L, right.empty() ? left : left + "/" + right);
  return 1;
}

int to_text(lua_State* L) {
  lua::push(L, path_text(L, 1));
  return 1;
}

int is_absolute(lua_State* L) {
  const std::string text(path_text(L, 1));
  lua_pushboolean(L, path::is_absolute(text, platform_is(L, "is_win")));
  return 1;
}

const luaL_Reg kMethods[] = {
    {"__div", lua::fn<join>},
    {"__tostring", lua::fn<to_text>},
    {"is_absolute", lua::fn<is_absolute>},
    {nullptr, nullptr},
};

void push_class(lua_State* L) { push_record_class(L, kClass, kMethods); }

void push_path(lua_State* L, std::string_view text) {
  lua_createtable(L, 0, 1);
  lua::push(L, text);
  lua_setfield(L, -2, "str");
  push_class(L);
  lua_setmetatable(L, -2);
}

}  // namespace

void push_path_value(lua_State* L, std::string_view text) { push_path(L, text); }

std::string path_or_text(lua_State* L, int index) {
  // The type is tested exactly, so a number is not taken as text and raises in path_text.
  if (lua_type(L, index) == LUA_TSTRING) return std::string(lua::to_view(L, index));
  return std::string(path_text(L, index));
}

int open_path(lua_State* L) {
  lua::push<construct>(L);
  return 1;
}

}  // namespace framework
