/*
 * Gives scripts `item.drop`, which gathers the skill's slot index and the point's coordinates into
 * a record and sends it to the map server as "drop_item". It returns nothing to the script.
 */
#include "game/item/item_binding.hpp"

#include "framework/base_table.hpp"
#include "framework/game/facade.hpp"
#include "framework/point/point_binding.hpp"
#include "framework/support/records.hpp"
#include "lua/boundary.hpp"

namespace game {

namespace {

// drop(skill, point): "drop_item" {slot = the skill's slot index, x, y}.
int drop(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  lua_createtable(L, 0, 3);
  const int record = 3;
  // The slot index is asked of the skill through its own method.
  framework::call_method(L, 1, "get_slot_id", 0, 1);
  lua_setfield(L, record, "slot");
  lua_pushcfunction(L, lua::fn<framework::get_xy>);
  lua_pushvalue(L, 2);
  lua_call(L, 1, 2);
  // get_xy returns x and then y, so y is on top and must be stored first.
  lua_setfield(L, record, "y");
  lua_setfield(L, record, "x");
  framework::game::send_to_map_server(L, "drop_item", record);
  return 0;
}

}  // namespace

int open_item(lua_State* L) {
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, lua::fn<drop>);
  lua_setfield(L, -2, "drop");
  framework::set_base_member(L, "item");
  return 1;
}

}  // namespace game
