// The skill text formatter. Runs between two "$" are evaluated in `kv1`,
// then runs between two "&" in `kv2`. A name of a run is, in this order, a
// formula of the scope's `computed` (a computed-field value), a field of
// the scope (a text field is formatted first, with the same separator), or
// one of a read-only set of standard functions. Expressions and formulas
// are data: they are compiled as text only and run under the formula
// instruction limit of the LNI loader.
#include "game/custom/custom_binding.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/support/kept.hpp"
#include "game/custom/number_text.hpp"
#include "game/lni_loader/formula.hpp"
#include "game/lni_loader/lni_loader_binding.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

// Text fields formatted inside text fields before the formatter gives up:
// a field that refers to itself would never end.
constexpr int kMaxTextDepth = 16;
constexpr const char* kValueClass = "custom.computed_value";
const char kGlobalsKey = 0;

// ---- number texts ---------------------------------------------------------

using custom::Conversion;

Conversion parse_conversion(lua_State* L, std::string_view fmt) {
  std::string error;
  const std::optional<Conversion> c = custom::parse_conversion(fmt, error);
  if (!c) lua::raise(L, "custom: " + error);
  return *c;
}

// The number at `index` printed with the conversion `c`.
std::string formatted(lua_State* L, int index, const Conversion& c) {
  if (!c.integral()) return custom::formatted(static_cast<double>(lua_tonumber(L, index)), c);
  if (lua_isinteger(L, index)) return custom::formatted(static_cast<std::int64_t>(lua_tointeger(L, index)), c);
  const double real = lua_tonumber(L, index);
  if (!std::isfinite(real) || real != std::floor(real) || std::fabs(real) >= 9.2e18) {
    lua::raise(L, std::string("custom: the format ") + c.letter + " needs a whole number");
  }
  return custom::formatted(static_cast<std::int64_t>(real), c);
}

std::string plain(lua_State* L, int index) {
  if (lua_isinteger(L, index)) return std::to_string(lua_tointeger(L, index));
  return custom::plain(lua_tonumber(L, index));
}

std::string number_text(lua_State* L, int index, const std::optional<Conversion>& c) {
  return c ? formatted(L, index, *c) : plain(L, index);
}

std::string number_text(lua_State* L, double value, const std::optional<Conversion>& c) {
  lua_pushnumber(L, value);
  std::string text = number_text(L, -1, c);
  lua_pop(L, 1);
  return text;
}

using custom::coefficient_text;
using custom::rounded;

// ---- limited runs ---------------------------------------------------------

// Calls the function under `nargs` arguments under the instruction limit;
// leaves its first result. Errors reach the caller.
void call_limited(lua_State* L, int nargs) {
  switch (lni_loader::run_limited(L, nargs)) {
    case lni_loader::Run::ok: return;
    case lni_loader::Run::failed: lua_error(L); return;
    case lni_loader::Run::too_long:
      lua::raise(L, "custom: an expression ran past " +
                        std::to_string(lni_loader::kFormulaInstructions) + " instructions");
  }
}

void load_or_raise(lua_State* L, std::string_view chunk, const char* name) {
  if (lni_loader::load_text(L, chunk, name) != LUA_OK) lua_error(L);
}

// A table whose reads go to the value at `index` and whose writes raise.
int refuse_write(lua_State* L) {
  return luaL_error(L, "custom: '%s' may not be set here", luaL_tolstring(L, 2, nullptr));
}

void push_read_only(lua_State* L, int index) {
  index = lua_absindex(L, index);
  lua_newtable(L);
  lua_createtable(L, 0, 3);
  lua_pushvalue(L, index);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, lua::fn<refuse_write>);
  lua_setfield(L, -2, "__newindex");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
}

