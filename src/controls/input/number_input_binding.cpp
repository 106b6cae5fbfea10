// `appui_number_input` wraps one `appui_input`: it keeps the last accepted
// text, the last number and the last committed number, puts the last
// accepted text back over a text that is not a number, and reports numbers.
#include <cstring>
#include <string>

#include "controls/basic/basic_binding.hpp"
#include "controls/input/input_binding.hpp"
#include "controls/input/number_text.hpp"
#include "controls/module_names.hpp"
#include "controls/select/select_kit.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/support/records.hpp"
#include "lua/boundary.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::set_raw;

const char kHandle = 0;
constexpr int kDefaultFractions = 4;
// Longer runs without a point read as real numbers, so a whole number
// cannot overflow.
constexpr size_t kLongestWhole = 8;

// Pushes the number the value at `index` reads as, or nil.
void push_number_of(lua_State* L, int index) {
  index = lua_absindex(L, index);
  if (lua_type(L, index) != LUA_TSTRING) {
    lua_pushnil(L);
    return;
  }
  size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);
  std::string read(text, size);
  if (read.find('.') == std::string::npos && size > kLongestWhole) read += '.';
  // Lua's reader: decimal and hexadecimal, no spelling of infinity or NaN;
  // a text with an embedded zero byte is not a number.
  if (std::strlen(read.c_str()) == read.size() && lua_stringtonumber(L, read.c_str()) == read.size() + 1) {
    return;
  }
  for (const char* typing : {"", "-", ".", "-."}) {
    if (read == typing) {
      lua_pushinteger(L, 0);
      return;
    }
  }
  lua_pushnil(L);
}

// Whether the value at `index` differs from the private field `field`
// (a number equal in value counts as the same).
bool differs(lua_State* L, int self, int index, const char* field) {
  index = lua_absindex(L, index);
  push_raw(L, self, field);
  const bool same = !lua_isnil(L, -1) && lua_rawequal(L, -1, index);
  lua_pop(L, 1);
  return !same;
}

void report(lua_State* L, int self, int number, const char* event) {
  number = lua_absindex(L, number);
  select::push_ui_payload(L, self);
  lua_pushvalue(L, number);
  lua_setfield(L, -2, "number");
  select::raise(L, self, event);
}

// Accepting a text of the inner input (typed or written).
void accept(lua_State* L, int self, int text) {
  self = lua_absindex(L, self);
  text = lua_absindex(L, text);
  push_number_of(L, text);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    push_raw(L, self, "accepted_text");
    kit::write_bind(L, self, "text");
    return;
  }
  const int number = lua_gettop(L);
  lua_pushvalue(L, text);
  set_raw(L, self, "accepted_text");
  if (differs(L, self, number, "last_number")) {
    lua_pushvalue(L, number);
    set_raw(L, self, "last_number");
    report(L, self, number, "on_change");
  }
  lua_pop(L, 1);
}

// Committing a text of the inner input (focus loss and Enter).
void commit(lua_State* L, int self, int text) {
  self = lua_absindex(L, self);
  text = lua_absindex(L, text);
  push_number_of(L, text);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  const int number = lua_gettop(L);
  lua_pushvalue(L, text);
  set_raw(L, self, "accepted_text");
  if (differs(L, self, number, "last_committed")) {
    lua_pushvalue(L, number);
    set_raw(L, self, "last_committed");
    report(L, self, number, "on_input");
  }
  lua_pop(L, 1);
}

int number_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  if (lua_type(L, 1) != LUA_TNUMBER) return 0;
  kit::push_prop(L, self, "fractions");
  const int fractions = input::fraction_count(lua_type(L, -1) == LUA_TNUMBER, lua_tonumber(L, -1), kDefaultFractions);
  lua_pop(L, 1);
  const std::string fixed = input::fixed_text(lua_tonumber(L, 1), fractions);
  if (fixed.empty() || lua_stringtonumber(L, fixed.c_str()) == 0) return 0;  // not finite
  const int number = lua_gettop(L);
  lua_pushvalue(L, number);
  set_raw(L, self, "last_committed");
  luaL_tolstring(L, number, nullptr);
  const int text = lua_gettop(L);
  lua_pushvalue(L, text);
  kit::write_bind(L, self, "text");
  accept(L, self, text);
  return 0;
}

int changed(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "text");
  accept(L, lua_upvalueindex(1), -1);
  return 0;
}

int committed(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "text");
  commit(L, lua_upvalueindex(1), -1);
  return 0;
}

int set_number_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  accept(L, 1, 2);
  return 0;
}

int set_delay_number_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  commit(L, 1, 2);
  return 0;
}

int to_number_method(lua_State* L) {
  lua_settop(L, 2);
  push_number_of(L, 2);
  return 1;
}

constexpr const char* kPassed[] = {"placeholder", "tip", "tip_type", "focus", "style", "on_focus", "on_focus_lose"};

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 12);
  const int props = lua_gettop(L);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "number", lua::fn<number_setter>);
  lua_pushinteger(L, kDefaultFractions);
  kit::add_prop(L, 1, props, "fractions", nullptr);
  for (const char* name : {"on_change", "on_input"}) {
    basic::push_event_prop(L);
    lua_setfield(L, props, name);
  }
  for (const char* name : kPassed) {
    lua_pushnil(L);
    kit::add_prop(L, 1, props, name, lua::fn<kit::bind_setter>);
  }
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "multi_line", nullptr);
  lua_setfield(L, 1, "props");

  kit::library_node(L, module_names::input);
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "click_select");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "multi_line");
  kit::bind_props(L, {{"text", "text"},
                      {"placeholder", "placeholder"},
                      {"tip", "tip"},
                      {"tip_type", "tip_type"},
                      {"focus", "focus"},
                      {"style", "style"},
                      {"on_focus", "on_focus"},
                      {"on_focus_lose", "on_focus_lose"}});
  select::set_handler(L, 1, nullptr, "on_change", lua::fn<changed>);
  select::set_handler(L, 1, nullptr, "on_input", lua::fn<committed>);
  lua_setfield(L, 1, "template");
  return 0;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"set_number", lua::fn<set_number_method>},
    {"set_delay_number", lua::fn<set_delay_number_method>},
    {"to_number", lua::fn<to_number_method>},
    {nullptr, nullptr},
};

}  // namespace

int open_number_input(lua_State* L) {
  return kit::open_on_basic(L, &kHandle, "appui_number_input", kOperations);
}

}  // namespace controls
