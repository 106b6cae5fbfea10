/*
 * Calls a builder on the top `arguments` values and leaves its one result in their place.
 */
#include "startup/settings/builders.hpp"

namespace startup::settings {

void build(lua_State* L, lua_CFunction builder, int arguments) {
  lua_pushcfunction(L, builder);
  // The function must lie beneath its arguments.
  lua_insert(L, -arguments - 1);
  lua_call(L, arguments, 1);
}

}  // namespace startup::settings
