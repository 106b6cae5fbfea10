// Unit type ids over a table of unit records.
#include <cmath>
#include <string>
#include <vector>

#include "game/lni_loader/lni_loader_binding.hpp"
#include "game/table/unit_type_ids.hpp"
#include "lua/stack.hpp"

namespace game::lni_loader {

// Runs in two passes: the first gathers the nameless-id records and the ids in use, the second
// writes the new ids, since assign needs the full list of used ids first.
void give_unit_type_ids(lua_State* L, int index) {
  index = lua_absindex(L, index);
  std::vector<std::string> names;
  std::vector<std::int64_t> used;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TTABLE) {
      lua_pushliteral(L, "UnitTypeID");
      // A raw read, so an inherited id does not count as the record's own.
      if (lua_rawget(L, -2) == LUA_TNIL) {
        names.emplace_back(lua::to_view(L, -3));
      } else if (lua_isinteger(L, -1)) {
        used.push_back(static_cast<std::int64_t>(lua_tointeger(L, -1)));
      } else if (lua_type(L, -1) == LUA_TNUMBER) {
        const double id = lua_tonumber(L, -1);
        // Below 9.0e15 a double holds whole numbers exactly: 12.0 is reserved as 12, 12.5 is
        // passed over.
        if (std::isfinite(id) && id == std::floor(id) && std::fabs(id) < 9.0e15) {
          used.push_back(static_cast<std::int64_t>(id));
        }
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  for (const auto& [name, id] : unit_ids::assign(std::move(names), used)) {
    lua::push(L, name);
    lua_rawget(L, index);
    lua_pushinteger(L, static_cast<lua_Integer>(id));
    lua_setfield(L, -2, "UnitTypeID");
    lua_pop(L, 1);
  }
}

}  // namespace game::lni_loader