// The standard functions an expression may name, read-only, taken from the
// state's loaded libraries once.
void push_globals(lua_State* L) {
  if (framework::push_kept(L, &kGlobalsKey)) return;
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  const int loaded = lua_gettop(L);
  lua_newtable(L);
  const int names = lua_gettop(L);
  lua_getfield(L, loaded, "_G");
  if (lua_type(L, -1) == LUA_TTABLE) {
    for (const char* name : {"tostring", "tonumber", "type", "select", "ipairs", "pairs", "next",
                             "error", "assert", "rawequal", "rawlen"}) {
      lua_getfield(L, -1, name);
      lua_setfield(L, names, name);
    }
  }
  lua_pop(L, 1);
  for (const char* name : {"math", "string", "table", "utf8"}) {
    if (lua_getfield(L, loaded, name) == LUA_TTABLE) {
      push_read_only(L, -1);
      lua_setfield(L, names, name);
    }
    lua_pop(L, 1);
  }
  push_read_only(L, names);
  framework::keep(L, &kGlobalsKey);
  lua_replace(L, loaded);
  lua_settop(L, loaded);
}

// ---- computed-field values ------------------------------------------------

// The probe's get(self, name): self[1] is the attribute that reads 1 (nil
// while recording), self[2] the list of names read, self[3] the set.
int probe_get(lua_State* L) {
  lua_settop(L, 2);
  if (lua_rawgeti(L, 1, 1) != LUA_TNIL) {
    lua_pushinteger(L, lua_rawequal(L, 2, 3) ? 1 : 0);
    return 1;
  }
  if (lua_type(L, 2) == LUA_TSTRING) {
    lua_rawgeti(L, 1, 3);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) == LUA_TNIL) {
      lua_pushvalue(L, 2);
      lua_pushboolean(L, 1);
      lua_rawset(L, 4);
      lua_rawgeti(L, 1, 2);
      lua_pushvalue(L, 2);
      lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
    }
  }
  lua_pushinteger(L, 0);
  return 1;
}

