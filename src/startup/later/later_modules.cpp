#include "startup/later/later_modules.hpp"

namespace startup {

int open_not_built(lua_State* L) {
  lua_newtable(L);
  return 1;
}

}  // namespace startup
