/*
 * Creates a table, has set_operations fill it, and returns it as the one result.
 */
#include "imgui/basic/basic_binding.hpp"

#include "imgui/imgui/host_calls.hpp"

namespace imgui {

int open_basic(lua_State* L) {
  lua_createtable(L, 0, 18);
  set_operations(L, true);
  return 1;
}

}  // namespace imgui