// Runs the formula `func` with (level, probe) and leaves its number.
double probe_run(lua_State* L, int func, int level, int probe) {
  lua_pushvalue(L, func);
  lua_pushvalue(L, level);
  lua_pushvalue(L, probe);
  call_limited(L, 2);
  if (lua_type(L, -1) != LUA_TNUMBER) lua::raise(L, "custom: a formula gives no number");
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

// Pushes a new computed-field value of the formula text at `formula`, the
// scope at `kv`, the unit at `unit` (0: none) and the level at `level`.
void push_value(lua_State* L, int formula, int kv, int unit, int level) {
  const int top = lua_gettop(L);
  load_or_raise(L, lua::to_view(L, formula), "=(computed)");
  push_read_only(L, kv);
  lua_setupvalue(L, -2, 1);
  const int func = lua_gettop(L);
  lua_createtable(L, 3, 1);  // the probe
  const int probe = lua_gettop(L);
  lua_pushcfunction(L, lua::fn<probe_get>);
  lua_setfield(L, probe, "get");
  lua_newtable(L);
  lua_rawseti(L, probe, 2);
  lua_newtable(L);
  lua_rawseti(L, probe, 3);
  const double base = probe_run(L, func, level, probe);
  lua_rawgeti(L, probe, 2);
  const int attr = lua_gettop(L);
  const auto count = static_cast<lua_Integer>(lua_rawlen(L, attr));
  for (lua_Integer k = 1; k <= count; ++k) {
    lua_rawgeti(L, attr, k);
    lua_rawseti(L, probe, 1);
    const double coefficient = rounded(probe_run(L, func, level, probe) - base);
    lua_rawgeti(L, attr, k);
    lua_pushnumber(L, coefficient);
    lua_rawset(L, attr);
  }
  lua_createtable(L, 0, 2);  // the value
  const int value = lua_gettop(L);
  if (unit != 0) {
    lua_pushvalue(L, unit);
    lua_setfield(L, value, "unit");
  }
  lua_createtable(L, 0, 4);
  lua_pushvalue(L, level);
  lua_setfield(L, -2, "level");
  lua_pushvalue(L, func);
  lua_setfield(L, -2, "func");
  lua_pushvalue(L, attr);
  lua_setfield(L, -2, "attr");
  lua_pushnumber(L, base);
  lua_setfield(L, -2, "base");
  lua_setfield(L, value, "data");
  framework::set_kept_metatable(L, kValueClass);
  lua_replace(L, top + 1);
  lua_settop(L, top + 1);
}

bool is_value(lua_State* L, int index) {
  return framework::has_kept_metatable(L, index, kValueClass);
}

// What one value knows, read from its table at `value`.
struct Parts {
  int unit;  // 0: none
  int data;
  int attr;
  double base;
  lua_Integer count;
};

Parts parts_of(lua_State* L, int value) {
  Parts p{};
  lua_pushliteral(L, "unit");
  if (lua_rawget(L, value) == LUA_TNIL) {
    lua_pop(L, 1);
  } else {
    p.unit = lua_gettop(L);
  }
  lua_pushliteral(L, "data");
  lua_rawget(L, value);
  p.data = lua_gettop(L);
  lua_getfield(L, p.data, "attr");
  p.attr = lua_gettop(L);
  lua_getfield(L, p.data, "base");
  p.base = lua_tonumber(L, -1);
  lua_pop(L, 1);
  p.count = static_cast<lua_Integer>(lua_rawlen(L, p.attr));
  return p;
}

// The coefficient of the attribute named by the text at `name` (0 when the
// formula does not read it); whether it reads it.
std::optional<double> coefficient_of(lua_State* L, const Parts& p, int name) {
  lua_pushvalue(L, name);
  std::optional<double> found;
  if (lua_rawget(L, p.attr) == LUA_TNUMBER) found = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return found;
}

// Pushes the unit's attribute (text at `name`) times its coefficient.
void push_term(lua_State* L, const Parts& p, int name, double coefficient) {
  lua_getfield(L, p.unit, "get");
  lua_pushvalue(L, p.unit);
  lua_pushvalue(L, name);
  lua_call(L, 2, 1);
  lua_pushnumber(L, coefficient);
  lua_arith(L, LUA_OPMUL);
}

std::string term_text(lua_State* L, const Parts& p, int name, double coefficient,
                      const std::optional<Conversion>& c) {
  if (p.unit == 0) return std::string(lua::to_view(L, name)) + "*" + coefficient_text(coefficient);
  push_term(L, p, name, coefficient);
  std::string text = number_text(L, -1, c);
  lua_pop(L, 1);
  return text;
}

// __index(value, name)
int value_index(lua_State* L) {
  lua_settop(L, 2);
  const Parts p = parts_of(L, 1);
  if (lua_type(L, 2) != LUA_TSTRING) {
    lua_pushinteger(L, 0);
    return 1;
  }
  std::string_view name = lua::to_view(L, 2);
  if (name == "unit") {
    lua_pushnil(L);
    return 1;
  }
  const bool star = !name.empty() && name.back() == '*';
  if (star) name.remove_suffix(1);
  lua::push(L, name);
  const int key = lua_gettop(L);
  const std::optional<double> coefficient = coefficient_of(L, p, key);
  if (!coefficient) {
    lua_pushinteger(L, 0);
  } else if (star) {
    lua_pushnumber(L, *coefficient);
  } else if (p.unit != 0) {
    push_term(L, p, key, *coefficient);
  } else {
    lua::push(L, std::string(name) + "*" + coefficient_text(*coefficient));
  }
  return 1;
}

// The breakdown text without a unit, from `counter` on.
std::string breakdown(lua_State* L, const Parts& p, lua_Integer counter,
                      const std::optional<Conversion>& c) {
  std::string text;
  if (counter == 0 && (p.count == 0 || p.base != 0)) text = number_text(L, p.base, c);
  for (lua_Integer k = counter < 1 ? 1 : counter; k <= p.count; ++k) {
    lua_rawgeti(L, p.attr, k);
    const double coefficient = coefficient_of(L, p, lua_gettop(L)).value_or(0);
    const std::string name(lua::to_view(L, -1));
    lua_pop(L, 1);
    if (coefficient < 0) {
      text += "-" + name + "*" + coefficient_text(-coefficient);
    } else {
      text += (text.empty() ? "" : "+") + name + "*" + coefficient_text(coefficient);
    }
  }
  return text;
}

// The sum of the pieces from `counter` on, with the unit.
void push_sum(lua_State* L, const Parts& p, lua_Integer counter) {
  lua_pushnumber(L, counter == 0 ? p.base : 0);
  for (lua_Integer k = counter < 1 ? 1 : counter; k <= p.count; ++k) {
    lua_rawgeti(L, p.attr, k);
    const double coefficient = coefficient_of(L, p, lua_gettop(L)).value_or(0);
    push_term(L, p, lua_gettop(L), coefficient);
    lua_remove(L, -2);
    lua_arith(L, LUA_OPADD);
  }
}

// value(pattern) -> text
std::string apply_pattern(lua_State* L, int value, std::string_view pattern) {
  const int top = lua_gettop(L);
  const Parts p = parts_of(L, value);
  lua_Integer counter = 0;
  std::string text = formula::replace_runs(pattern, "{", '}', [&](std::string_view inner) {
    const int mark = lua_gettop(L);
    std::optional<std::string> out;
    std::string_view key = inner;
    std::optional<Conversion> c;
    if (const std::size_t colon = inner.find(':'); colon != std::string_view::npos) {
      key = inner.substr(0, colon);
      c = parse_conversion(L, inner.substr(colon + 1));
    }
    const bool star = !key.empty() && key.back() == '*';
    if (star) key.remove_suffix(1);
    if (key.empty()) {
      if (counter > p.count || (star && counter == 0)) return out;
      if (counter == 0) {
        out = number_text(L, p.base, c);
      } else {
        lua_rawgeti(L, p.attr, counter);
        const double coefficient = coefficient_of(L, p, lua_gettop(L)).value_or(0);
        out = star ? coefficient_text(coefficient)
                   : term_text(L, p, lua_gettop(L), coefficient, c);
      }
      ++counter;
    } else if (key == "...") {
      if (star || counter > p.count) return out;
      if (p.unit != 0) {
        push_sum(L, p, counter);
        out = number_text(L, -1, c);
      } else {
        out = breakdown(L, p, counter, c);
      }
      counter = p.count + 1;
    } else {
      lua::push(L, key);
      if (const auto coefficient = coefficient_of(L, p, lua_gettop(L))) {
        out = star ? coefficient_text(*coefficient)
                   : term_text(L, p, lua_gettop(L), *coefficient, c);
      }
    }
    lua_settop(L, mark);
    return out;
  });
  lua_settop(L, top);
  return text;
}

int value_call(lua_State* L) {
  const std::string_view pattern = lua::check_view(L, 2);
  lua::push(L, apply_pattern(L, 1, pattern));
  return 1;
}

// Replaces the value at `index` by its default: with a unit, the formula's
// value for it; otherwise the whole breakdown.
void to_default(lua_State* L, int index) {
  index = lua_absindex(L, index);
  const Parts p = parts_of(L, index);
  if (p.unit != 0) {
    lua_getfield(L, p.data, "func");
    lua_getfield(L, p.data, "level");
    lua_pushvalue(L, p.unit);
    call_limited(L, 2);
  } else {
    lua::push(L, apply_pattern(L, index, "{...}"));
  }
  lua_replace(L, index);
  lua_settop(L, index);
}

// ---- replacing runs -------------------------------------------------------

std::string replace(lua_State* L, std::string_view text, char separator, int kv, int unit,
                    int depth);

// __index(scope, name); upvalues: the scope table, the unit (nil for none),
// the separator, the depth.
int scope_index(lua_State* L) {
  lua_settop(L, 2);
  const int kv = lua_upvalueindex(1);
  if (!lua_istable(L, kv) && !lua_isuserdata(L, kv)) lua::raise(L, "custom: the scope is not a table");
  const int unit = lua_isnil(L, lua_upvalueindex(2)) ? 0 : lua_upvalueindex(2);
  lua_getfield(L, kv, "computed");
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, 2);
    if (lua_gettable(L, -2) != LUA_TNIL) {
      if (lua_type(L, -1) != LUA_TSTRING) lua::raise(L, "custom: a formula of computed is no text");
      const int formula = lua_gettop(L);
      lua_getfield(L, kv, "level");
      push_value(L, formula, kv, unit, formula + 1);
      return 1;
    }
  }
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  lua_gettable(L, kv);
  if (lua_toboolean(L, -1)) {
    if (lua_type(L, -1) == LUA_TSTRING) {
      const std::string separator(lua::to_view(L, lua_upvalueindex(3)));
      const int depth = static_cast<int>(lua_tointeger(L, lua_upvalueindex(4)));
      lua::push(L, replace(L, lua::to_view(L, -1), separator[0], kv, unit, depth + 1));
    }
    return 1;
  }
  push_globals(L);
  lua_pushvalue(L, 2);
  lua_gettable(L, -2);
  return 1;
}

