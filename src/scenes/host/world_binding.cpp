// What the facility scenes ask of the host's game: a game table by name
// (the data tables' read, with the map editor's exports merged in), the
// developer test hook's tables, and the units shown on this client alone.
#include <cmath>
#include <string>

#include "framework/json/json.hpp"
#include "game/table/table_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "scenes/host/host_binding.hpp"

namespace scenes {

namespace {

constexpr int kMaxHookTables = 4096;

// read_table(name) -> the table of rows by key (empty where the host has
// none of that name).
int read_table(lua_State* L) {
  const std::string name(lua::check_view(L, 1));
  if (!game::push_data_table(L, name.c_str())) lua_newtable(L);
  return 1;
}

// test_hook() -> every table the host's hook gives, in order.
int test_hook(lua_State* L) {
  const auto tables = host::ScriptState::of(L).services().dev.reports.test_tables();
  if (tables.size() > kMaxHookTables) luaL_error(L, "the test hook gave more than %d tables", kMaxHookTables);
  luaL_checkstack(L, static_cast<int>(tables.size()) + 1, "too many tables");
  for (const auto& text : tables) framework::json::decode(L, text);
  return static_cast<int>(tables.size());
}

host::ClientUnits& units(lua_State* L) {
  auto* client_units = host::ScriptState::of(L).services().client_units;
  if (client_units == nullptr) luaL_error(L, "the host shows no client-side units here");
  return *client_units;
}

double check_finite(lua_State* L, int index) {
  const double value = luaL_checknumber(L, index);
  luaL_argcheck(L, std::isfinite(value), index, "a finite number expected");
  return value;
}

// create_unit(type name) -> ok, id
int create_unit(lua_State* L) {
  const host::ClientUnitMade made = units(L).create_client_unit(lua::check_view(L, 1));
  lua_pushboolean(L, made.ok);
  lua_pushinteger(L, made.id);
  return 2;
}

int set_unit_location(lua_State* L) {
  units(L).set_client_unit_location(luaL_checkinteger(L, 1), check_finite(L, 2), check_finite(L, 3),
                                     check_finite(L, 4));
  return 0;
}

int set_unit_facing(lua_State* L) {
  units(L).set_client_unit_facing(luaL_checkinteger(L, 1), check_finite(L, 2));
  return 0;
}

int set_unit_scale(lua_State* L) {
  units(L).set_client_unit_scale(luaL_checkinteger(L, 1), check_finite(L, 2));
  return 0;
}

int add_unit_buff(lua_State* L) {
  units(L).add_client_unit_buff(luaL_checkinteger(L, 1), lua::check_view(L, 2));
  return 0;
}

int remove_unit_buff(lua_State* L) {
  units(L).remove_client_unit_buff(luaL_checkinteger(L, 1), lua::check_view(L, 2));
  return 0;
}

int play_unit_animation(lua_State* L) {
  units(L).play_client_unit_animation(luaL_checkinteger(L, 1), lua::check_view(L, 2));
  return 0;
}

int remove_unit(lua_State* L) {
  units(L).remove_client_unit(luaL_checkinteger(L, 1));
  return 0;
}

}  // namespace

const luaL_Reg kWorldFunctions[] = {
    {"create_unit", lua::fn<create_unit>},
    {"set_unit_location", lua::fn<set_unit_location>},
    {"set_unit_facing", lua::fn<set_unit_facing>},
    {"set_unit_scale", lua::fn<set_unit_scale>},
    {"add_unit_buff", lua::fn<add_unit_buff>},
    {"remove_unit_buff", lua::fn<remove_unit_buff>},
    {"play_unit_animation", lua::fn<play_unit_animation>},
    {"remove_unit", lua::fn<remove_unit>},
    {"read_table", lua::fn<read_table>},
    {"test_hook", lua::fn<test_hook>},
    {nullptr, nullptr},
};

}  // namespace scenes
