// What the facility scenes ask of the host's game: a game table by name
// (the data tables' read, with the map editor's exports merged in) and the
// developer test hook's tables.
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

}  // namespace

const luaL_Reg kWorldFunctions[] = {
    {"read_table", lua::fn<read_table>},
    {"test_hook", lua::fn<test_hook>},
    {nullptr, nullptr},
};

}  // namespace scenes
