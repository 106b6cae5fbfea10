/*
 * Turns a control's Lua metadata table into a PropertyPanel. The entry function walks
 * `builtin_prop` and `editable_prop`, and for the latter descends through read_entry, read_field
 * and read_options. All reads are raw, so no metamethod runs, and values of an unexpected type are
 * skipped. Each helper leaves the Lua stack at the height it found, which the lua_next loops
 * depend on.
 */
#include "host/headless/property_panel.hpp"

#include <algorithm>

#include "lua/stack.hpp"

namespace host {

namespace {

// Lists longer than this are not the metadata of a control.
constexpr lua_Integer kMaxEntries = 1000;

// The text of a plain value at `index`; false for anything else.
bool plain_text(lua_State* L, int index, std::string& out) {
  switch (lua_type(L, index)) {
    case LUA_TSTRING: out = lua::to_view(L, index); return true;
    case LUA_TBOOLEAN: out = lua_toboolean(L, index) ? "true" : "false"; return true;
    case LUA_TNUMBER:
      lua_pushvalue(L, index);
      out = lua::to_view(L, -1);  // the copy is converted, not the entry
      lua_pop(L, 1);
      return true;
    default: return false;
  }
}

// `table` must be an absolute index, because the pushed key would shift a relative one. A missing
// or non-plain value gives an empty string.
std::string raw_text(lua_State* L, int table, const char* key) {
  lua_pushstring(L, key);
  lua_rawget(L, table);
  std::string text;
  plain_text(L, -1, text);
  lua_pop(L, 1);
  return text;
}

void read_options(lua_State* L, int options, PropertyPanel::Field& field) {
  const lua_Integer count = std::min<lua_Integer>(static_cast<lua_Integer>(lua_rawlen(L, options)), kMaxEntries);
  for (lua_Integer i = 1; i <= count; ++i) {
    // Something other than a table is skipped but still popped, so the remaining choices keep
    // their order.
    if (lua_rawgeti(L, options, i) == LUA_TTABLE) {
      const int option = lua_gettop(L);
      field.options.emplace_back(raw_text(L, option, "text"), raw_text(L, option, "value"));
    }
    lua_pop(L, 1);
  }
}

// The description at `description` (a field's `kSelf` entry).
void read_field(lua_State* L, int description, PropertyPanel::Field& field) {
  lua_pushnil(L);
  while (lua_next(L, description) != 0) {
    std::string key, value;
    // The type is tested before the key is read as text: converting a number key in place would
    // confuse the next lua_next.
    if (lua_type(L, -2) == LUA_TSTRING) {
      key = lua::to_view(L, -2);
      if (key == "options" && lua_istable(L, -1)) {
        read_options(L, lua_gettop(L), field);
      } else if (plain_text(L, -1, value)) {
        field.settings.emplace(key, value);
      }
    }
    lua_pop(L, 1);
  }
}

// One entry of `editable_prop`: {[prop] = {[kSelf] = description}}.
void read_entry(lua_State* L, int entry, int self_key, PropertyPanel& panel) {
  lua_pushnil(L);
  while (lua_next(L, entry) != 0) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
      lua_pushvalue(L, self_key);
      // The pushed marker is replaced by its value, so the stack now holds the prop name at -3,
      // its table at -2 and the description at -1.
      if (lua_rawget(L, -2) == LUA_TTABLE) {
        PropertyPanel::Field field;
        field.prop = lua::to_view(L, -3);
        read_field(L, lua_gettop(L), field);
        panel.fields.push_back(std::move(field));
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
}

}  // namespace

PropertyPanel read_property_panel(lua_State* L, int control, int self_key) {
  // Made absolute before anything is pushed, since relative indices would then point elsewhere.
  control = lua_absindex(L, control);
  self_key = lua_absindex(L, self_key);
  luaL_checkstack(L, 8, "reading the property panel");
  PropertyPanel panel;
  const int top = lua_gettop(L);
  if (!lua_istable(L, control)) return panel;
  lua_pushliteral(L, "__metadata");
  if (lua_rawget(L, control) != LUA_TTABLE) {
    lua_settop(L, top);
    return panel;
  }
  const int metadata = lua_gettop(L);
  lua_pushliteral(L, "builtin_prop");
  if (lua_rawget(L, metadata) == LUA_TTABLE) {
    const int builtin = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, builtin) != 0) {
      std::string treatment;
      if (lua_type(L, -2) == LUA_TSTRING && plain_text(L, -1, treatment)) {
        panel.builtin.emplace(std::string(lua::to_view(L, -2)), treatment);
      }
      lua_pop(L, 1);
    }
  }
  // Drops whatever `builtin_prop` was, table or not, so that the metadata is on top again.
  lua_settop(L, metadata);
  lua_pushliteral(L, "editable_prop");
  if (lua_rawget(L, metadata) == LUA_TTABLE) {
    const int list = lua_gettop(L);
    const lua_Integer count = std::min<lua_Integer>(static_cast<lua_Integer>(lua_rawlen(L, list)), kMaxEntries);
    for (lua_Integer i = 1; i <= count; ++i) {
      if (lua_rawgeti(L, list, i) == LUA_TTABLE) read_entry(L, lua_gettop(L), self_key, panel);
      lua_pop(L, 1);
    }
  }
  lua_settop(L, top);
  return panel;
}

}  // namespace host