// The text of one run's inner text in the scope at `scope`; nothing when it
// gives nothing or false.
std::optional<std::string> run_text(lua_State* L, std::string_view inner, int scope) {
  const int top = lua_gettop(L);
  std::string_view expression = inner;
  std::optional<Conversion> c;
  if (const std::size_t colon = inner.rfind(':');
      colon != std::string_view::npos && custom::suffix_shape(inner.substr(colon + 1))) {
    expression = inner.substr(0, colon);
    c = parse_conversion(L, inner.substr(colon + 1));
  }
  load_or_raise(L, "return (" + std::string(expression) + "\n)", "=(text)");
  lua_pushvalue(L, scope);
  lua_setupvalue(L, -2, 1);
  call_limited(L, 0);
  if (is_value(L, -1)) to_default(L, -1);
  std::optional<std::string> text;
  switch (lua_type(L, -1)) {
    case LUA_TNUMBER: text = number_text(L, -1, c); break;
    case LUA_TSTRING: text = std::string(lua::to_view(L, -1)); break;
    case LUA_TNIL: break;
    case LUA_TBOOLEAN:
      if (!lua_toboolean(L, -1)) break;
      [[fallthrough]];
    default:
      lua::raise(L, "custom: the run '" + std::string(inner) + "' gives a " +
                        luaL_typename(L, -1));
  }
  lua_settop(L, top);
  return text;
}

