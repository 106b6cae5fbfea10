// Every operation is called as a method: argument 1 is the record, unused.
#include "framework/screen/screen_binding.hpp"

#include "framework/base_table.hpp"
#include "framework/screen/screen.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

struct ScreenData {
  screen::LoadSize load;
  bool safe_area = false;
};

host::Screen& host_screen(lua_State* L) { return host::ScriptState::of(L).services().screen; }

int get_orientation(lua_State* L) {
  lua::push(L, host_screen(L).orientation());
  return 1;
}

int get_resolution(lua_State* L) {
  const auto size = host_screen(L).resolution();
  lua_pushinteger(L, size.width);
  lua_pushinteger(L, size.height);
  return 2;
}

int get_bangs_height(lua_State* L) {
  lua_pushnumber(L, host_screen(L).bangs_height());
  return 1;
}

int set_cursor_visible(lua_State* L) {
  host_screen(L).set_cursor_visible(lua_toboolean(L, 2) != 0);
  return 0;
}

const luaL_Reg kScreen[] = {
    {"get_orientation", lua::fn<get_orientation>},
    {"get_resolution", lua::fn<get_resolution>},
    {"get_bangs_height", lua::fn<get_bangs_height>},
    {"set_cursor_visible", lua::fn<set_cursor_visible>},
    {nullptr, nullptr},
};

}  // namespace

int open_screen(lua_State* L) {
  auto& data = host::ScriptState::of(L).data<ScreenData>();
  data = {screen::load_size(host_screen(L).resolution()), false};
  push_base(L);
  lua_newtable(L);
  lua::set_functions(L, kScreen);
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, "screen");
  return 1;
}

}  // namespace framework
