#include "gui/ui/control_values.hpp"

#include "framework/support/logging.hpp"
#include "lua/stack.hpp"

namespace framework::ui {

namespace {

constexpr int kMaxDepth = 32;

// What one conversion may still make: a table reached twice is copied
// twice, so a few tables shared at each level would otherwise ask for
// billions of values.
struct Budget {
  size_t left = kMaxControlValues;
  bool cut = false;  // a value was left out
};

host::ControlValue convert(lua_State* L, int index, KeepCallback keep, int depth, Budget& budget) {
  if (budget.left == 0) {
    budget.cut = true;
    return {};
  }
  --budget.left;
  const int type = lua_type(L, index);
  switch (type) {
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
      return plain_control_value(L, index, type);
    case LUA_TFUNCTION:
      if (keep) return keep(L, index);
      return {};
    case LUA_TTABLE:
      break;
    default:
      return {};
  }
  // Each level holds a key, its value and a copy of the key on the stack.
  if (depth >= kMaxDepth || !lua_checkstack(L, 4)) return {};
  index = lua_absindex(L, index);
  auto table = std::make_shared<host::ControlTable>();
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, index));
  table->list.reserve(static_cast<size_t>(n));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, index, i);
    table->list.push_back(convert(L, -1, keep, depth + 1, budget));
    lua_pop(L, 1);
  }
  lua_pushnil(L);
  while (lua_next(L, index)) {
    if (n > 0 && lua_isinteger(L, -2)) {  // the list's entries were taken
      const lua_Integer i = lua_tointeger(L, -2);
      if (i >= 1 && i <= n) {
        lua_pop(L, 1);
        continue;
      }
    }
    const int key_type = lua_type(L, -2);
    if (key_type == LUA_TSTRING || key_type == LUA_TNUMBER) {
      // A plain field without the call.
      const int value_type = lua_type(L, -1);
      const bool plain = budget.left > 0 && is_plain(value_type);
      if (plain) --budget.left;
      host::ControlValue value =
          plain ? plain_control_value(L, -1, value_type) : convert(L, -1, keep, depth + 1, budget);
      if (!std::holds_alternative<std::monostate>(value)) {
        if (table->fields.empty()) table->fields.reserve(4);  // most records hold a few fields
        if (key_type == LUA_TSTRING) {  // read in place: a text key stays as it is
          table->fields.insert_or_assign(std::string(lua::to_view(L, -2)), std::move(value));
        } else {  // a copy, which the text form replaces
          lua_pushvalue(L, -2);
          table->fields.insert_or_assign(std::string(lua::to_view(L, -1)), std::move(value));
          lua_pop(L, 1);
        }
      }
    }
    lua_pop(L, 1);
  }
  return table;
}

}  // namespace

host::ControlValue to_control_value(lua_State* L, int index, KeepCallback keep) {
  Budget budget;
  host::ControlValue value = convert(L, index, keep, 0, budget);
  if (budget.cut) {
    framework::log_line(L, host::Level::warn,
                        "a control value holds more than " + std::to_string(kMaxControlValues) +
                            " values: the rest is left out");
  }
  return value;
}

void push_control_value(lua_State* L, const host::ControlValue& value) {
  std::visit(
      [L](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          lua_pushnil(L);
        } else if constexpr (std::is_same_v<T, bool>) {
          lua_pushboolean(L, v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          lua_pushinteger(L, static_cast<lua_Integer>(v));
        } else if constexpr (std::is_same_v<T, double>) {
          lua_pushnumber(L, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          lua::push(L, v);
        } else if constexpr (std::is_same_v<T, host::Callback>) {
          lua_pushinteger(L, static_cast<lua_Integer>(v.handle));
        } else {
          if (!v) {
            lua_pushnil(L);
            return;
          }
          lua_createtable(L, static_cast<int>(v->list.size()), static_cast<int>(v->fields.size()));
          for (size_t i = 0; i < v->list.size(); ++i) {
            push_control_value(L, v->list[i]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
          }
          for (const auto& [key, entry] : v->fields) {
            push_control_value(L, entry);
            lua_setfield(L, -2, key.c_str());
          }
        }
      },
      value);
}

}  // namespace framework::ui
