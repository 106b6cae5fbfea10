#include "framework/error_info/error_info_binding.hpp"

#include <string>

#include "framework/base_table.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// { map_name = the host's map name or "unknown", version = the number the
// host's flagged store keeps under the map's name ("-1" when it has none) }.
// The read is the host's own, not a script-visible function, so a later
// sandbox does not confine it.
int get_error_info(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  const std::string& map = state.info().map_name;
  lua_createtable(L, 0, 2);
  lua::push(L, map.empty() ? std::string_view("unknown") : std::string_view(map));
  lua_setfield(L, -2, "map_name");
  std::string version = "-1";
  if (!map.empty()) {
    if (auto read = state.services().files.read_flagged(map); read.code == 0) version = read.content;
  }
  if (version.find('\0') == std::string::npos && lua_stringtonumber(L, version.c_str()) != 0) {
    lua_setfield(L, -2, "version");
  }
  return 1;
}

}  // namespace

int open_error_info(lua_State* L) {
  push_base(L);
  lua_pushcfunction(L, lua::fn<get_error_info>);
  lua_setfield(L, -2, "get_error_info");
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace framework
