// Every operation is called as a method: argument 1 is the record, unused.
#include "framework/settings/settings_binding.hpp"

#include <string>

#include "framework/base_table.hpp"
#include "framework/named_handlers.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

host::OptionStore& store(lua_State* L) { return host::ScriptState::of(L).services().options; }

void push_option(lua_State* L, const host::OptionValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    lua::push(L, *text);
  } else if (const auto* number = std::get_if<double>(&value)) {
    lua_pushnumber(L, *number);
  } else {
    lua_pushboolean(L, std::get<bool>(value));
  }
}

int get_option(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  const auto value = store(L).get(lua::to_view(L, 2));
  if (!value) return 0;
  push_option(L, *value);
  return 1;
}

// The store's operations of one kind of write, one per value kind.
struct Writes {
  void (host::OptionStore::*text)(std::string_view, std::string_view);
  void (host::OptionStore::*number)(std::string_view, double);
  void (host::OptionStore::*boolean)(std::string_view, bool);
};

// Only a text names an option; any other key writes nothing.
template <const Writes& W>
int write_option(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  const std::string key(lua::to_view(L, 2));
  auto& options = store(L);
  switch (lua_type(L, 3)) {
    case LUA_TSTRING: (options.*W.text)(key, lua::to_view(L, 3)); break;
    case LUA_TNUMBER: (options.*W.number)(key, lua_tonumber(L, 3)); break;
    case LUA_TBOOLEAN: (options.*W.boolean)(key, lua_toboolean(L, 3) != 0); break;
    default: break;  // no option holds other kinds
  }
  return 0;
}

constexpr Writes kSave{&host::OptionStore::save_text, &host::OptionStore::save_number,
                       &host::OptionStore::save_boolean};
constexpr Writes kSet{&host::OptionStore::set_text, &host::OptionStore::set_number,
                      &host::OptionStore::set_boolean};
constexpr Writes kSetDefault{&host::OptionStore::set_default_text,
                             &host::OptionStore::set_default_number,
                             &host::OptionStore::set_default_boolean};

int register_option(lua_State* L) {
  const std::string name(lua::check_view(L, 2));
  store(L).watch(name);
  lua_settop(L, 3);
  keep_handler(L, name, 3);
  return 0;
}

// (name, value) from the host.
int on_settings_changed(lua_State* L) { return call_named_handler(L, 2); }

const luaL_Reg kSettings[] = {
    {"get_option", lua::fn<get_option>},
    {"save_option", lua::fn<write_option<kSave>>},
    {"set_option", lua::fn<write_option<kSet>>},
    {"set_default_option", lua::fn<write_option<kSetDefault>>},
    {"register_option", lua::fn<register_option>},
    {nullptr, nullptr},
};

}  // namespace

int open_settings(lua_State* L) {
  push_base(L);
  const int base = lua_gettop(L);
  push_handler_record(L, kSettings);
  const int handlers = base + 1;
  lua_pushvalue(L, -1);
  lua_setfield(L, base, "settings");

  push_game_events(L);
  lua_pushvalue(L, handlers);
  lua::push<on_settings_changed>(L, 1);
  lua_setfield(L, -2, "on_settings_changed");
  lua_pop(L, 1);
  return 1;
}

}  // namespace framework