std::string replace(lua_State* L, std::string_view text, char separator, int kv, int unit,
                    int depth) {
  if (depth > kMaxTextDepth) {
    lua::raise(L, "custom: text fields nested more than " + std::to_string(kMaxTextDepth) +
                      " deep (a field that refers to itself?)");
  }
  const int top = lua_gettop(L);
  lua_newtable(L);
  const int scope = lua_gettop(L);
  lua_createtable(L, 0, 3);
  lua_pushvalue(L, kv);
  if (unit != 0) {
    lua_pushvalue(L, unit);
  } else {
    lua_pushnil(L);
  }
  lua::push(L, std::string_view(&separator, 1));
  lua_pushinteger(L, depth);
  lua::push<scope_index>(L, 4);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, lua::fn<refuse_write>);
  lua_setfield(L, -2, "__newindex");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, scope);
  std::string out = formula::replace_runs(text, std::string_view(&separator, 1), separator,
                                          [&](std::string_view inner) {
                                            return run_text(L, inner, scope);
                                          });
  lua_settop(L, top);
  return out;
}

// formatter(loader, text, unit, kv1, kv2) -> text
int format_text(lua_State* L) {
  const std::string_view source = lua::check_view(L, 2);
  lua_settop(L, 5);
  const int unit = lua_istable(L, 3) ? 3 : 0;
  std::string text = replace(L, source, '$', 4, unit, 0);
  if (!lua_isnil(L, 5)) text = replace(L, text, '&', 5, unit, 0);
  lua::push(L, text);
  return 1;
}

}  // namespace

int open_custom(lua_State* L) {
  if (framework::push_kept_metatable(L, kValueClass)) {
    lua_pushcfunction(L, lua::fn<value_index>);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, lua::fn<value_call>);
    lua_setfield(L, -2, "__call");
  }
  lua_pop(L, 1);
  lua_pushcfunction(L, lua::fn<format_text>);
  return 1;
}

}  // namespace game
